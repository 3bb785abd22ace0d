// The end views, the fade view, the level number label and the boot view.
//
// End views (TukSuccessLevelView, TukFailLevelView) hide themselves in their
// start hook and show a while after their record (OnSuccess / OnFail): the
// delay the record carries, else defaultShowViewDelaySeconds (0.75 s), in game
// time; the timer fires also while the view's object is inactive. A pending
// show is not cancelled by a later record, so a second record shows the view
// again. Their next button hides the view and publishes OnLoadNext, their
// restart button hides it and publishes OnRestart. The success view first
// plays the first effects player (tev::TevEffectsPlayer) on an active object,
// at the record's position when it carries one.
//
// The fade view (TukFadeOnLevelEvents) fades its canvas group from 0 to 1
// over 0.2 s on OnStart and from 1 to 0 on OnEnd, in game time, and then
// deactivates its object. It takes its group in its start hook and ignores
// records that come before then.
//
// The level number label (TukFakeLevelIndexTextView) shows textFormat
// ("Level {0}") with the stored count of levels advanced plus one each time it
// is enabled, and hides durationToHide seconds later when that is above 0. It
// never activates or deactivates its own object.
//
// The boot view (TukBootView) puts its canvas in front of every other canvas
// on each activation and shows at once; it hides at once on deactivation.
#pragma once

#include <optional>
#include <string>

#include "engine/core/event.h"
#include "engine/rx/disposable.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/label.h"
#include "foundation/date_time.h"
#include "levelflow/views.h"

namespace tuk {

class TukEndLevelViewBase : public TukBaseView {
public:
    virtual float DefaultShowViewDelaySeconds() const { return defaultShowViewDelaySeconds; }
    virtual void SetDefaultShowViewDelaySeconds(float value) { defaultShowViewDelaySeconds = value; }

    static void Bind(eng::TypeBinder<TukEndLevelViewBase>& b);

protected:
    TukEndLevelViewBase() = default;

    virtual eng::Button* NextButton() const { return nextButton.get(); }
    virtual void SetNextButton(eng::Button* value) { nextButton.Reset(value); }
    virtual eng::Button* RestartButton() const { return restartButton.get(); }
    virtual void SetRestartButton(eng::Button* value) { restartButton.Reset(value); }
    virtual eng::rx::CompositeDisposable& Disposables() { return disposables_; }
    // Registers, then hides (the view fades out and, by default, deactivates;
    // its subscriptions stay).
    void OnReady() override;
    void OnTeardown() override;
    // Adds the click listeners of the buttons that are set.
    virtual void RegisterEventHandlers();
    // Disposes the subscriptions and pending shows, then removes the click listeners.
    virtual void UnRegisterEventHandlers();
    virtual void HandleOnNextButtonClick() {}
    virtual void HandleOnRestartButtonClick() {}
    // Shows after `showViewDelaySeconds`, or DefaultShowViewDelaySeconds when absent.
    virtual void ShowWithDelay(std::optional<tev::TimeSpan> showViewDelaySeconds);

    // Editor settings.
    float defaultShowViewDelaySeconds = 0.75f;
    eng::Ref<eng::Button> nextButton;
    eng::Ref<eng::Button> restartButton;

private:
    eng::rx::CompositeDisposable disposables_;
    eng::Ref<eng::Button> listenedNext_;
    eng::Ref<eng::Button> listenedRestart_;
    eng::EventToken nextToken_ = 0;
    eng::EventToken restartToken_ = 0;
};

class TukSuccessLevelView : public TukEndLevelViewBase {
public:
    static void Bind(eng::TypeBinder<TukSuccessLevelView>& b);

protected:
    void RegisterEventHandlers() override;
    void HandleOnNextButtonClick() override;
    void HandleOnRestartButtonClick() override;
    virtual void HandleOnSuccessLevelEvent(const TukLevelEvents::OnSuccess& ev);
};

class TukFailLevelView : public TukEndLevelViewBase {
public:
    static void Bind(eng::TypeBinder<TukFailLevelView>& b);

protected:
    void RegisterEventHandlers() override;
    void HandleOnNextButtonClick() override;
    void HandleOnRestartButtonClick() override;
    virtual void HandleOnFailLevelEvent(const TukLevelEvents::OnFail& ev);
};

class TukFadeOnLevelEvents : public eng::Component {
public:
    using RequiredComponents = eng::Requires<eng::CanvasGroup>;

protected:
    // Takes the group of its own object and subscribes to OnStart and OnEnd.
    void OnCreated() override;
    // Sets the group's alpha to 0.
    void OnReady() override;
    // Kills the group's running tweens without completing them, then disposes.
    void OnTeardown() override;

private:
    void HandleOnStart(const TukLevelEvents::OnStart& ev);
    void HandleOnEnd(const TukLevelEvents::OnEnd& ev);

    eng::rx::CompositeDisposable disposables_;
    eng::Ref<eng::CanvasGroup> canvasGroup_;
};

class TukFakeLevelIndexTextView : public TukBaseView {
public:
    using RequiredComponents = eng::Requires<eng::CanvasGroup, eng::Label>;

    // Writes the displayed number into the label, shows, and (with
    // DurationToHide above 0) starts the timer that hides it again.
    void Show() override;
    // Hides and drops a pending hide timer.
    void Hide() override;
    virtual float DurationToHide() const { return durationToHide; }
    virtual void SetDurationToHide(float value) { durationToHide = value; }
    virtual std::string TextFormat() const { return textFormat; }
    virtual void SetTextFormat(std::string value) { textFormat = std::move(value); }
    // Writes `value` to the label (nothing when no label is set).
    virtual void SetText(const std::string& value);

    static void Bind(eng::TypeBinder<TukFakeLevelIndexTextView>& b);

protected:
    // Never changes its own object's active state.
    bool CanChangeVisibilitySelf() const override { return canChangeVisibilitySelf_; }
    void SetCanChangeVisibilitySelf(bool value) override { canChangeVisibilitySelf_ = value; }
    // The stored level record's count of levels advanced, read from the
    // preferences each time; 0 when there is no (valid) record.
    virtual int FakeLevelIndex() const;
    virtual eng::Label* FakeLevelIndexText() const { return txtFakeLevelIndex.get(); }
    virtual void SetFakeLevelIndexText(eng::Label* value) { txtFakeLevelIndex.Reset(value); }
    void OnBecameActive() override;
    void OnTeardown() override;
    virtual void UnRegisterEventHandlers();

    // Editor settings.
    std::string textFormat = "Level {0}";
    float durationToHide = 0.0f;
    eng::Ref<eng::Label> txtFakeLevelIndex;

private:
    eng::rx::SerialDisposable hideDisposable_;
    bool canChangeVisibilitySelf_ = false;
};

class TukBootView : public TukBaseView {
public:
    using RequiredComponents = eng::Requires<eng::CanvasGroup, eng::Canvas>;

    static void Bind(eng::TypeBinder<TukBootView>& b);

protected:
    // The canvas set in `canvas` while it lives, else the one on the view's
    // object (added when there is none), which is then kept.
    virtual eng::Canvas& Canvas();
    // Sorting order: one above the highest among the canvases on active
    // objects (its own included); then alpha 1, blocking rays, interactable.
    void OnBecameActive() override;
    // Alpha 0, not blocking rays, not interactable.
    void OnBecameInactive() override;

    // Editor setting.
    eng::Ref<eng::Canvas> canvas;
};

// Views with nothing of their own.
class TukGameView : public TukBaseView {
public:
    static void Bind(eng::TypeBinder<TukGameView>& b);
};

class TukInGameView : public TukBaseView {
public:
    static void Bind(eng::TypeBinder<TukInGameView>& b);
};

class TukMainMenuView : public eng::Component {};

}  // namespace tuk
