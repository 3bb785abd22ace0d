// A level selection list: one entry per level in a scroll-snap list, numbered
// from 1, with the levels beyond the highest unlocked one locked, and an
// optional button that opens the level of the list's current panel.
//
//   levels->Initialize(unlockedMaxLevelIndex, levelCount, [](int position) { ... open it ... });
//
// Nothing creates or initialises it on its own: it acts where a scene holds
// it and code calls Initialize. The open button does not look at whether the
// current entry is locked, and an entry's Open calls its listeners whether or
// not it is locked.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/data/prefab.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_snap.h"

namespace tuk {

// One entry of the list.
class TukLevelView : public eng::Component {
public:
    // Adds a click listener to `btn` that calls `onOpen` (when given); each
    // call adds one more.
    void Initialize(std::function<void()> onOpen);
    // The entry's position, 0-based.
    int Value() const { return value; }
    // Sets the position and writes it plus one, in decimal, to `txtValue`.
    void SetValue(int newValue);
    // The button not interactable / interactable.
    void Lock();
    void UnLock();
    // Raises the button's click event directly, locked or not.
    void Open();

    static void Bind(eng::TypeBinder<TukLevelView>& b);

    // Editor settings.
    eng::Ref<eng::Label> txtValue;
    eng::Ref<eng::Button> btn;
    int value = 0;
};

class TukLevelsView : public eng::Component {
public:
    // Fills the list with `levelCount` entries made from the template, locks
    // those beyond `unlockedMaxLevelIndex`, and half a second (game time)
    // later moves the list to that entry. `onOpenLevel` (may be empty) gets
    // the position of the level to open.
    void Initialize(int unlockedMaxLevelIndex, int levelCount, const std::function<void(int)>& onOpenLevel);

    int LevelCount() const { return levelCount_; }
    int UnlockedMaxLevelIndex() const { return unlockedMaxLevelIndex_; }
    // The entries in list order.
    std::vector<TukLevelView*> Levels() const;

    static void Bind(eng::TypeBinder<TukLevelsView>& b);

    // Editor settings.
    eng::Ref<eng::Prefab> levelViewTemplate;  // must hold a TukLevelView
    eng::Ref<eng::ScrollSnap> scrollSnap;
    eng::Ref<eng::Button> btnOpenLevel;  // may be absent

protected:
    void SetLevelCount(int value) { levelCount_ = value; }
    void SetUnlockedMaxLevelIndex(int value) { unlockedMaxLevelIndex_ = value; }

private:
    eng::Routine GoToPanelRoutine();

    int levelCount_ = 0;
    int unlockedMaxLevelIndex_ = 0;
    std::vector<eng::Ref<TukLevelView>> levels_;
};

}  // namespace tuk
