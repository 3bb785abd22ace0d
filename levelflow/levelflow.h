// The level flow shell: everything of the levelflow library in one include.
#pragma once

#include "levelflow/end_views.h"
#include "levelflow/level_events.h"
#include "levelflow/level_load.h"
#include "levelflow/level_records.h"
#include "levelflow/levels_view.h"
#include "levelflow/views.h"
