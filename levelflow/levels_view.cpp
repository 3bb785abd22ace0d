/*
 * Builds a scroll-snap list of level entries and routes clicks to one callback that takes a
 * 0-based position. TukLevelsView::Initialize stores the counts, wires the open button, adds the
 * entries and then starts a delayed scroll. An entry's button reports the position fixed when it
 * was made, while the open button asks the list for its current panel at click time.
 */
#include "levelflow/levels_view.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/data/registry.h"

namespace tuk {

// ---- TukLevelView --------------------------------------------------------------

void TukLevelView::Bind(eng::TypeBinder<TukLevelView>& b) {
    b.Field("txtValue", &TukLevelView::txtValue).Field("btn", &TukLevelView::btn).Field("value", &TukLevelView::value);
}

void TukLevelView::Initialize(std::function<void()> onOpen) {
    eng::Button* button = btn.get();
    if (!button) {
        eng::Log::Error("TukLevelView: no button is set; the entry cannot be opened", this);
        return;
    }
    // The listener is added even for an empty `onOpen`; the test inside keeps such a click from
    // calling an empty function, which would throw.
    button->onClick.AddListener([onOpen = std::move(onOpen)] {
        if (onOpen) onOpen();
    });
}

void TukLevelView::SetValue(int newValue) {
    value = newValue;
    // Only the label counts from 1: position 4 is stored as 4 and shown as "5".
    if (eng::Label* label = txtValue.get()) label->SetText(std::to_string(value + 1));
}

void TukLevelView::Lock() {
    if (eng::Button* button = btn.get()) button->SetInteractable(false);
}

void TukLevelView::UnLock() {
    if (eng::Button* button = btn.get()) button->SetInteractable(true);
}

void TukLevelView::Open() {
    if (eng::Button* button = btn.get()) button->onClick.Invoke();
}

// ---- TukLevelsView -------------------------------------------------------------

void TukLevelsView::Bind(eng::TypeBinder<TukLevelsView>& b) {
    b.Field("levelViewTemplate", &TukLevelsView::levelViewTemplate)
        .Field("scrollSnap", &TukLevelsView::scrollSnap)
        .Field("btnOpenLevel", &TukLevelsView::btnOpenLevel);
}

// References that no longer resolve are left out, so an index in the result can differ from that
// entry's Value.
std::vector<TukLevelView*> TukLevelsView::Levels() const {
    std::vector<TukLevelView*> out;
    for (const auto& level : levels_) {
        if (TukLevelView* view = level.get()) out.push_back(view);
    }
    return out;
}

void TukLevelsView::Initialize(int unlockedMaxLevelIndex, int levelCount, const std::function<void(int)>& onOpenLevel) {
    // Both numbers are stored before the list is built, since the lock test and the delayed scroll
    // read the stored index. LevelCount keeps the requested number even when no entries are made.
    SetLevelCount(levelCount);
    SetUnlockedMaxLevelIndex(unlockedMaxLevelIndex);

    // The open button gets its listener whether or not there is a list; without
    // one it opens position 0, where an empty list stands.
    eng::ScrollSnap* list = scrollSnap.get();
    if (eng::Button* open = btnOpenLevel.get()) {
        eng::Ref<eng::ScrollSnap> listRef(list);
        // Captures a copy of the callback, because the parameter is a reference that may not
        // outlive this call, and a Ref to the list, so a click after the list is gone opens
        // position 0.
        open->onClick.AddListener([onOpenLevel, listRef] {
            if (onOpenLevel) onOpenLevel(listRef ? listRef->CurrentPanel() : 0);
        });
    }
    if (!list) {
        eng::Log::Error("TukLevelsView: no scroll-snap list is set; no entries are made", this);
        return;
    }

    const eng::Prefab* entryTemplate = levelViewTemplate.get();
    if (!entryTemplate && levelCount > 0) {
        eng::Log::Error("TukLevelsView: no level view template is set; no entries are made", this);
    }
    for (int i = 0; entryTemplate && i < levelCount; ++i) {
        list->AddPanel(*entryTemplate);
        eng::SceneObject* panel = list->LastPanel();
        TukLevelView* entry = panel ? panel->GetComponent<TukLevelView>() : nullptr;
        if (!entry) {
            eng::Log::Error("TukLevelsView: the level view template holds no TukLevelView", this);
            // Stops at the first failure, as further copies of the same template would lack the
            // component too. The panel just added stays in the list.
            break;
        }
        entry->Initialize([onOpenLevel, i] {
            if (onOpenLevel) onOpenLevel(i);
        });
        entry->SetValue(i);
        levels_.emplace_back(entry);
        // The unlocked index is itself open: with index 2 and 5 levels, positions 0 to 2 stay open
        // and 3 and 4 are locked. An index of -1 locks them all.
        if (i > UnlockedMaxLevelIndex()) entry->Lock();
    }

    StartRoutine(GoToPanelRoutine());
}

eng::Routine TukLevelsView::GoToPanelRoutine() {
    co_await eng::WaitSeconds{0.5f};
    // The list is looked up again because it may have gone during the wait; the index is also read
    // now, not when the routine started.
    if (eng::ScrollSnap* list = scrollSnap.get()) list->GoToPanel(UnlockedMaxLevelIndex());
}

}  // namespace tuk

ENG_REGISTER_COMPONENT(tuk::TukLevelView, "TukLevelView");
ENG_REGISTER_COMPONENT(tuk::TukLevelsView, "TukLevelsView");
