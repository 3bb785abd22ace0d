// A state machine: one state per state type, switched with exit and enter
// notifications.
//
//   class Idle : public tev::TevState {
//   public:
//       Idle() : TevState(nullptr) {}
//       void Enter() override {} void Exit() override {}
//       void Update() override { if (...) StateMachine()->ChangeState<Run>(); }
//   };
//   tev::TevStateMachine machine;
//   machine.AddState<Idle>();          // made here, and given its machine
//   machine.ChangeState<Idle>();       // Exit of the current one, then Enter
//   machine.Update();                  // the current state's Update, e.g. once a frame
//
// States are keyed by their exact type; a second state of a registered type
// is ignored (the first stays). The machine keeps its states for its
// lifetime. Main thread only.
#pragma once

#include <concepts>
#include <map>
#include <memory>
#include <typeindex>
#include <typeinfo>

namespace tev {

class TevStateMachine;

class TevState {
public:
    virtual ~TevState() = default;
    virtual void Enter() = 0;
    virtual void Exit() = 0;
    virtual void Update() = 0;

protected:
    explicit TevState(TevStateMachine* stateMachine) : stateMachine_(stateMachine) {}
    TevStateMachine* StateMachine() const { return stateMachine_; }
    void SetStateMachine(TevStateMachine* stateMachine) { stateMachine_ = stateMachine; }

private:
    friend class TevStateMachine;
    TevStateMachine* stateMachine_;
};

class TevStateMachine {
public:
    TevStateMachine() = default;
    TevStateMachine(const TevStateMachine&) = delete;
    TevStateMachine& operator=(const TevStateMachine&) = delete;
    virtual ~TevStateMachine() = default;

    // Registers a new T, made with its constructor without arguments and
    // given this machine, unless a T is registered already.
    // The formatter (version 14) cannot lay out a requires-clause.
    // clang-format off
    template <class T>
        requires std::derived_from<T, TevState> && std::default_initializable<T>
    void AddState() {
        if (states_.contains(std::type_index(typeid(T)))) return;
        auto state = std::make_shared<T>();
        static_cast<TevState&>(*state).SetStateMachine(this);
        states_.emplace(std::type_index(typeid(T)), std::move(state));
    }
    // clang-format on
    // Registers `instance` under its own exact type, unless a state of that
    // type is registered already. A null instance raises NullReferenceException.
    void AddState(std::shared_ptr<TevState> instance);

    // Exit() on the current state (if any), then makes the registered T
    // current and calls its Enter(); also when T is current already. Nothing
    // happens when no T is registered.
    // clang-format off
    template <class T>
        requires std::derived_from<T, TevState>
    void ChangeState() {
        const auto it = states_.find(std::type_index(typeid(T)));
        if (it == states_.end()) return;
        if (currentState_) currentState_->Exit();
        SetCurrentState(it->second.get());
        currentState_->Enter();
    }
    // clang-format on

    // Update() on the current state, if any.
    void Update();

    // The active state; null until the first change.
    TevState* CurrentState() const { return currentState_; }

protected:
    void SetCurrentState(TevState* state) { currentState_ = state; }

private:
    std::map<std::type_index, std::shared_ptr<TevState>> states_;
    TevState* currentState_ = nullptr;
};

}  // namespace tev
