// Base of components that turn their object's happenings into streams.
//
// A derived trigger keeps its subjects and completes them in
// RaiseOnCompletedOnTeardown, which runs once, when the object is torn down,
// so every subscriber sees the stream end with the object:
//
//   class DisableTrigger : public rx::ObservableTriggerBase {
//   public:
//       rx::Observable<rx::Unit> OnBecameInactiveAsObservable();
//   protected:
//       void OnBecameInactive() override { if (subject_) subject_->OnNext({}); }
//       void RaiseOnCompletedOnTeardown() override { if (subject_) subject_->OnCompleted(); }
//   private:
//       std::unique_ptr<rx::Subject<rx::Unit>> subject_;
//   };
//
// A derived class that overrides OnTeardown must call this base's OnTeardown.
#pragma once

#include "engine/core/component.h"
#include "engine/rx/observable.h"

namespace eng::rx {

class ObservableTriggerBase : public Component {
protected:
    virtual void RaiseOnCompletedOnTeardown() = 0;
    void OnTeardown() override;
};

}  // namespace eng::rx
