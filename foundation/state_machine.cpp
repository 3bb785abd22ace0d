/*
 * Registers ready-made states under their dynamic type and forwards updates to the current one.
 */
#include "foundation/state_machine.h"

#include "foundation/errors.h"

namespace tev {

void TevStateMachine::AddState(std::shared_ptr<TevState> instance) {
    if (!instance) throw NullReferenceException();
    const std::type_index type(typeid(*instance));
    if (states_.contains(type)) return;
    // The instance keeps the machine it was constructed with.
    states_.emplace(type, std::move(instance));
}

void TevStateMachine::Update() {
    if (currentState_) currentState_->Update();
}

}  // namespace tev
