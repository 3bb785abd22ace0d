// The base view and the start views.
//
// A view is a screen overlay driven by a canvas group: Show fades the group's
// alpha to 1 over 0.25 s and Hide to 0, both in unscaled time (they run while
// the game is paused by a time scale of 0). Showing makes the group
// interactable at once and blocking pointer rays when the fade ends; hiding
// makes it not interactable at once and stops it blocking rays when the fade
// ends. With CanChangeVisibilitySelf (the default), showing also activates the
// view's object first and the end of a hide deactivates it. Neither stops a
// fade that is still running: each fades from the current alpha and each
// finishes on its own.
//
// A start view is the tap-to-play step of a level: on OnLoad it shows, and it
// starts the level (hides, then publishes OnStart) when the player presses
// (TukStartLevelView), clicks its button (TukStartLevelButtonView), or at once
// in its start hook when auto-skip is on. A start view placed in a level scene
// subscribes in its start hook, after that scene's OnLoad, so it starts in the
// state authored in the scene: author it visible.
#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/rx/disposable.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "levelflow/level_events.h"

namespace eng {
template <class T>
class TypeBinder;
}

namespace tuk {

class TukBaseView : public eng::Component {
public:
    using RequiredComponents = eng::Requires<eng::CanvasGroup>;

    virtual void Hide();
    virtual void Show();

    static void Bind(eng::TypeBinder<TukBaseView>& b);

protected:
    virtual bool CanChangeVisibilitySelf() const { return canChangeVisibilitySelf_; }
    virtual void SetCanChangeVisibilitySelf(bool value) { canChangeVisibilitySelf_ = value; }
    // The group the view drives: the one set in `canvasGroup` while it lives,
    // else the group on the view's object (added when there is none), which is
    // then kept.
    virtual eng::CanvasGroup& CanvasGroup();
    // Activates (true) or deactivates the view's own object when
    // CanChangeVisibilitySelf, else nothing.
    virtual void ChangeVisibilitySelf(bool value);

    // Editor setting.
    eng::Ref<eng::CanvasGroup> canvasGroup;

private:
    bool canChangeVisibilitySelf_ = true;
};

class TukStartLevelViewBase : public TukBaseView {
public:
    // Nothing when auto-skip is on, else the base's Show.
    void Show() override;
    // Hides the view, then publishes OnStart.
    virtual void StartLevel();

    static void Bind(eng::TypeBinder<TukStartLevelViewBase>& b);

protected:
    TukStartLevelViewBase() = default;

    virtual bool IsAutoSkipEnabled() const { return isAutoSkipEnabled; }
    virtual eng::rx::CompositeDisposable& Disposables() { return disposables_; }
    // Subscribes to OnLoad; then, with auto-skip on, starts the level. The view
    // keeps its authored state until the first OnLoad.
    void OnReady() override;
    void OnTeardown() override;
    virtual void RegisterEventHandlers();
    virtual void UnRegisterEventHandlers();
    virtual void HandleOnLoadLevelEvent(const TukLevelEvents::OnLoad& ev);

    // Editor setting.
    bool isAutoSkipEnabled = false;

private:
    eng::rx::CompositeDisposable disposables_;
};

// Tap to play: starts the level in the first frame in which the primary
// pointer (mouse button 0, which a touch also presses) is held down, at most
// once per enabling of the view.
class TukStartLevelView : public TukStartLevelViewBase {
public:
    void StartLevel() override;
    virtual bool IsInvokedStartLevel() const { return isInvokedStartLevel_; }

    static void Bind(eng::TypeBinder<TukStartLevelView>& b);

protected:
    virtual void SetIsInvokedStartLevel(bool value) { isInvokedStartLevel_ = value; }
    void OnBecameActive() override;
    void OnFrame() override;

private:
    bool isInvokedStartLevel_ = false;
};

// Starts the level when its button (when set) is clicked.
class TukStartLevelButtonView : public TukStartLevelViewBase {
public:
    static void Bind(eng::TypeBinder<TukStartLevelButtonView>& b);

protected:
    void RegisterEventHandlers() override;
    void UnRegisterEventHandlers() override;
    virtual eng::Button* Button() const { return button.get(); }
    virtual void SetButton(eng::Button* value) { button.Reset(value); }

    // Editor setting; may be absent.
    eng::Ref<eng::Button> button;

private:
    // The listener added to `listenedButton_`.
    eng::Ref<eng::Button> listenedButton_;
    eng::EventToken clickToken_ = 0;
};

}  // namespace tuk
