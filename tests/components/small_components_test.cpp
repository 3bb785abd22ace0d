// The small scene components, from a scene file with one of each.
#include <cmath>

#include "components/small_components.h"
#include "display_kit_fixture.h"
#include "engine/data/prefab.h"
#include "engine/data/resources.h"
#include "engine/media/media.h"
#include "engine/ui/ui.h"

namespace display_kit_test {
namespace {

using eng::Quaternion;
using eng::Vector3;
using namespace tev;

// SetUp steps no frame, so the components are not ready when a test body starts. Each test takes
// the first frame itself and can choose its length or fetch pointers beforehand.
class SmallComponentsTest : public DisplayKitTest {
protected:
    void SetUp() override { ASSERT_TRUE(LoadScene("Scenes/Small.json")); }
    // The angle in degrees between the object's rotation and none.
    static float TurnedDegrees(const eng::Transform& t) {
        // The angle has no sign and says nothing about the axis, so callers check the axis
        // separately. It also cannot exceed 180 degrees, so the turns measured with it have to
        // stay below that.
        return Quaternion::Angle(Quaternion::Identity(), t.rotation());
    }
};

TEST_F(SmallComponentsTest, RotaterTurnsPerFrameAndTheProjectorPerSecond) {
    eng::Transform& spinner = eng::SceneObject::Find("Spinner")->transform();
    eng::Transform& blob = eng::SceneObject::Find("Blob")->transform();
    // The expected angles depend on both counts: 5 frames at 5 degrees each give 25, while 0.1 s
    // at 90 degrees per second gives 9.
    Frames(1, 0.02f);  // ready; the first frame turns too
    Frames(4, 0.02f);  // 5 frames, 0.1 s
    EXPECT_NEAR(TurnedDegrees(spinner), 25.0f, 0.01f);
    EXPECT_NEAR(TurnedDegrees(blob), 9.0f, 0.01f);
    // About local z, and the projector about its own forward (z as well here).
    EXPECT_NEAR(Vector3::Distance(spinner.forward(), Vector3::Forward()), 0.0f, 1e-4f);
    // A turn about z leaves the forward vector where it was, whereas a turn about x or y would
    // swing it away. This is what pins the axis down.
    EXPECT_NEAR(Vector3::Distance(blob.forward(), Vector3::Forward()), 0.0f, 1e-4f);

    // Twice the frame rate: the rotater turns twice as fast, the projector not.
    Frames(10, 0.01f);
    // 15 frames in all at 5 degrees each, whatever their length.
    EXPECT_NEAR(TurnedDegrees(spinner), 75.0f, 0.01f);
    // 0.1 s more makes 0.2 s in all, and 0.2 x 90 = 18.
    EXPECT_NEAR(TurnedDegrees(blob), 18.0f, 0.01f);
}

// One combination of the setter's three switches and the queues it should leave on the root, its
// active child and its inactive child.
struct QueueCase {
    bool self, children, inactive;
    int own, child, hidden;  // expected render queues of the three renderers' own copies
};

TEST_F(SmallComponentsTest, RenderQueueGoesToEachRenderersOwnMaterialCopyAsTheSwitchesSay) {
    Frames(1);  // the scene's setter: OnReady applies the authored 3100 with the defaults
    eng::SceneObject* queues = eng::SceneObject::Find("Queues");
    // A null child name means the root itself. The child and its renderer must exist, as neither
    // is checked before use.
    auto queueOf = [](eng::SceneObject& root, const char* child) {
        eng::SceneObject& o = child ? root.transform().Find(child)->sceneObject() : root;
        return o.GetComponent<eng::Renderer>()->material()->renderQueue();
    };
    EXPECT_EQ(queueOf(*queues, nullptr), 3100);
    EXPECT_EQ(queueOf(*queues, "Child"), 3100);
    EXPECT_EQ(queueOf(*queues, "Hidden Child"), eng::Material::kGeometryQueue);
    // The material asset they shared stays as it was.
    auto* plain = eng::Resources::Load<eng::Material>("Materials/Plain");
    ASSERT_NE(plain, nullptr);
    // Read after the setter has written 3100 to two renderers, so a write to the shared asset
    // would show up here.
    EXPECT_EQ(plain->renderQueue(), eng::Material::kGeometryQueue);
    EXPECT_NE(queues->GetComponent<eng::Renderer>()->material(), plain);

    const int untouched = eng::Material::kGeometryQueue;
    // The hidden child changes only when the children and inactive switches are both on; the last
    // row shows that the inactive switch alone selects nothing.
    const QueueCase cases[] = {
        {true, false, false, 3002, untouched, untouched},
        {false, true, false, 3002, 3002, untouched},  // the own renderer through the children search
        {false, true, true, 3002, 3002, 3002},
        {false, false, true, untouched, untouched, untouched},
    };
    for (const QueueCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "self " << c.self << " children " << c.children << " inactive "
                                        << c.inactive);
        // No queue value is given here, so the 3002 expected in the cases is the setter's own
        // default.
        const eng::Json setter = {{"type", "TevMaterialRenderQueueSetter"},
                                  {"isIncludeSelf", c.self},
                                  {"isIncludeChildren", c.children},
                                  {"isIncludeChildrenInactiveRenderers", c.inactive}};
        const eng::Json renderer = {{"type", "MeshRenderer"}, {"materials", {"Materials/Plain"}}};
        const eng::Json tree = {{"name", "Case"},
                                {"components", {renderer, setter}},
                                {"children",
                                 {{{"name", "Child"}, {"components", {renderer}}},
                                  {{"name", "Hidden Child"}, {"active", false}, {"components", {renderer}}}}}};
        std::string error;
        eng::Prefab* prefab = eng::Prefab::FromJson(tree, "case", &error);
        ASSERT_NE(prefab, nullptr) << error;
        // The copies of earlier cases stay in the scene under the same name, so the checks go
        // through this pointer and not through a search by name.
        eng::SceneObject* copy = eng::Instantiate(*prefab);
        ASSERT_NE(copy, nullptr);
        // The setter applies its value when it becomes ready, so the queues are read only after a
        // frame.
        Frames(1);
        EXPECT_EQ(queueOf(*copy, nullptr), c.own);
        EXPECT_EQ(queueOf(*copy, "Child"), c.child);
        EXPECT_EQ(queueOf(*copy, "Hidden Child"), c.hidden);
        // A new value is applied at once, by the same rules.
        copy->GetComponent<TevMaterialRenderQueueSetter>()->SetValue(3500);
        // Rows 1 and 4 leave the child untouched and must still do so here; rows 2 and 3 move it
        // from 3002 to 3500. No frame is stepped in between.
        EXPECT_EQ(queueOf(*copy, "Child"), c.child == untouched ? untouched : 3500);
    }
}

TEST_F(SmallComponentsTest, AlphaZeroDeactivatesAtOnceRaisingItReactivates) {
    eng::SceneObject* fader = eng::SceneObject::Find("Fader");
    ASSERT_NE(fader, nullptr);
    eng::CanvasGroup* group = fader->GetComponent<eng::CanvasGroup>();
    Frames(1);  // OnReady: the observation starts with alpha 0
    EXPECT_FALSE(fader->activeSelf());
    // The object is inactive at this point, so the alpha has to be observed even while the
    // component's own object is switched off.
    group->SetAlpha(0.4f);
    Frames(1);
    EXPECT_TRUE(fader->activeSelf());
    group->SetAlpha(0.0f);
    Frames(1);
    EXPECT_FALSE(fader->activeSelf());
}

TEST_F(SmallComponentsTest, AlphaObservationEndsWhenTornDownWhileInactive) {
    eng::SceneObject* fader = eng::SceneObject::Find("Fader");
    eng::CanvasGroup* group = fader->GetComponent<eng::CanvasGroup>();
    Frames(1);
    ASSERT_FALSE(fader->activeSelf());
    // Only the switch is destroyed; the object and its canvas group live on. The frame after this
    // completes the removal before the alpha is raised.
    eng::Object::Destroy(fader->GetComponent<TevSetActiveByCanvasGroupAlpha>());
    Frames(1);
    group->SetAlpha(1.0f);
    // One frame is enough to reactivate the object while the observation runs, so three leave room
    // for a leftover one to show itself.
    Frames(3);
    EXPECT_FALSE(fader->activeSelf());
}

TEST_F(SmallComponentsTest, AddingTheSwitchAddsItsCanvasGroup) {
    eng::SceneObject* o = eng::SceneObject::Create("Plain");
    o->AddComponent<TevSetActiveByCanvasGroupAlpha>();
    // Checked before any frame, so the canvas group has to be added together with the switch and
    // not when it becomes ready.
    EXPECT_NE(o->GetComponent<eng::CanvasGroup>(), nullptr);
    Frames(2);
    EXPECT_TRUE(o->activeSelf());  // alpha 1 by default
}

TEST_F(SmallComponentsTest, PercentLabelTruncatesAndWritesOnlyOnChange) {
    auto* bar = eng::SceneObject::Find("Bar")->GetComponent<eng::Image>();
    auto* label = eng::SceneObject::Find("Percent")->GetComponent<eng::Label>();
    Frames(1);
    EXPECT_EQ(label->text(), "50%");
    // 0.999 is 99.9 percent and must show 99, which rounding would turn into 100. Each fill
    // differs from the one before it, so each step calls for a new text.
    const std::pair<float, const char*> cases[] = {{0.999f, "99%"}, {1.0f, "100%"}, {0.0f, "0%"}, {0.014f, "1%"}};
    for (const auto& [fill, shown] : cases) {
        bar->SetFillAmount(fill);
        Frames(1);
        EXPECT_EQ(label->text(), shown) << fill;
    }
    // Unchanged fill: the label keeps what others wrote.
    label->SetText("other");
    // The fill is still 0.014 from the last case, so a label rewritten every frame would be back
    // at 1% by now.
    Frames(2);
    EXPECT_EQ(label->text(), "other");
}

TEST_F(SmallComponentsTest, PercentLabelWithoutAFormatLogsOneErrorAndShowsNothing) {
    auto* label = eng::SceneObject::Find("No Format")->GetComponent<eng::Label>();
    Frames(3);
    auto* bar = eng::SceneObject::Find("Bar")->GetComponent<eng::Image>();
    bar->SetFillAmount(0.25f);
    Frames(2);
    EXPECT_EQ(label->text(), "as authored");
    // This counts the errors of the whole log over five frames, so a repeat in a later frame fails
    // it, and so would an error from anything else in the scene.
    EXPECT_EQ(log->Count(eng::LogLevel::Error), 1u);
    EXPECT_TRUE(log->Contains(eng::LogLevel::Error, "TevImagePercentView has no format"));
}

}  // namespace
}  // namespace display_kit_test
