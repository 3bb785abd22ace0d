/*
 * Walks the player through a list of tutorial steps, moving an info panel and an indicator to each
 * one. Opening only rewinds the walk and wires the buttons; the first OK press shows the first
 * usable step. From then on the completion event of the current item moves the walk, either raised
 * by the item's own code or, for auto-handled steps, after a touch on the target. After the last
 * step comes a final screen, and the next OK closes the tutorial. Handlers attach to an item's
 * started and completed events independently of the controller.
 */
#include "components/tutorial.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"

ENG_REGISTER_COMPONENT(tev::TevTutorialItemIdentifier, "TevTutorialItemIdentifier");
ENG_REGISTER_COMPONENT(tev::TevTutorialItem, "TevTutorialItem");
ENG_REGISTER_COMPONENT(tev::TevTutorialController, "TevTutorialController");

namespace tev {

using eng::Vector3;

namespace {

// Puts `t` under `point` at its local origin, unturned; a UI element is also
// centred on the new parent's pivot.
void PlaceAt(eng::Transform& t, eng::Transform* point) {
    // The parent is set first, because the position and angles that follow are relative to it.
    t.SetParent(point, false);
    t.SetLocalPosition(Vector3::Zero());
    t.SetLocalEulerAngles(Vector3::Zero());
    if (auto* rect = t.GetComponent<eng::UiRect>()) rect->SetLocalPosition({0, 0});
}

}  // namespace

// ---- items -----------------------------------------------------------------------

void TevTutorialItemIdentifier::Bind(eng::TypeBinder<TevTutorialItemIdentifier>& b) {
    b.Field("id", &TevTutorialItemIdentifier::id);
}

TevTutorialItemIdentifier* TevTutorialItem::Identifier() {
    // Looked up on first use and then kept; a reference set beforehand takes precedence over the
    // search.
    if (!identifier) identifier.Reset(GetComponent<TevTutorialItemIdentifier>());
    return identifier.get();
}

void TevTutorialItem::Execute() {
    // Both flags are set before the event, so listeners already see the item as running. Running
    // an item again clears its earlier completion.
    SetIsCompleted(false);
    SetIsRunning(true);
    InvokeOnStarted();
}

void TevTutorialItem::Complete() {
    // There is no test for a running item: each call raises OnCompleted, even without Execute
    // before it.
    SetIsCompleted(true);
    SetIsRunning(false);
    InvokeOnCompleted();
}

void TevTutorialItem::InvokeOnStarted() { OnStarted.Invoke(); }
void TevTutorialItem::InvokeOnCompleted() { OnCompleted.Invoke(); }

void TevTutorialItem::Bind(eng::TypeBinder<TevTutorialItem>& b) {
    b.Field("isEnabled", &TevTutorialItem::isEnabled)
        .Field("target", &TevTutorialItem::target)
        .Field("identifier", &TevTutorialItem::identifier);
}

void TevTutorialItemDefinition::Bind(eng::TypeBinder<TevTutorialItemDefinition>& b) {
    b.Field("id", &TevTutorialItemDefinition::id)
        .Field("tutorialItem", &TevTutorialItemDefinition::tutorialItem)
        .Field("isEnabled", &TevTutorialItemDefinition::isEnabled)
        .Field("isAutoHandled", &TevTutorialItemDefinition::isAutoHandled)
        .Field("target", &TevTutorialItemDefinition::target)
        .Field("pnlInfoPoint", &TevTutorialItemDefinition::pnlInfoPoint)
        .Field("indicatorPoint", &TevTutorialItemDefinition::indicatorPoint);
}

// ---- handlers ----------------------------------------------------------------------

TevTutorialItem* TevTutorialItemHandlerBase::TutorialItem() {
    if (!tutorialItem) tutorialItem.Reset(GetComponent<TevTutorialItem>());
    return tutorialItem.get();
}

void TevTutorialItemHandlerBase::OnReady() {
    TevTutorialItem* item = TutorialItem();
    if (!item) return;
    // Remembers the item that holds the subscriptions, so teardown removes them from that one even
    // if tutorialItem has been changed since.
    listenedTo.Reset(item);
    completedToken = item->OnCompleted.Add([this] { WhenCompleted(); });
    startedToken = item->OnStarted.Add([this] { WhenStarted(); });
}

void TevTutorialItemHandlerBase::OnTeardown() {
    // The callbacks capture this handler, so they have to be removed before it goes away. An item
    // that no longer exists is passed over.
    if (TevTutorialItem* item = listenedTo.get()) {
        item->OnCompleted.Remove(completedToken);
        item->OnStarted.Remove(startedToken);
    }
    listenedTo.Reset();
}

void TevTutorialItemHandlerBase::Bind(eng::TypeBinder<TevTutorialItemHandlerBase>& b) {
    b.Field("tutorialItem", &TevTutorialItemHandlerBase::tutorialItem);
}

// ---- the controller ------------------------------------------------------------------

bool TevTutorialController::HasSettings() {
    // Names the first missing setting in this order. The error is logged once per controller,
    // while the check itself runs again at each call, so settings supplied later let the tutorial
    // run.
    const char* missing = !pnlInfo     ? "pnlInfo"
                          : !btnOk     ? "btnOk"
                          : !btnQuit   ? "btnQuit"
                          : !txtInfo   ? "txtInfo"
                          : !txtTitle  ? "txtTitle"
                          : !indicator ? "indicator"
                                       : nullptr;
    if (!missing) return true;
    if (!reportedSettings) {
        eng::Log::Error(std::string("TevTutorialController needs its '") + missing +
                            "' setting; the tutorial does not run",
                        this);
    }
    reportedSettings = true;
    return false;
}

const TevTutorialItemDefinition* TevTutorialController::CurrentItemDefinition() const {
    // The step is kept as an index and checked against the list's present size, so a shortened
    // list gives null. The returned pointer points into the vector and must not be kept across a
    // change to it.
    if (!currentItemDefinition || *currentItemDefinition >= tutorialItemDefinitions.size()) return nullptr;
    return &tutorialItemDefinitions[*currentItemDefinition];
}

// Close deactivates this object, so activating it again starts the tutorial from the beginning.
void TevTutorialController::OnBecameActive() { Open(); }

void TevTutorialController::StopFollowingCurrentItem() {
    if (TevTutorialItem* item = currentItem.get()) item->OnCompleted.Remove(completedToken);
    completedToken = 0;
}

void TevTutorialController::Open() {
    if (!HasSettings()) return;
    // A step left running by an earlier opening no longer moves the walk.
    StopFollowingCurrentItem();
    // Opening again would otherwise add a second listener, and one OK press would then move two
    // steps. This also drops listeners that other code has put on these two buttons.
    btnOk->onClick.RemoveAllListeners();
    btnQuit->onClick.RemoveAllListeners();
    // Without a current definition OnFrame ignores touches until the first step is shown.
    currentItemDefinition.reset();
    // NextTutorialItem increments before it reads, so -1 makes step 0 the first.
    index = -1;
    // Noted before any step moves the panel; Close puts it back under this parent.
    initialInfoPanelParent.Reset(pnlInfo->parent());
    btnOk->onClick.AddListener([this] { NextTutorialItem(); });
    btnQuit->onClick.AddListener([this] { Close(); });
}

void TevTutorialController::Close() {
    if (!HasSettings()) return;
    // A closed tutorial stays put when its current item completes afterwards.
    StopFollowingCurrentItem();
    indicator->sceneObject().SetActive(false);
    SetInfoPanelPosition(initialInfoPanelParent.get());
    // Steps hide OK, and the next opening needs it to show its first step.
    btnOk->sceneObject().SetActive(true);
    sceneObject().SetActive(false);
}

// Shown at once, whereas the last text is stored until the final screen.
void TevTutorialController::SetInitialInfoText(const std::string& value) { SetInfoText(value); }
void TevTutorialController::SetLastInfoText(const std::string& value) { lastInfoText = value; }

void TevTutorialController::SetTitleText(const std::string& value) {
    if (eng::Label* title = txtTitle.get()) title->SetText(value);
}

void TevTutorialController::SetInfoText(const std::string& value) {
    if (eng::Label* info = txtInfo.get()) info->SetText(value);
}

void TevTutorialController::HandleOnCurrentItemCompleted() { NextTutorialItem(); }

eng::UiRect* TevTutorialController::CurrentItemTarget() const {
    // The definition's own target takes precedence over the one set on the item.
    if (const TevTutorialItemDefinition* d = CurrentItemDefinition(); d && d->Target()) return d->Target();
    if (TevTutorialItem* item = currentItem.get()) return item->Target();
    return nullptr;
}

TevTutorialItem* TevTutorialController::GetNextTutorialItemByDefinition(const TevTutorialItemDefinition& definition) {
    eng::UiRect* target = definition.Target();
    return target ? target->GetComponent<TevTutorialItem>() : nullptr;
}

TevTutorialItem* TevTutorialController::GetNextTutorialItem(const TevTutorialItemDefinition& definition) const {
    // The search goes from the item set directly, to an identifier with the same id, to the item
    // on the definition's target.
    if (TevTutorialItem* direct = definition.TutorialItem()) return direct;
    for (TevTutorialItemIdentifier* identifier : eng::Object::FindObjectsOfType<TevTutorialItemIdentifier>(false)) {
        if (identifier->Id() != definition.Id()) continue;
        if (auto* item = identifier->GetComponent<TevTutorialItem>()) return item;
        // The first identifier with a matching id decides: if its object has no item, later
        // identifiers are not tried.
        return GetNextTutorialItemByDefinition(definition);
    }
    return GetNextTutorialItemByDefinition(definition);
}

void TevTutorialController::NextTutorialItem() {
    if (!HasSettings()) return;
    // Loops until a step can be shown or the list ends, so several unusable steps in a row are
    // passed over in one call.
    while (true) {
        // Unsubscribes from the step being left, so that a later completion of that item cannot
        // advance the walk again.
        StopFollowingCurrentItem();
        isWaitingForTouchEnd = false;
        ++index;
        const int count = static_cast<int>(tutorialItemDefinitions.size());
        // With three steps, index 3 shows the final screen and the next OK makes it 4, which
        // closes the tutorial. An empty list reaches the final screen at the first press.
        if (index == count) {
            // The final screen; the last step shown stays current.
            btnOk->sceneObject().SetActive(true);
            indicator->sceneObject().SetActive(false);
            SetInfoText(lastInfoText);
            return;
        }
        if (index > count) {
            Close();
            return;
        }
        const auto at = static_cast<std::size_t>(index);
        const TevTutorialItemDefinition& definition = tutorialItemDefinitions[at];
        if (!definition.IsEnabled()) continue;
        TevTutorialItem* item = GetNextTutorialItem(definition);
        if (!item) {
            // Halting here would leave the player without OK; the step is passed over.
            eng::Log::Warning("Tutorial step " + std::to_string(index) + " has no item to show (id '" +
                                  definition.Id() + "'); it is skipped",
                              this);
            continue;
        }
        // A disabled item is passed over and never becomes the current one.
        if (!item->IsEnabled()) continue;
        // Item and definition index are set together, as OnFrame takes the target and the
        // auto-handling flag from them.
        currentItem.Reset(item);
        currentItemDefinition = at;
        // With OK hidden, the walk moves on through the item's completion.
        btnOk->sceneObject().SetActive(false);
        SetIndicatorPosition(definition.IndicatorPoint());
        SetInfoPanelPosition(definition.InfoPanelPoint() ? &definition.InfoPanelPoint()->transform() : nullptr);
        // Subscribed before Execute, so a completion raised while the item starts is heard as
        // well.
        completedToken = item->OnCompleted.Add([this] { HandleOnCurrentItemCompleted(); });
        item->Execute();
        SetInfoText(item->Text());
        return;
    }
}

void TevTutorialController::SetIndicatorPosition(eng::UiRect* point) {
    eng::Transform* t = indicator.get();
    if (!t) return;
    // Showing a step also switches the indicator back on after the final screen or Close has
    // hidden it.
    t->sceneObject().SetActive(true);
    PlaceAt(*t, point ? &point->transform() : nullptr);
}

void TevTutorialController::SetInfoPanelPosition(eng::Transform* point) {
    if (eng::Transform* t = pnlInfo.get()) PlaceAt(*t, point);
}

bool TevTutorialController::IsTouchBegan() {
    // The count is tested first, so touch 0 is read only when there is one.
    return eng::Input::touchCount() > 0 && eng::Input::GetTouch(0).phase == eng::TouchPhase::Began;
}

bool TevTutorialController::IsTouchEnd() {
    return eng::Input::touchCount() > 0 && eng::Input::GetTouch(0).phase == eng::TouchPhase::Ended;
}

void TevTutorialController::OnFrame() {
    eng::UiRect* target = CurrentItemTarget();
    const TevTutorialItemDefinition* definition = CurrentItemDefinition();
    // Steps that are not auto-handled are left alone here; something else has to call Complete on
    // their item.
    if (!target || !definition || !definition->IsAutoHandled()) return;
    // Tested before new touches, so once the target has been pressed nothing but the release is
    // looked at.
    if (isWaitingForTouchEnd) {
        // The place of release is not checked: a finger that slides off the target still completes
        // the step.
        if (IsTouchEnd()) {
            isWaitingForTouchEnd = false;
            if (TevTutorialItem* item = currentItem.get()) item->Complete();
        }
        return;
    }
    if (!IsTouchBegan()) return;
    if (target->ContainsScreenPoint(eng::Input::GetTouch(0).position)) {
        isWaitingForTouchEnd = true;
    } else {
        isWaitingForTouchEnd = false;
        // A touch that begins outside the target acts as a press of Quit, running Close and any
        // other listener on that button.
        if (eng::Button* quit = btnQuit.get()) quit->onClick.Invoke();
    }
}

void TevTutorialController::Bind(eng::TypeBinder<TevTutorialController>& b) {
    // The text for the final screen is not among the bound fields; it is supplied through
    // SetLastInfoText.
    b.Field("tutorialItemDefinitions", &TevTutorialController::tutorialItemDefinitions)
        .Field("pnlInfo", &TevTutorialController::pnlInfo)
        .Field("btnOk", &TevTutorialController::btnOk)
        .Field("btnQuit", &TevTutorialController::btnQuit)
        .Field("txtInfo", &TevTutorialController::txtInfo)
        .Field("txtTitle", &TevTutorialController::txtTitle)
        .Field("indicator", &TevTutorialController::indicator);
}

}  // namespace tev
