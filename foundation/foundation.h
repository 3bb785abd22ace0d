// The foundation kit in one include: contracts and singleton bases, the
// message bus, typed preferences and JSON records, presentation effects, the
// logging facade, and the language and engine-object extensions.
#pragma once

#include "foundation/asset_singleton.h"
#include "foundation/contracts.h"
#include "foundation/date_time.h"
#include "foundation/debug.h"
#include "foundation/effects.h"
#include "foundation/enum_text.h"
#include "foundation/fixed_names.h"
#include "foundation/inspector_attributes.h"
#include "foundation/errors.h"
#include "foundation/json_record.h"
#include "foundation/language_ext.h"
#include "foundation/lazy.h"
#include "foundation/message_bus.h"
#include "foundation/object_ext.h"
#include "foundation/physics_ext.h"
#include "foundation/prefs.h"
#include "foundation/singleton.h"
#include "foundation/text.h"
#include "foundation/type_name.h"
#include "foundation/type_registry.h"
