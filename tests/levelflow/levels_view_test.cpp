// The level selection list.
#include <gtest/gtest.h>

#include "engine/data/prefab.h"
#include "levelflow_fixture.h"

namespace levelflow_test {
namespace {

// Builds a small canvas by hand, with a scroll-snap list, an open button and an entry prefab, and
// wires them into a level list view. The tests call Initialize with an unlocked index, a count and
// an open action that appends to opened, so the recorded positions show which entry was reached.
// Scrolling depends on game time, so a test steps the engine before it expects the list to have
// moved.
class LevelsViewTest : public LevelFlowFixture {
protected:
    LevelsViewTest() {
        eng::SceneObject* canvas = eng::SceneObject::Create("Canvas");
        canvas->AddComponent<eng::Canvas>();
        eng::SceneObject* listObject = eng::SceneObject::Create("List", &canvas->transform());
        list = &listObject->AddComponent<eng::ScrollSnap>();
        eng::SceneObject* openObject = eng::SceneObject::Create("Open", &canvas->transform());
        openButton = &openObject->AddComponent<eng::Button>();
        levels = &eng::SceneObject::Create("Levels", &canvas->transform())->AddComponent<tuk::TukLevelsView>();
        std::string error;
        // References in the template are paths that start at the prefab's own root, so the label
        // on the child is Entry/Text and the button on the root is plain Entry.
        entryTemplate = eng::Prefab::FromJson(eng::Json::parse(R"({
            "name": "Entry",
            "components": [{"type": "UiRect"}, {"type": "Button"},
                           {"type": "TukLevelView", "btn": "Entry", "txtValue": "Entry/Text"}],
            "children": [{"name": "Text", "components": [{"type": "Label"}]}]})"),
                                              "entry template", &error);
        // EXPECT is used because the gtest ASSERT macros return from the function, which a
        // constructor does not allow.
        EXPECT_NE(entryTemplate, nullptr) << error;
        levels->levelViewTemplate.Reset(entryTemplate);
        levels->scrollSnap.Reset(list);
        levels->btnOpenLevel.Reset(openButton);
    }

    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (tuk::TukLevelView* entry : levels->Levels()) out.push_back(entry->txtValue->text());
        return out;
    }

    eng::ScrollSnap* list = nullptr;
    eng::Button* openButton = nullptr;
    tuk::TukLevelsView* levels = nullptr;
    eng::Prefab* entryTemplate = nullptr;
    std::vector<int> opened;
};

TEST_F(LevelsViewTest, FillsNumberedEntriesLocksBeyondTheUnlockedOneAndGoesToIt) {
    levels->Initialize(2, 5, [this](int position) { opened.push_back(position); });
    EXPECT_EQ(levels->LevelCount(), 5);
    EXPECT_EQ(levels->UnlockedMaxLevelIndex(), 2);
    EXPECT_EQ(list->PanelCount(), 5);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    const auto entries = levels->Levels();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(entries[i]->Value(), i);
        // Positions count from 0 and the unlocked index is included: with 2, entries 0, 1 and 2
        // answer a click and 3 and 4 do not.
        EXPECT_EQ(entries[i]->btn->interactable(), i <= 2) << i;
    }

    // Ten steps make up the half second, so at 0.05 s a step the list has not moved after nine
    // (0.45 s) and sits on the unlocked panel after the tenth.
    Step(9);
    EXPECT_EQ(list->CurrentPanel(), 0);
    Step();  // half a second of game time
    EXPECT_EQ(list->CurrentPanel(), 2);

    EXPECT_TRUE(entries[0]->btn->Click());
    EXPECT_FALSE(entries[3]->btn->Click());  // locked
    entries[3]->Open();                      // raised directly: locked or not
    EXPECT_TRUE(openButton->Click());        // the current panel, not checked for a lock
    EXPECT_EQ(opened, (std::vector<int>{0, 3, 2}));
}

TEST_F(LevelsViewTest, InitializingTwiceAddsASecondSetAndASecondOpenListener) {
    levels->Initialize(0, 2, [this](int position) { opened.push_back(position); });
    levels->Initialize(0, 2, [this](int position) { opened.push_back(position + 10); });
    EXPECT_EQ(Texts(), (std::vector<std::string>{"1", "2", "1", "2"}));
    // No step has run, so the list is still on panel 0; both open listeners get that position, and
    // the second one adds 10.
    openButton->Click();
    EXPECT_EQ(opened, (std::vector<int>{0, 10}));
}

TEST_F(LevelsViewTest, WithoutLevelsTheListStillGoesToTheUnlockedPanel) {
    for (int i = 0; i < 3; ++i) {
        eng::SceneObject* authored = eng::SceneObject::Create("Authored", &list->transform());
        authored->AddComponent<eng::UiRect>();
    }
    levels->Initialize(2, 0, nullptr);
    EXPECT_TRUE(levels->Levels().empty());
    EXPECT_NO_THROW(openButton->Click());  // no open action given
    Step(10);
    EXPECT_EQ(list->CurrentPanel(), 2);
}

TEST_F(LevelsViewTest, WithoutAListTheErrorIsLoggedAndTheOpenButtonStillListens) {
    levels->scrollSnap.Reset(nullptr);
    levels->Initialize(1, 3, [this](int position) { opened.push_back(position); });
    EXPECT_TRUE(log->Contains("TukLevelsView: no scroll-snap list is set; no entries are made"));
    EXPECT_TRUE(levels->Levels().empty());
    EXPECT_EQ(levels->LevelCount(), 3);
    EXPECT_TRUE(openButton->Click());
    // The button has no list to ask for a current panel, so it reports position 0, not the
    // unlocked index 1.
    EXPECT_EQ(opened, (std::vector<int>{0}));
}

TEST_F(LevelsViewTest, AnEntryCountsOnlyItsOwnListeners) {
    eng::SceneObject* o = eng::SceneObject::Create("Single");
    auto& button = o->AddComponent<eng::Button>();
    auto& entry = o->AddComponent<tuk::TukLevelView>();
    entry.btn.Reset(&button);
    int calls = 0;
    entry.Initialize([&calls] { ++calls; });
    entry.Initialize([&calls] { calls += 10; });
    // A null action adds nothing, so one Open gives 1 + 10 = 11, locked or not. The later click
    // adds 11 just once, which shows that three Initialize calls do not make the button raise the
    // entry three times.
    entry.Initialize(nullptr);
    entry.Lock();
    entry.Open();
    EXPECT_EQ(calls, 11);
    entry.UnLock();
    EXPECT_TRUE(button.Click());
    EXPECT_EQ(calls, 22);
}

}  // namespace
}  // namespace levelflow_test
