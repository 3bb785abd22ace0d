// The debug drawers: the two switches, and the shapes each drawer leaves in a
// drawing pass, from a scene file with one of each.
#include <vector>

#include "components/debug_drawers.h"
#include "display_kit_fixture.h"
#include "engine/core/debug_draw.h"

namespace display_kit_test {
namespace {

using eng::Color;
using eng::DebugDraw;
using eng::DebugShape;
using eng::Vector3;
using namespace tev;

// A drawer that draws one line, for the switch table.
class OneLineDrawer : public TevGizmosDrawerBase {
public:
    // Exactly one shape for each call, so the size of a pass equals the number of times the drawer
    // was called.
    void OnGizmos() override { DebugDraw::Line({0, 0, 0}, {1, 0, 0}); }
};

class DebugDrawersTest : public DisplayKitTest {};

// One row of the switch table: the two switches, the selection state and the number of lines
// expected from one pass.
struct SwitchCase {
    bool draw;
    bool whenSelected;
    bool selected;
    std::size_t lines;
};

TEST_F(DebugDrawersTest, SwitchTableDecidesWhenADrawerDraws) {
    // A drawer draws when its draw switch is on and it is either selected or not limited to
    // selection. With {true, false, true} both reasons apply, and the result must still be one
    // line.
    const SwitchCase cases[] = {
        {true, true, false, 0},  {true, true, true, 1},   // defaults: only while selected
        {true, false, false, 1}, {true, false, true, 1},  // every pass, never twice
        {false, true, true, 0},  {false, false, false, 0}, {false, false, true, 0},
    };
    eng::SceneObject* o = eng::SceneObject::Create("Drawer");
    auto& drawer = o->AddComponent<OneLineDrawer>();
    EXPECT_TRUE(drawer.IsDrawGizmos());
    EXPECT_TRUE(drawer.IsDrawGizmosWhenSelected());
    for (const SwitchCase& c : cases) {
        drawer.SetIsDrawGizmos(c.draw);
        drawer.SetIsDrawGizmosWhenSelected(c.whenSelected);
        // The selection outlasts a pass, so each row sets it explicitly instead of inheriting it
        // from the row before.
        if (c.selected) DebugDraw::Select(*o);
        else DebugDraw::Deselect(*o);
        EXPECT_EQ(DebugDraw::RunPass().size(), c.lines)
            << "draw " << c.draw << " whenSelected " << c.whenSelected << " selected " << c.selected;
    }
}

class DrawersSceneTest : public DebugDrawersTest {
protected:
    void SetUp() override {
        // A failed assertion in SetUp() keeps the test body from running, so the lookups by name
        // below are not tried on a scene that did not load.
        ASSERT_TRUE(LoadScene("Scenes/Drawers.json"));
        Frames(1);
    }
    // The shapes of a pass with only that object selected (the every-pass
    // trail drawer has no positions, so it adds nothing).
    std::vector<DebugShape> ShapesOfSelected(const std::string& name) {
        // Without clearing, drawers selected by an earlier call would add their shapes to this
        // pass.
        DebugDraw::ClearSelection();
        DebugDraw::Select(*eng::SceneObject::Find(name));
        return DebugDraw::RunPass();
    }
};

TEST_F(DrawersSceneTest, NothingSelectedLeavesOnlyTheEveryPassDrawer) {
    // Each pair of neighbouring positions gives one segment, so three positions give two lines,
    // and the end of the first is the start of the second.
    Find<TevLastPositionsLineGizmosDrawer>("Trail").SetLastPositions({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}});
    const auto& shapes = DebugDraw::RunPass();
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0].a, Vector3(0, 0, 0));
    EXPECT_EQ(shapes[0].b, Vector3(1, 0, 0));
    EXPECT_EQ(shapes[1].a, Vector3(1, 0, 0));
    EXPECT_EQ(shapes[1].b, Vector3(1, 0, 1));
    EXPECT_EQ(shapes[1].color, Color(1, 1, 0, 1));
}

TEST_F(DrawersSceneTest, LastPositionsDrawerNeedsTwoEntries) {
    auto& trail = Find<TevLastPositionsLineGizmosDrawer>("Trail");
    EXPECT_EQ(trail.Color(), Color(1, 1, 0, 1));
    EXPECT_TRUE(DebugDraw::RunPass().empty());
    // LastPositions() returns the drawer's own list by reference, so pushing here changes what the
    // next pass draws. One entry has no neighbour to connect to and gives nothing.
    trail.LastPositions().push_back({1, 2, 3});
    EXPECT_TRUE(DebugDraw::RunPass().empty());
    trail.LastPositions().push_back({4, 5, 6});
    EXPECT_EQ(DebugDraw::RunPass().size(), 1u);
}

TEST_F(DrawersSceneTest, BoxDrawerLineGoesThroughTheCollidersCentreInTheWorld) {
    // The collider's centre (0, 1, 0) on "Box" at (3, 0, 4) is (3, 1, 4) in the
    // world, whatever the drawer's own place.
    const auto shapes = ShapesOfSelected("BoxDrawer");
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].kind, DebugShape::Kind::Line);
    EXPECT_EQ(shapes[0].color, Color::Red());
    // The line runs 1000 units down and up from the centre: 1 - 1000 = -999 and 1 + 1000 = 1001.
    EXPECT_EQ(shapes[0].a, Vector3(3, -999, 4));
    EXPECT_EQ(shapes[0].b, Vector3(3, 1001, 4));

    auto& drawer = Find<TevBoxColliderBoundsCenterGizmos>("BoxDrawer");
    // A drawer without a collider adds nothing to the pass, even while it is selected.
    drawer.SetBoxCollider(nullptr);
    EXPECT_TRUE(ShapesOfSelected("BoxDrawer").empty());
}

TEST_F(DrawersSceneTest, PositionsDrawerDrawsOneUpwardLinePerPosition) {
    auto& posts = Find<TevLineDrawerOnPositionsGizmos>("Posts");
    auto shapes = ShapesOfSelected("Posts");
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0].a, Vector3(1, 0, 1));
    // Starts at the position itself and goes 1000 units up only, unlike the box drawer's line,
    // which extends both ways.
    EXPECT_EQ(shapes[0].b, Vector3(1, 1000, 1));
    EXPECT_EQ(shapes[1].a, Vector3(2, 0, 2));
    EXPECT_EQ(shapes[1].color, Color::Red());

    // Setting positions replaces the list rather than adding to it: one line remains where there
    // were two.
    posts.SetPositions({{5, 0, 5}});
    ASSERT_EQ(ShapesOfSelected("Posts").size(), 1u);
    posts.SetPositions({});
    EXPECT_TRUE(ShapesOfSelected("Posts").empty());
}

TEST_F(DrawersSceneTest, SphereDrawerUsesItsWorldPositionAndItsWireSwitch) {
    auto& ball = Find<TevSphereGizmosDrawer>("Ball");
    EXPECT_TRUE(ball.IsWireframe());
    // This is the value as loaded. It must be read before the first pass, because drawing
    // overwrites the centre with the object's world position, here (0, 5, 0).
    EXPECT_EQ(ball.Center(), Vector3(9, 9, 9));
    auto shapes = ShapesOfSelected("Ball");
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].kind, DebugShape::Kind::WireSphere);
    EXPECT_EQ(shapes[0].a, Vector3(0, 5, 0));
    EXPECT_FLOAT_EQ(shapes[0].radius, 1.5f);
    EXPECT_EQ(shapes[0].color, Color::Green());
    EXPECT_EQ(ball.Center(), Vector3(0, 5, 0));

    ball.SetIsWireframe(false);
    shapes = ShapesOfSelected("Ball");
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].kind, DebugShape::Kind::Sphere);

    // Radius 0: nothing, and the centre stays as set.
    ball.SetRadius(0.0f);
    ball.SetCenter({7, 7, 7});
    EXPECT_TRUE(ShapesOfSelected("Ball").empty());
    EXPECT_EQ(ball.Center(), Vector3(7, 7, 7));
}

}  // namespace
}  // namespace display_kit_test
