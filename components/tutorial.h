// The tutorial overlay: walks the player through an ordered list of steps over
// a screen-space UI.
//
// Each step (a TevTutorialItemDefinition in the controller's list) names an
// item (TevTutorialItem) directly, by an identifier text carried by a
// TevTutorialItemIdentifier, or as the item on its target rectangle. While a
// step runs the OK button is hidden, the indicator and the info panel sit at
// the step's points, the info label shows the item's Text, and the walk moves
// on when the item completes. An auto-handled step completes when a touch that
// began inside its target ends; a touch that begins outside quits (the Quit
// button's click event runs). After the last step a final screen shows
// lastInfoText with OK; the next OK closes.
//
// OK starts the walk (no step shows on opening) and advances; Quit closes.
// Only the open walk follows its item: closing (and opening again) stops
// listening to it, so an item that completes later moves nothing.
// A disabled step or a disabled item is passed over; a step whose item
// cannot be found is passed over with a warning, so the walk never halts
// without a way on.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/data/registry.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_rect.h"

namespace tev {

class TevTutorialItem;

/// The identifier text of a tutorial item, looked up by the controller.
class TevTutorialItemIdentifier : public eng::Component {
public:
    const std::string& Id() const { return id; }

    static void Bind(eng::TypeBinder<TevTutorialItemIdentifier>& b);

private:
    std::string id;
};

/// One step of the tutorial, one per step placed in the scene.
class TevTutorialItem : public eng::Component {
public:
    eng::Event<> OnStarted;
    eng::Event<> OnCompleted;

    bool IsEnabled() const { return isEnabled; }
    eng::UiRect* Target() const { return target.get(); }
    /// The held identifier; when none is held, the one on the same object (then held).
    TevTutorialItemIdentifier* Identifier();
    bool IsRunning() const { return isRunning; }
    bool IsCompleted() const { return isCompleted; }
    /// The step's info text (set at run time by the game).
    const std::string& Text() const { return text; }
    void SetText(std::string value) { text = std::move(value); }

    /// Completed, not running, then OnCompleted.
    virtual void Complete();
    /// Running, not completed, then OnStarted.
    virtual void Execute();

    static void Bind(eng::TypeBinder<TevTutorialItem>& b);

protected:
    virtual void InvokeOnCompleted();
    virtual void InvokeOnStarted();
    void SetIsRunning(bool value) { isRunning = value; }
    void SetIsCompleted(bool value) { isCompleted = value; }

private:
    bool isEnabled = true;
    eng::Ref<eng::UiRect> target;
    eng::Ref<TevTutorialItemIdentifier> identifier;
    bool isRunning = false;
    bool isCompleted = false;
    std::string text;
};

/// A step entry of the controller's list.
struct TevTutorialItemDefinition {
    const std::string& Id() const { return id; }
    TevTutorialItem* TutorialItem() const { return tutorialItem.get(); }
    bool IsEnabled() const { return isEnabled; }
    bool IsAutoHandled() const { return isAutoHandled; }
    eng::UiRect* Target() const { return target.get(); }
    eng::UiRect* InfoPanelPoint() const { return pnlInfoPoint.get(); }
    eng::UiRect* IndicatorPoint() const { return indicatorPoint.get(); }

    std::string id;  // empty: none (two absent ids are equal)
    eng::Ref<TevTutorialItem> tutorialItem;
    bool isEnabled = true;
    bool isAutoHandled = true;
    eng::Ref<eng::UiRect> target;
    eng::Ref<eng::UiRect> pnlInfoPoint;
    eng::Ref<eng::UiRect> indicatorPoint;

    static void Bind(eng::TypeBinder<TevTutorialItemDefinition>& b);
};

/// The base of components beside a tutorial item that react to its start and
/// completion (WhenStarted, WhenCompleted), from OnReady until teardown.
class TevTutorialItemHandlerBase : public eng::Component {
public:
    static void Bind(eng::TypeBinder<TevTutorialItemHandlerBase>& b);

protected:
    /// The held item; when none is held, the one on the same object (then held).
    TevTutorialItem* TutorialItem();

    void OnReady() override;
    void OnTeardown() override;
    virtual void WhenCompleted() {}
    virtual void WhenStarted() {}

private:
    eng::Ref<TevTutorialItem> tutorialItem;
    eng::Ref<TevTutorialItem> listenedTo;
    eng::EventToken completedToken = 0;
    eng::EventToken startedToken = 0;
};

class TevTutorialController : public eng::Component {
public:
    /// Closes: stops following the current item (its completion no longer
    /// moves the walk), hides the indicator, puts the info panel back under its
    /// parent of opening time, shows OK, and deactivates the controller's object.
    virtual void Close();
    /// Resets the walk to before the first step, stops following the current
    /// item, and wires OK and Quit (the listeners added at run time before are
    /// removed; authored ones stay).
    virtual void Open();
    virtual void SetInitialInfoText(const std::string& value);
    virtual void SetLastInfoText(const std::string& value);
    virtual void SetTitleText(const std::string& value);

    /// Position in the list (-1 before the first step).
    int Index() const { return index; }
    TevTutorialItem* CurrentItem() const { return currentItem.get(); }
    /// The current step's entry, or null.
    const TevTutorialItemDefinition* CurrentItemDefinition() const;
    std::vector<TevTutorialItemDefinition>& TutorialItemDefinitions() { return tutorialItemDefinitions; }

    static void Bind(eng::TypeBinder<TevTutorialController>& b);

protected:
    void OnBecameActive() override;
    void OnFrame() override;

private:
    eng::UiRect* CurrentItemTarget() const;
    void HandleOnCurrentItemCompleted();
    static bool IsTouchBegan();
    static bool IsTouchEnd();
    TevTutorialItem* GetNextTutorialItem(const TevTutorialItemDefinition& definition) const;
    static TevTutorialItem* GetNextTutorialItemByDefinition(const TevTutorialItemDefinition& definition);
    void NextTutorialItem();
    // Removes HandleOnCurrentItemCompleted from the current item, when it is listening.
    void StopFollowingCurrentItem();
    void SetIndicatorPosition(eng::UiRect* point);
    void SetInfoPanelPosition(eng::Transform* point);
    void SetInfoText(const std::string& value);
    // True when every required setting is there (one error names the first missing).
    bool HasSettings();

    std::vector<TevTutorialItemDefinition> tutorialItemDefinitions;
    eng::Ref<eng::Transform> pnlInfo;
    eng::Ref<eng::Button> btnOk;
    eng::Ref<eng::Button> btnQuit;
    eng::Ref<eng::Label> txtInfo;
    eng::Ref<eng::Label> txtTitle;
    eng::Ref<eng::Transform> indicator;

    bool isWaitingForTouchEnd = false;
    int index = -1;
    std::string lastInfoText;
    eng::Ref<eng::Transform> initialInfoPanelParent;
    eng::Ref<TevTutorialItem> currentItem;
    std::optional<std::size_t> currentItemDefinition;
    eng::EventToken completedToken = 0;  // HandleOnCurrentItemCompleted on the current item
    bool reportedSettings = false;
};

}  // namespace tev
