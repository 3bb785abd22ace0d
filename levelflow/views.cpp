/*
 * Fades views in and out through a canvas group, and starts a level from a press, a button click
 * or the auto-skip setting. The start views subscribe to the bus's OnLoad to show themselves and
 * publish OnStart from StartLevel. Registration happens in OnReady and is undone in OnTeardown,
 * both through virtual methods that subclasses extend.
 */
#include "levelflow/views.h"

#include "engine/data/registry.h"
#include "engine/input/input.h"
#include "engine/tween/tween.h"
#include "foundation/message_bus.h"
#include "foundation/object_ext.h"

namespace tuk {

namespace {
constexpr float kViewFadeSeconds = 0.25f;
}  // namespace

// ---- TukBaseView -----------------------------------------------------------

void TukBaseView::Bind(eng::TypeBinder<TukBaseView>& b) { b.Field("canvasGroup", &TukBaseView::canvasGroup); }

// Falls back to the object's own group, adding one if needed, and stores it in the field so that
// later calls return the same group.
eng::CanvasGroup& TukBaseView::CanvasGroup() {
    if (eng::CanvasGroup* group = canvasGroup.get()) return *group;
    eng::CanvasGroup& group = tev::TevComponentExt::GetOrAddComponent<eng::CanvasGroup>(*this);
    canvasGroup.Reset(&group);
    return group;
}

void TukBaseView::ChangeVisibilitySelf(bool value) {
    if (CanChangeVisibilitySelf()) sceneObject().SetActive(value);
}

void TukBaseView::Show() {
    ChangeVisibilitySelf(true);
    eng::CanvasGroup& group = CanvasGroup();
    // Interaction is enabled at once, but raycast blocking is switched on only when the fade ends,
    // 0.25 seconds later.
    group.SetInteractable(true);
    eng::Ref<eng::CanvasGroup> target(&group);
    eng::TweenAlpha(group, 1.0f, kViewFadeSeconds).SetUpdate(true).OnComplete([target] {
        if (eng::CanvasGroup* g = target.get()) g->SetBlocksRaycasts(true);
    });
}

void TukBaseView::Hide() {
    eng::CanvasGroup& group = CanvasGroup();
    // Input is refused from the start of the fade, while the object stays active until the fade
    // ends, so its frame hook can still run meanwhile.
    group.SetInteractable(false);
    eng::Ref<eng::CanvasGroup> target(&group);
    eng::Ref<TukBaseView> self(this);
    // Holds references instead of raw pointers, since the view or its group may be destroyed
    // before the fade completes.
    eng::TweenAlpha(group, 0.0f, kViewFadeSeconds).SetUpdate(true).OnComplete([target, self] {
        if (eng::CanvasGroup* g = target.get()) g->SetBlocksRaycasts(false);
        if (TukBaseView* view = self.get()) view->ChangeVisibilitySelf(false);
    });
}

// ---- TukStartLevelViewBase ---------------------------------------------------

void TukStartLevelViewBase::Bind(eng::TypeBinder<TukStartLevelViewBase>& b) {
    b.Base<TukBaseView>().Field("isAutoSkipEnabled", &TukStartLevelViewBase::isAutoSkipEnabled);
}

void TukStartLevelViewBase::OnReady() {
    // Subscribes before a possible auto-skip, so the handlers are already in place when StartLevel
    // publishes OnStart.
    RegisterEventHandlers();
    if (IsAutoSkipEnabled()) StartLevel();
}

void TukStartLevelViewBase::OnTeardown() { UnRegisterEventHandlers(); }

void TukStartLevelViewBase::RegisterEventHandlers() {
    // The handler captures `this`, so the subscription must be disposed before the view goes away;
    // OnTeardown does that.
    Disposables().Add(tev::TevMessageBus::OnEvent<TukLevelEvents::OnLoad>().Subscribe(
        [this](const TukLevelEvents::OnLoad& ev) { HandleOnLoadLevelEvent(ev); }));
}

void TukStartLevelViewBase::UnRegisterEventHandlers() { Disposables().Dispose(); }

void TukStartLevelViewBase::HandleOnLoadLevelEvent(const TukLevelEvents::OnLoad& /*ev*/) { Show(); }

void TukStartLevelViewBase::Show() {
    // With auto-skip on, an OnLoad event leaves the view as it is.
    if (!IsAutoSkipEnabled()) TukBaseView::Show();
}

void TukStartLevelViewBase::StartLevel() {
    Hide();
    // Published right after the fade begins, so subscribers get OnStart while the view is still
    // visible.
    tev::TevMessageBus::Publish(TukLevelEvents::OnStart{});
}

// ---- TukStartLevelView -------------------------------------------------------

void TukStartLevelView::Bind(eng::TypeBinder<TukStartLevelView>& b) { b.Base<TukStartLevelViewBase>(); }

// Clears the flag on activation, so each showing that reactivates the object can start a level
// again.
void TukStartLevelView::OnBecameActive() { SetIsInvokedStartLevel(false); }

void TukStartLevelView::OnFrame() {
    // Frames keep coming while the view fades out; the flag stops a button still held down from
    // publishing OnStart again.
    if (!IsInvokedStartLevel() && eng::Input::GetMouseButton(0)) StartLevel();
}

void TukStartLevelView::StartLevel() {
    // Set before the base call, so it already holds while OnStart is being published. An auto-skip
    // start passes through here too.
    SetIsInvokedStartLevel(true);
    TukStartLevelViewBase::StartLevel();
}

// ---- TukStartLevelButtonView -------------------------------------------------

void TukStartLevelButtonView::Bind(eng::TypeBinder<TukStartLevelButtonView>& b) {
    b.Base<TukStartLevelViewBase>().Field("button", &TukStartLevelButtonView::button);
}

void TukStartLevelButtonView::RegisterEventHandlers() {
    // The base call keeps the OnLoad subscription; an override without it would no longer show the
    // view on load.
    TukStartLevelViewBase::RegisterEventHandlers();
    if (eng::Button* b = Button()) {
        clickToken_ = b->onClick.AddListener([this] { StartLevel(); });
        // Remembers which button got the listener, so removal reaches that one even if Button()
        // returns another by then.
        listenedButton_.Reset(b);
    }
}

void TukStartLevelButtonView::UnRegisterEventHandlers() {
    TukStartLevelViewBase::UnRegisterEventHandlers();
    if (eng::Button* b = listenedButton_.get()) b->onClick.RemoveListener(clickToken_);
    listenedButton_.Reset();
    // With the reference and token cleared, a second call finds no button and removes nothing.
    clickToken_ = 0;
}

}  // namespace tuk

ENG_REGISTER_COMPONENT(tuk::TukBaseView, "TukBaseView");
ENG_REGISTER_COMPONENT(tuk::TukStartLevelView, "TukStartLevelView");
ENG_REGISTER_COMPONENT(tuk::TukStartLevelButtonView, "TukStartLevelButtonView");
