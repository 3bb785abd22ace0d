// Everything of the window module in one include.
#pragma once

#include "engine/render/frame_pacer.h"
#include "engine/render/frame_renderer.h"
#include "engine/render/png.h"
#include "engine/render/window.h"
#include "engine/render/window_input.h"
