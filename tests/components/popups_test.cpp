// The pop-up manager: creation from templates, the registry, removal, the
// parent stack, and showing and hiding pop-ups.
#include <stdexcept>

#include "components/popups.h"
#include "display_kit_fixture.h"
#include "foundation/errors.h"

namespace display_kit_test {

// Pop-up types of the fixture templates.
class TestPopup : public tev::TevPopupBase {};
class RewardPopup : public TestPopup {};
class OtherPopup : public tev::TevPopupBase {};

}  // namespace display_kit_test

ENG_REGISTER_COMPONENT(display_kit_test::TestPopup, "TestPopup");
ENG_REGISTER_COMPONENT(display_kit_test::RewardPopup, "RewardPopup");
ENG_REGISTER_COMPONENT(display_kit_test::OtherPopup, "OtherPopup");

namespace display_kit_test {
namespace {

using tev::ITevPopup;
using tev::TevPopupManager;

class PopupsTest : public DisplayKitTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(LoadScene("Scenes/Popups.json"));
        Frames(1);
        manager = dynamic_cast<TevPopupManager*>(TevPopupManager::Instance());
        ASSERT_NE(manager, nullptr);
        ASSERT_EQ(&manager->sceneObject(), eng::SceneObject::Find("Popups"));
    }
    std::vector<std::string> Keys() const {
        std::vector<std::string> out;
        for (const auto& [key, popup] : manager->Popups()) out.push_back(key);
        return out;
    }
    static eng::SceneObject& ObjectOf(ITevPopup* p) { return dynamic_cast<eng::Component*>(p)->sceneObject(); }
    static eng::Transform* ParentOf(ITevPopup* p) { return ObjectOf(p).transform().parent(); }
    // The pop-ups alive of type T (active objects: the dormant templates are left out).
    template <class T>
    static std::size_t Alive() {
        return eng::Object::FindObjectsOfType<T>(false).size();
    }

    TevPopupManager* manager = nullptr;
};

TEST_F(PopupsTest, KeyedCreationRegistersOnceAndWarnsOnTheSameKey) {
    TestPopup* first = manager->GetOrAdd<TestPopup>("confirm");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Key(), "confirm");
    EXPECT_FALSE(first->IsVisible());
    EXPECT_EQ(ParentOf(first), &manager->transform());
    EXPECT_EQ(ObjectOf(first).name(), "Confirm");
    // The template's local placement under the manager.
    EXPECT_EQ(ObjectOf(first).transform().localPosition(), eng::Vector3(0, 10, 0));
    EXPECT_EQ(Keys(), (std::vector<std::string>{"confirm"}));

    eng::SceneObject* owner = eng::SceneObject::Find("Owner");
    eng::Transform* a = &eng::SceneObject::Find("A")->transform();
    EXPECT_EQ(manager->GetOrAdd<TestPopup>("confirm", owner, a), nullptr);
    EXPECT_TRUE(log->Contains(eng::LogLevel::Warning,
                              "Couldn't create pop-up which already contains pop-up with 'confirm' key"));
    EXPECT_EQ(Keys(), (std::vector<std::string>{"confirm"}));
    EXPECT_EQ(first->Source(), nullptr);
    EXPECT_EQ(ParentOf(first), &manager->transform());

    // The keyed forms with a source and a parent.
    TestPopup* second = manager->GetOrAdd<TestPopup>("second", owner, a);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Source(), owner);
    EXPECT_EQ(ParentOf(second), a);
    EXPECT_EQ(Keys(), (std::vector<std::string>{"confirm", "second"}));
}

TEST_F(PopupsTest, TypeFormsNeverRegisterAndMatchDerivedTypes) {
    eng::SceneObject* owner = eng::SceneObject::Find("Owner");
    TestPopup* a = manager->GetOrAdd<TestPopup>(owner);
    TestPopup* b = manager->GetOrAdd<TestPopup>(owner);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->Source(), owner);
    EXPECT_FALSE(a->Key());
    EXPECT_TRUE(Keys().empty());

    // A registered derived pop-up satisfies the base type's lookup, and goes with Remove<Base>.
    RewardPopup* reward = manager->GetOrAdd<RewardPopup>("reward");
    ASSERT_NE(reward, nullptr);
    EXPECT_EQ(ObjectOf(reward).name(), "Reward");
    EXPECT_EQ(manager->GetOrAdd<TestPopup>(owner), reward);
    manager->Remove<TestPopup>();
    EXPECT_TRUE(Keys().empty());
    eng::Ref<eng::SceneObject> rewardObject(&ObjectOf(reward));
    Frames(1);
    EXPECT_FALSE(rewardObject);
}

TEST_F(PopupsTest, RemovalByPopupKeyAndSource) {
    eng::SceneObject* owner = eng::SceneObject::Find("Owner");
    eng::SceneObject* gone = eng::SceneObject::Create("Gone");
    const eng::Ref<eng::Object> goneRef(gone);
    TestPopup* p1 = manager->GetOrAdd<TestPopup>("p1", owner);
    TestPopup* p2 = manager->GetOrAdd<TestPopup>("p2", gone);
    TestPopup* p3 = manager->GetOrAdd<TestPopup>("p3");
    RewardPopup* p4 = manager->GetOrAdd<RewardPopup>("p4", owner);
    ASSERT_TRUE(p1 && p2 && p3 && p4);

    manager->Remove<OtherPopup>(owner);  // matches nothing
    manager->Remove<TestPopup>(eng::SceneObject::Find("A"));
    EXPECT_EQ(Keys(), (std::vector<std::string>{"p1", "p2", "p3", "p4"}));

    // A destroyed source counts as none: it takes the pop-ups without a live source.
    eng::Object::Destroy(gone);
    Frames(1);
    manager->Remove<TestPopup>(goneRef);
    EXPECT_EQ(Keys(), (std::vector<std::string>{"p1", "p4"}));

    manager->Remove<RewardPopup>(owner);
    EXPECT_EQ(Keys(), (std::vector<std::string>{"p1"}));
    manager->Remove("nothing");
    manager->Remove(*p1);
    EXPECT_TRUE(Keys().empty());
    Frames(1);
    EXPECT_EQ(Alive<TestPopup>(), 1u);  // the scene's placed one
    manager->RemoveAll();
    EXPECT_TRUE(Keys().empty());
}

TEST_F(PopupsTest, CreateErrorsNameTheTypeAndRegisterNothing) {
    try {
        manager->GetOrAdd<OtherPopup>("other");
        FAIL() << "no error";
    } catch (const tev::TevException& e) {
        EXPECT_STREQ(e.what(), "Couldn't find pop-up with 'display_kit_test::OtherPopup' id");
    }
    EXPECT_TRUE(Keys().empty());
}

TEST_F(PopupsTest, TemplatesAreReadOnceFromTheRootPath) {
    EXPECT_EQ(manager->RootPath(), "Prefabs/Presentation/View/Popup");
    ASSERT_NE(manager->GetOrAdd<TestPopup>("first"), nullptr);
    manager->SetRootPath("Prefabs/OtherPopups");
    EXPECT_THROW(manager->GetOrAdd<OtherPopup>("late"), tev::TevException);
    EXPECT_NE(manager->GetOrAdd<RewardPopup>("reward"), nullptr);
}

TEST_F(PopupsTest, ParentStackFollowsItsPinnedSequence) {
    eng::Transform* r = &eng::SceneObject::Find("Root")->transform();
    eng::Transform* a = &eng::SceneObject::Find("A")->transform();
    eng::Transform* b = &eng::SceneObject::Find("B")->transform();
    eng::Transform& self = manager->transform();
    const eng::Vector3 world = self.position();
    TestPopup* child = manager->GetOrAdd<TestPopup>("child");

    manager->SetParent(a);
    EXPECT_EQ(self.parent(), a);
    EXPECT_EQ(self.position(), world);  // world placement kept
    manager->SetParent(b);
    EXPECT_EQ(self.parent(), b);
    EXPECT_EQ(manager->Parent(), b);
    manager->RevertParent();
    EXPECT_EQ(self.parent(), a);
    manager->RevertParent();
    EXPECT_EQ(self.parent(), b);
    manager->RevertParent();
    EXPECT_EQ(self.parent(), a);
    // Pop-ups still under the manager move with it.
    EXPECT_EQ(ParentOf(child), &self);
    EXPECT_EQ(self.root().sceneObject().name(), "A");
    (void)r;
}

TEST_F(PopupsTest, RevertParentWithAnEmptyStackGoesToTheSceneRoot) {
    manager->RevertParent();
    EXPECT_EQ(manager->transform().parent(), nullptr);
}

TEST_F(PopupsTest, ShowTakesNoKeyAndLeavesNoCopiesBehind) {
    auto& placed = Find<TestPopup>("Placed");
    eng::SceneObject* owner = eng::SceneObject::Find("Owner");
    for (int i = 0; i < 3; ++i) placed.Show();
    EXPECT_TRUE(placed.IsVisible());
    EXPECT_TRUE(Keys().empty());
    Frames(1);
    EXPECT_EQ(Alive<TestPopup>(), 1u);  // only the placed one: each copy a show made is gone

    // The type forms still make a new copy each time, none of them registered.
    TestPopup* a = manager->GetOrAdd<TestPopup>(owner);
    TestPopup* b = manager->GetOrAdd<TestPopup>(owner);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_TRUE(Keys().empty());

    // A caller's own key equal to the type's full name is free.
    TestPopup* keyed = manager->GetOrAdd<TestPopup>("display_kit_test::TestPopup");
    ASSERT_NE(keyed, nullptr);
    EXPECT_FALSE(log->Contains(eng::LogLevel::Warning, "Couldn't create pop-up"));
    EXPECT_EQ(Keys(), (std::vector<std::string>{"display_kit_test::TestPopup"}));

    // With a pop-up of its type registered, a show makes and destroys nothing.
    placed.Show();
    Frames(1);
    EXPECT_EQ(Alive<TestPopup>(), 4u);  // placed, a, b and the keyed one
    EXPECT_EQ(Keys(), (std::vector<std::string>{"display_kit_test::TestPopup"}));

    // Hide of the unkeyed placed pop-up only marks it hidden.
    placed.Hide();
    EXPECT_FALSE(placed.IsVisible());
    Frames(1);
    EXPECT_EQ(Alive<TestPopup>(), 4u);
    EXPECT_EQ(Keys(), (std::vector<std::string>{"display_kit_test::TestPopup"}));
}

TEST_F(PopupsTest, HideAndTeardownRemoveTheRegisteredPopup) {
    TestPopup* p = manager->GetOrAdd<TestPopup>("p");
    p->Show();
    EXPECT_TRUE(p->IsVisible());
    p->Hide();
    EXPECT_FALSE(p->IsVisible());
    EXPECT_TRUE(Keys().empty());

    TestPopup* q = manager->GetOrAdd<TestPopup>("q");
    eng::Object::Destroy(&ObjectOf(q));
    Frames(1);
    EXPECT_TRUE(Keys().empty());
}

TEST_F(PopupsTest, ANewRegistrationInTheFrameOfARemovalStaysRegistered) {
    TestPopup* old = manager->GetOrAdd<TestPopup>("same");
    manager->Remove("same");
    TestPopup* fresh = manager->GetOrAdd<TestPopup>("same");
    ASSERT_TRUE(old && fresh && old != fresh);
    Frames(1);  // the old one is torn down and hides itself
    ASSERT_EQ(Keys(), (std::vector<std::string>{"same"}));
    EXPECT_EQ(manager->Popups().front().second, fresh);

    manager->RemoveAll();
    TestPopup* third = manager->GetOrAdd<TestPopup>("same");
    Frames(1);
    ASSERT_EQ(Keys(), (std::vector<std::string>{"same"}));
    EXPECT_EQ(manager->Popups().front().second, third);
    manager->RemoveAll();
    Frames(1);
    EXPECT_EQ(Alive<TestPopup>(), 1u);  // nothing orphaned: only the placed one
}

}  // namespace
}  // namespace display_kit_test
