// Everything of the media module in one include: animators, particle systems,
// audio, lights, materials, textures and sprites, meshes and their renderers,
// line renderers, projectors, cameras and the camera rig.
#pragma once

#include "engine/media/animator.h"
#include "engine/media/audio.h"
#include "engine/media/audio_output.h"
#include "engine/media/camera.h"
#include "engine/media/camera_rig.h"
#include "engine/media/light.h"
#include "engine/media/material.h"
#include "engine/media/mesh.h"
#include "engine/media/particle_system.h"
#include "engine/media/projector.h"
#include "engine/media/renderer.h"
#include "engine/media/texture.h"
