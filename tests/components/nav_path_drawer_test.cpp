// The navigation path drawer: its lines over a real navigation mesh, and the
// waypoint rules with scripted paths.
#include <vector>

#include "components/nav_path_drawer.h"
#include "display_kit_fixture.h"
#include "engine/data/prefab.h"

namespace display_kit_test {

// A drawer whose paths come from the test.
class ScriptedPathDrawer : public tev::TevPointPathDrawer {
public:
    eng::NavMeshPath script;
    int calculations = 0;

    static void Bind(eng::TypeBinder<ScriptedPathDrawer>& b) { b.Base<tev::TevPointPathDrawer>(); }

protected:
    eng::NavMeshPath CalcPath() override {
        ++calculations;
        return script;
    }
};

}  // namespace display_kit_test

ENG_REGISTER_COMPONENT(display_kit_test::ScriptedPathDrawer, "ScriptedPathDrawer");

namespace display_kit_test {
namespace {

using eng::Vector3;
using tev::TevPointPathDrawer;

class PathDrawerTest : public DisplayKitTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(LoadScene("Scenes/Path.json"));
        walker = &eng::SceneObject::Find("Walker")->transform();
        Frames(1);
    }
    static std::vector<Vector3> Points(const eng::LineRenderer* line) { return line->positions(); }

    // A scripted drawer following the walker along `corners` (start first).
    ScriptedPathDrawer& Scripted(const std::vector<Vector3>& corners) {
        const eng::Json line = {{"type", "LineRenderer"}};
        const eng::Json tree = {
            {"name", "Scripted"},
            {"components",
             {{{"type", "ScriptedPathDrawer"}, {"pathLine", "Scripted/Path"}, {"targetLine", "Scripted/Target"}}}},
            {"children", {{{"name", "Path"}, {"components", {line}}}, {{"name", "Target"}, {"components", {line}}}}}};
        std::string error;
        eng::Prefab* prefab = eng::Prefab::FromJson(tree, "scripted", &error);
        EXPECT_NE(prefab, nullptr) << error;
        auto* drawer = eng::Instantiate(*prefab)->GetComponent<ScriptedPathDrawer>();
        drawer->script.corners = corners;
        drawer->script.status = eng::NavMeshPathStatus::Complete;
        drawer->OnReachTarget.Add([this] { ++reached; });
        drawer->Initialize(walker, corners.empty() ? Vector3::Zero() : corners.back());
        return *drawer;
    }
    // Steps to the frame before the next one whose count is a multiple of 15.
    void FramesUntilBeforeRecompute() {
        while ((eng::Time::frameCount() + 1) % 15 != 0) Frames(1);
    }

    eng::Transform* walker = nullptr;
    int reached = 0;
};

TEST_F(PathDrawerTest, CreateCopiesTheTemplateAndDrawsTheRouteAroundTheWall) {
    const Vector3 to{5, 0, -1};
    TevPointPathDrawer* drawer = TevPointPathDrawer::Create(walker, to);
    ASSERT_NE(drawer, nullptr);
    EXPECT_EQ(drawer->sceneObject().name(), "TevPointPathDrawer");
    EXPECT_EQ(drawer->UpdatePathInterval(), 15);

    eng::NavMeshPath path;
    eng::NavMeshHit a, b;
    eng::NavMesh::SamplePosition(walker->position(), a, 5, eng::NavMesh::AllAreas);
    eng::NavMesh::SamplePosition(to, b, 5, eng::NavMesh::AllAreas);
    ASSERT_TRUE(eng::NavMesh::CalculatePath(a.position, b.position, eng::NavMesh::AllAreas, path));
    ASSERT_GE(path.corners.size(), 3u);
    // Reversed, without the start corner: the destination first, the next waypoint last.
    const std::vector<Vector3> expected(path.corners.rbegin(), path.corners.rend() - 1);
    EXPECT_EQ(Points(drawer->PathLine()), expected);
    EXPECT_EQ(drawer->TargetIndex(), static_cast<int>(expected.size()) - 1);
    EXPECT_EQ(Points(drawer->TargetLine()), (std::vector<Vector3>{walker->position(), expected.back()}));
    EXPECT_LT(Vector3::Distance(drawer->ToSampled(), to), 0.1f);

    // The drawer placed in the scene without From stays idle.
    auto& placed = Find<TevPointPathDrawer>("Placed");
    Frames(3);
    EXPECT_EQ(placed.PathLine()->positionCount(), 0);
    EXPECT_EQ(placed.TargetIndex(), INT_MAX);
}

TEST_F(PathDrawerTest, WalkingTheRouteDropsWaypointsAndArrivesOnce) {
    TevPointPathDrawer* drawer = TevPointPathDrawer::Create(walker, {5, 0, -1});
    ASSERT_NE(drawer, nullptr);
    int arrivals = 0;
    drawer->OnReachTarget.Add([&] { ++arrivals; });
    eng::Ref<eng::SceneObject> object(&drawer->sceneObject());
    // Step onto each next waypoint in turn.
    for (int guard = 0; guard < 20 && object && arrivals == 0; ++guard) {
        const int count = drawer->PathLine()->positionCount();
        ASSERT_GT(count, 0);
        walker->SetPosition(drawer->PathLine()->GetPosition(count - 1));
        Frames(1);
        if (object && arrivals == 0) {
            EXPECT_EQ(drawer->PathLine()->positionCount(), count - 1);
        }
    }
    EXPECT_EQ(arrivals, 1);
    EXPECT_FALSE(object);  // destroyed at the end of the arrival frame
}

TEST_F(PathDrawerTest, AnEmptyPathPointsTheTargetLineAtTheSnappedDestination) {
    walker->SetPosition({100, 0, 100});  // far off the mesh: no path
    TevPointPathDrawer* drawer = TevPointPathDrawer::Create(walker, {5, 0, -1});
    ASSERT_NE(drawer, nullptr);
    EXPECT_EQ(drawer->PathLine()->positionCount(), 0);
    EXPECT_EQ(drawer->TargetIndex(), -1);
    EXPECT_EQ(Points(drawer->TargetLine()), (std::vector<Vector3>{walker->position(), drawer->ToSampled()}));
    Frames(2);
    EXPECT_EQ(drawer->TargetLine()->GetPosition(1), drawer->ToSampled());
}

TEST_F(PathDrawerTest, ADestinationOffTheMeshFinishesAtTheNearestReachablePoint) {
    const Vector3 to{5, 0, 13};  // 3 units beyond the floor's edge
    TevPointPathDrawer* drawer = TevPointPathDrawer::Create(walker, to);
    ASSERT_NE(drawer, nullptr);
    int arrivals = 0;
    drawer->OnReachTarget.Add([&] { ++arrivals; });
    const Vector3 end = drawer->PathLine()->GetPosition(0);
    ASSERT_GT(Vector3::Distance(end, to), 2.5f);
    walker->SetPosition(end);
    Frames(1);
    EXPECT_EQ(arrivals, 1);
}

TEST_F(PathDrawerTest, MissingTemplateOrATemplateWithoutADrawerYieldsNothing) {
    EXPECT_EQ(TevPointPathDrawer::Create(walker, {1, 0, 1}, "Prefabs/Nothing"), nullptr);
    EXPECT_EQ(TevPointPathDrawer::Create(walker, {1, 0, 1}, "Prefabs/NoDrawer"), nullptr);
    Frames(1);
    EXPECT_EQ(eng::SceneObject::Find("NoDrawer"), nullptr);
}

TEST_F(PathDrawerTest, PassingWaypointsByDistanceNearnessAndSharpTurns) {
    walker->SetPosition({0, 0, 0});
    // Next waypoint (0, 0, 5), then (-5, 0, 1): a sharp turn; then (-5, 0, 9).
    auto& drawer = Scripted({{0, 0, 0}, {0, 0, 5}, {-5, 0, 1}, {-5, 0, 9}, {-9, 0, 9}});
    EXPECT_EQ(drawer.TargetIndex(), 3);
    Frames(1);  // the sharp turn drops (0, 0, 5) at once, 5 units away
    EXPECT_EQ(drawer.TargetIndex(), 2);
    EXPECT_EQ(drawer.PathLine()->positionCount(), 3);
    // Recomputed paths from here on follow the rest of the route.
    drawer.script.corners.erase(drawer.script.corners.begin() + 1);

    // Nearer the waypoint after the next one: dropped at once, though 4 units off.
    walker->SetPosition({-5, 0, 5.5f});
    Frames(1);
    EXPECT_EQ(drawer.TargetIndex(), 1);
    Frames(1);  // the target line points at the new next waypoint from the next frame on
    EXPECT_EQ(drawer.TargetIndex(), 1);
    EXPECT_EQ(drawer.TargetLine()->GetPosition(1), Vector3(-5, 0, 9));

    // Within 1 unit: dropped.
    walker->SetPosition({-5, 0, 8.2f});
    Frames(1);
    EXPECT_EQ(drawer.TargetIndex(), 0);
    EXPECT_EQ(drawer.PathLine()->positions(), (std::vector<Vector3>{{-9, 0, 9}}));
    EXPECT_EQ(reached, 0);
    walker->SetPosition({-8, 0, 9});
    Frames(2);
    EXPECT_EQ(reached, 1);
}

TEST_F(PathDrawerTest, ARecomputedRouteReplacesTheLineWhenItsWaypointsDifferEvenAtTheSameCount) {
    walker->SetPosition({0, 0, 0});
    auto& drawer = Scripted({{0, 0, 0}, {0, 0, 8}, {0, 0, 16}, {8, 0, 16}});
    FramesUntilBeforeRecompute();
    // Same number of corners, another route.
    drawer.script.corners = {{0, 0, 0}, {4, 0, 6}, {6, 0, 12}, {8, 0, 16}};
    const int before = drawer.calculations;
    Frames(1);
    EXPECT_EQ(drawer.calculations, before + 1);
    EXPECT_EQ(drawer.PathLine()->positions(), (std::vector<Vector3>{{8, 0, 16}, {6, 0, 12}, {4, 0, 6}}));
    EXPECT_EQ(drawer.TargetIndex(), 2);

    // An unchanged route leaves the line alone.
    drawer.PathLine()->SetPosition(0, {8, 0, 16});
    Frames(15);
    EXPECT_EQ(drawer.PathLine()->positions(), (std::vector<Vector3>{{8, 0, 16}, {6, 0, 12}, {4, 0, 6}}));
}

}  // namespace
}  // namespace display_kit_test
