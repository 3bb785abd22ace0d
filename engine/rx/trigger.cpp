/*
 * Forwards component teardown to the hook where derived triggers complete their subjects.
 */
#include "engine/rx/trigger.h"

namespace eng::rx {

void ObservableTriggerBase::OnTeardown() { RaiseOnCompletedOnTeardown(); }

}  // namespace eng::rx
