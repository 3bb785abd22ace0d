// Everything of the UI kit in one include.
#pragma once

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/joystick.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_snap.h"
#include "engine/ui/ui_pointer.h"
#include "engine/ui/ui_rect.h"
