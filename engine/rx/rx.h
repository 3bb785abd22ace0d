// The reactive layer in one include: disposables, observables and subjects,
// the message broker, timers and frame streams, the main-thread dispatcher
// and the trigger base component.
#pragma once

#include "engine/rx/disposable.h"
#include "engine/rx/message_broker.h"
#include "engine/rx/observable.h"
#include "engine/rx/scheduling.h"
#include "engine/rx/trigger.h"
