/*
 * Drives what the player sees around a level: the win and lose panels, the canvas fade, the level
 * number label and the boot cover. The panels wait for a bus record, arm a timer that calls Show,
 * and answer a click by publishing another record, so they meet the level loader only on the
 * message bus. Bus subscriptions and timers capture a bare this and are therefore kept in
 * disposable members that teardown disposes. The success and fail panels extend the base's
 * registration through a virtual call made in the start hook.
 */
#include "levelflow/end_views.h"

#include <algorithm>

#include "engine/data/registry.h"
#include "engine/rx/scheduling.h"
#include "engine/tween/tween.h"
#include "foundation/effects.h"
#include "foundation/message_bus.h"
#include "foundation/object_ext.h"
#include "foundation/text.h"
#include "levelflow/level_records.h"

namespace tuk {

namespace {
// Both directions of the fade use this length, so the object is deactivated 0.2 s after OnEnd, not
// sooner.
constexpr float kFadeSeconds = 0.2f;
}  // namespace

// ---- TukEndLevelViewBase -----------------------------------------------------

void TukEndLevelViewBase::Bind(eng::TypeBinder<TukEndLevelViewBase>& b) {
    b.Base<TukBaseView>()
        .Field("defaultShowViewDelaySeconds", &TukEndLevelViewBase::defaultShowViewDelaySeconds)
        .Field("nextButton", &TukEndLevelViewBase::nextButton)
        .Field("restartButton", &TukEndLevelViewBase::restartButton);
}

void TukEndLevelViewBase::OnReady() {
    RegisterEventHandlers();
    Hide();
}

void TukEndLevelViewBase::OnTeardown() { UnRegisterEventHandlers(); }

void TukEndLevelViewBase::RegisterEventHandlers() {
    // A button left unset is skipped, so a panel can do without either one.
    if (eng::Button* next = NextButton()) {
        nextToken_ = next->onClick.AddListener([this] { HandleOnNextButtonClick(); });
        // The button is remembered apart from the editor field, because SetNextButton may change
        // the field later, and the token is only good for the button that issued it.
        listenedNext_.Reset(next);
    }
    if (eng::Button* restart = RestartButton()) {
        restartToken_ = restart->onClick.AddListener([this] { HandleOnRestartButtonClick(); });
        listenedRestart_.Reset(restart);
    }
}

void TukEndLevelViewBase::UnRegisterEventHandlers() {
    Disposables().Dispose();
    // The remembered reference is empty when no listener was added; then there is nothing to
    // remove.
    if (eng::Button* next = listenedNext_.get()) next->onClick.RemoveListener(nextToken_);
    if (eng::Button* restart = listenedRestart_.get()) restart->onClick.RemoveListener(restartToken_);
    listenedNext_.Reset();
    listenedRestart_.Reset();
    nextToken_ = restartToken_ = 0;
}

void TukEndLevelViewBase::ShowWithDelay(std::optional<tev::TimeSpan> showViewDelaySeconds) {
    // Only an absent delay falls back to the default. A record that carries 0 s gives 0, not 0.75.
    const double seconds = showViewDelaySeconds ? showViewDelaySeconds->TotalSeconds()
                                                : static_cast<double>(DefaultShowViewDelaySeconds());
    // The pending show shares the container of the subscriptions. That is what stops it at
    // teardown, before its captured this goes stale.
    Disposables().Add(eng::rx::Timer(seconds).Subscribe([this](const eng::rx::Unit&) { Show(); }));
}

// ---- TukSuccessLevelView -----------------------------------------------------

void TukSuccessLevelView::Bind(eng::TypeBinder<TukSuccessLevelView>& b) { b.Base<TukEndLevelViewBase>(); }

void TukSuccessLevelView::RegisterEventHandlers() {
    // The base call attaches the two click listeners; without it the panel would show with dead
    // buttons.
    TukEndLevelViewBase::RegisterEventHandlers();
    Disposables().Add(tev::TevMessageBus::OnEvent<TukLevelEvents::OnSuccess>().Subscribe(
        [this](const TukLevelEvents::OnSuccess& ev) { HandleOnSuccessLevelEvent(ev); }));
}

void TukSuccessLevelView::HandleOnSuccessLevelEvent(const TukLevelEvents::OnSuccess& ev) {
    // The effects are optional: with no player found, the panel still shows after its delay.
    if (auto* effects = eng::Object::FindObjectOfType<tev::TevEffectsPlayer>()) {
        if (ev.EffectsPlayerPosition) {
            effects->PlayAt(*ev.EffectsPlayerPosition);
        } else {
            effects->Play();
        }
    }
    ShowWithDelay(ev.ShowViewDelaySeconds);
}

void TukSuccessLevelView::HandleOnNextButtonClick() {
    // Hiding comes before publishing because records are delivered inside Publish: by the time it
    // returns, the loader has already been asked for the next level.
    Hide();
    tev::TevMessageBus::Publish(TukLevelEvents::OnLoadNext{});
}

void TukSuccessLevelView::HandleOnRestartButtonClick() {
    Hide();
    tev::TevMessageBus::Publish(TukLevelEvents::OnRestart{});
}

// ---- TukFailLevelView --------------------------------------------------------

void TukFailLevelView::Bind(eng::TypeBinder<TukFailLevelView>& b) { b.Base<TukEndLevelViewBase>(); }

void TukFailLevelView::RegisterEventHandlers() {
    // Needed for the button listeners, as in the success view.
    TukEndLevelViewBase::RegisterEventHandlers();
    Disposables().Add(tev::TevMessageBus::OnEvent<TukLevelEvents::OnFail>().Subscribe(
        [this](const TukLevelEvents::OnFail& ev) { HandleOnFailLevelEvent(ev); }));
}

void TukFailLevelView::HandleOnFailLevelEvent(const TukLevelEvents::OnFail& ev) {
    ShowWithDelay(ev.ShowViewDelaySeconds);
}

// A lost level's next button publishes the same record as a won one, so the stored level advances
// either way.
void TukFailLevelView::HandleOnNextButtonClick() {
    Hide();
    tev::TevMessageBus::Publish(TukLevelEvents::OnLoadNext{});
}

void TukFailLevelView::HandleOnRestartButtonClick() {
    Hide();
    tev::TevMessageBus::Publish(TukLevelEvents::OnRestart{});
}

// ---- TukFadeOnLevelEvents ----------------------------------------------------

void TukFadeOnLevelEvents::OnCreated() {
    // The group is taken here, not in the start hook, so that a start record
    // published by a view that became ready first still fades the level in.
    canvasGroup_.Reset(GetComponent<eng::CanvasGroup>());
    disposables_.Add(tev::TevMessageBus::OnEvent<TukLevelEvents::OnStart>().Subscribe(
        [this](const TukLevelEvents::OnStart& ev) { HandleOnStart(ev); }));
    // TukLevelEndEventsListener publishes OnEnd after a win and after a loss, so this one
    // subscription covers both outcomes.
    disposables_.Add(tev::TevMessageBus::OnEvent<TukLevelEvents::OnEnd>().Subscribe(
        [this](const TukLevelEvents::OnEnd& ev) { HandleOnEnd(ev); }));
}

void TukFadeOnLevelEvents::OnReady() {
    // Looks again only when creation found no group; one already held is kept.
    if (!canvasGroup_) canvasGroup_.Reset(GetComponent<eng::CanvasGroup>());
    if (eng::CanvasGroup* group = canvasGroup_.get()) group->SetAlpha(0.0f);
}

void TukFadeOnLevelEvents::HandleOnStart(const TukLevelEvents::OnStart& /*ev*/) {
    eng::CanvasGroup* group = canvasGroup_.get();
    if (!group) return;  // the group has been removed: nothing to fade
    // Starts from 0 whatever the alpha is now, so a level started while visible still fades in
    // over the whole range.
    group->SetAlpha(0.0f);
    eng::TweenAlpha(*group, 1.0f, kFadeSeconds);
}

void TukFadeOnLevelEvents::HandleOnEnd(const TukLevelEvents::OnEnd& /*ev*/) {
    eng::CanvasGroup* group = canvasGroup_.get();
    if (!group) return;
    group->SetAlpha(1.0f);
    // The callback holds a reference instead of a bare this: if the component is gone when the
    // tween completes, get() gives null and nothing is deactivated.
    eng::Ref<TukFadeOnLevelEvents> self(this);
    eng::TweenAlpha(*group, 0.0f, kFadeSeconds).OnComplete([self] {
        if (TukFadeOnLevelEvents* fade = self.get()) fade->sceneObject().SetActive(false);
    });
}

void TukFadeOnLevelEvents::OnTeardown() {
    // Completing a fade-out would run the callback that deactivates the object; killing it without
    // completion leaves the active state alone.
    if (eng::CanvasGroup* group = canvasGroup_.get()) eng::Tweens::KillTarget(group, false);
    disposables_.Dispose();
}

// ---- TukFakeLevelIndexTextView -----------------------------------------------

void TukFakeLevelIndexTextView::Bind(eng::TypeBinder<TukFakeLevelIndexTextView>& b) {
    b.Base<TukBaseView>()
        .Field("textFormat", &TukFakeLevelIndexTextView::textFormat)
        .Field("durationToHide", &TukFakeLevelIndexTextView::durationToHide)
        .Field("txtFakeLevelIndex", &TukFakeLevelIndexTextView::txtFakeLevelIndex);
}

int TukFakeLevelIndexTextView::FakeLevelIndex() const {
    // Read straight from the preferences, not through the level info service, so the label shows
    // the last saved count. LoadNextLevel saves before it loads for this to be current.
    std::optional<TukLevelInfoEntity> stored = detail::ReadStoredRecord<TukLevelInfoEntity>(TukPrefKeys::LevelInfo);
    return stored ? stored->FakeLevelIndex : 0;
}

void TukFakeLevelIndexTextView::OnBecameActive() { Show(); }

// With no record the count is 0 and the default format gives "Level 1"; a stored 4 gives "Level
// 5".
void TukFakeLevelIndexTextView::Show() {
    // Widened first: a count at the top of the int range still shows one more.
    SetText(tev::Format(TextFormat(), static_cast<long long>(FakeLevelIndex()) + 1));
    TukBaseView::Show();
    // Setting a new timer disposes the former one, so showing again restarts the countdown: with a
    // duration of 3 s, a second Show after 2 s hides the label 5 s after the first.
    if (DurationToHide() > 0.0f) {
        hideDisposable_.Set(eng::rx::Timer(DurationToHide()).Subscribe([this](const eng::rx::Unit&) { Hide(); }));
    }
}

void TukFakeLevelIndexTextView::Hide() {
    TukBaseView::Hide();
    // Without this, a timer left from an earlier Show could hide a label that has been shown again
    // since.
    hideDisposable_.Clear();
}

void TukFakeLevelIndexTextView::SetText(const std::string& value) {
    if (eng::Label* label = FakeLevelIndexText()) label->SetText(value);
}

void TukFakeLevelIndexTextView::OnTeardown() { UnRegisterEventHandlers(); }

void TukFakeLevelIndexTextView::UnRegisterEventHandlers() { hideDisposable_.Dispose(); }

// ---- TukBootView ---------------------------------------------------------------

void TukBootView::Bind(eng::TypeBinder<TukBootView>& b) { b.Base<TukBaseView>().Field("canvas", &TukBootView::canvas); }

eng::Canvas& TukBootView::Canvas() {
    if (eng::Canvas* c = canvas.get()) return *c;
    eng::Canvas& c = tev::TevComponentExt::GetOrAddComponent<eng::Canvas>(*this);
    canvas.Reset(&c);
    return c;
}

void TukBootView::OnBecameActive() {
    eng::Canvas& own = Canvas();
    // Starting from its own order keeps the result right when the others are lower. With its own
    // at 0 and others at 3 and 5 it becomes 6; activated again with nothing changed, it becomes 7.
    int highest = own.sortingOrder();
    for (eng::Canvas* other : eng::Object::FindObjectsOfType<eng::Canvas>()) {
        highest = std::max(highest, other->sortingOrder());
    }
    own.SetSortingOrder(highest + 1);
    // The group is set directly instead of through Show, so the cover is complete at once, without
    // a fade.
    eng::CanvasGroup& group = CanvasGroup();
    group.SetAlpha(1.0f);
    group.SetBlocksRaycasts(true);
    group.SetInteractable(true);
}

void TukBootView::OnBecameInactive() {
    // Also runs before teardown: use the group that exists, never add one.
    eng::CanvasGroup* group = canvasGroup.get();
    if (!group) group = GetComponent<eng::CanvasGroup>();
    if (!group) return;
    group->SetAlpha(0.0f);
    // An invisible group that still blocked rays would swallow clicks meant for the views behind
    // it.
    group->SetBlocksRaycasts(false);
    group->SetInteractable(false);
}

void TukGameView::Bind(eng::TypeBinder<TukGameView>& b) { b.Base<TukBaseView>(); }

void TukInGameView::Bind(eng::TypeBinder<TukInGameView>& b) { b.Base<TukBaseView>(); }

}  // namespace tuk

// TukEndLevelViewBase is not registered: its constructor is protected, and only the views derived
// from it are created.
ENG_REGISTER_COMPONENT(tuk::TukSuccessLevelView, "TukSuccessLevelView");
ENG_REGISTER_COMPONENT(tuk::TukFailLevelView, "TukFailLevelView");
ENG_REGISTER_COMPONENT(tuk::TukFadeOnLevelEvents, "TukFadeOnLevelEvents");
ENG_REGISTER_COMPONENT(tuk::TukFakeLevelIndexTextView, "TukFakeLevelIndexTextView");
ENG_REGISTER_COMPONENT(tuk::TukBootView, "TukBootView");
ENG_REGISTER_COMPONENT(tuk::TukGameView, "TukGameView");
ENG_REGISTER_COMPONENT(tuk::TukInGameView, "TukInGameView");
ENG_REGISTER_COMPONENT(tuk::TukMainMenuView, "TukMainMenuView");
