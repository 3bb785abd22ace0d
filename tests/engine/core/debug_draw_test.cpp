// The debug-drawing pass: which hooks it calls, what it records, the selection set.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/core/debug_draw.h"

namespace {

using eng::Color;
using eng::DebugDraw;
using eng::DebugShape;
using eng::SceneObject;
using eng::Vector3;

// Draws one line from its object's position per hook, in its own colour, and
// counts the calls.
class LineDrawer : public eng::Component {
public:
    Color color = Color::Red();
    int plain = 0;
    int selected = 0;
    // Runs last in the plain hook, when the line is already recorded. A test that throws from here
    // therefore still finds that line among the shapes.
    std::function<void()> extra;

    void OnDrawDebug() override {
        // Counted before anything is drawn, so a call that ends in an exception counts too.
        ++plain;
        DebugDraw::SetColor(color);
        DebugDraw::Line(transform().position(), transform().position() + Vector3::Up());
        if (extra) extra();
    }
    void OnDrawDebugSelected() override {
        ++selected;
        // No colour set: the pass starts every hook call in white.
        DebugDraw::WireSphere(transform().position(), 2.0f);
    }
};

class DebugDrawTest : public ::testing::Test {
protected:
    // The returned reference is to a component its scene object holds, so it must not be used once
    // that object has been destroyed and torn down.
    LineDrawer& Drawer(const std::string& name, const Vector3& at) {
        SceneObject* o = SceneObject::Create(name);
        o->transform().SetPosition(at);
        return o->AddComponent<LineDrawer>();
    }
    // Create and RunPass take no engine argument, so the tests depend on this member being alive
    // around them. gtest builds a new fixture for each test, and with it a new engine.
    eng::Engine engine;
};

TEST_F(DebugDrawTest, PassCallsPlainHookOnEveryDrawerAndSelectedHookOnSelectedObjectsOnly) {
    LineDrawer& a = Drawer("A", {1, 0, 0});
    LineDrawer& b = Drawer("B", {2, 0, 0});
    DebugDraw::Select(b.sceneObject());

    const std::vector<DebugShape>& shapes = DebugDraw::RunPass();
    EXPECT_EQ(a.plain, 1);
    EXPECT_EQ(a.selected, 0);
    EXPECT_EQ(b.plain, 1);
    EXPECT_EQ(b.selected, 1);

    // Hook order: A's line, B's line, then B's selected sphere in white.
    ASSERT_EQ(shapes.size(), 3u);
    EXPECT_EQ(shapes[0].kind, DebugShape::Kind::Line);
    EXPECT_EQ(shapes[0].a, Vector3(1, 0, 0));
    // The drawer's position (1, 0, 0) plus Up (0, 1, 0).
    EXPECT_EQ(shapes[0].b, Vector3(1, 1, 0));
    EXPECT_EQ(shapes[0].color, Color::Red());
    EXPECT_EQ(shapes[1].a, Vector3(2, 0, 0));
    EXPECT_EQ(shapes[2].kind, DebugShape::Kind::WireSphere);
    EXPECT_EQ(shapes[2].a, Vector3(2, 0, 0));
    EXPECT_FLOAT_EQ(shapes[2].radius, 2.0f);
    // B's plain hook had set red just before. White here shows that a colour set in one hook
    // doesn't leak into the next.
    EXPECT_EQ(shapes[2].color, Color::White());
}

TEST_F(DebugDrawTest, EachPassStartsAnEmptyRecordAndSkipsInactiveAndDisabledDrawers) {
    LineDrawer& a = Drawer("A", {});
    LineDrawer& b = Drawer("B", {});
    LineDrawer& c = Drawer("C", {});
    EXPECT_EQ(DebugDraw::RunPass().size(), 3u);

    b.sceneObject().SetActive(false);
    c.SetEnabled(false);
    // Only A is left: B's object is inactive and C's component is disabled. The size is 1 and not
    // 4 because the three lines of the first pass were dropped.
    EXPECT_EQ(DebugDraw::RunPass().size(), 1u);
    EXPECT_EQ(DebugDraw::Shapes().size(), 1u);
    EXPECT_EQ(a.plain, 2);
    EXPECT_EQ(b.plain, 1);
    EXPECT_EQ(c.plain, 1);
}

TEST_F(DebugDrawTest, SelectionSetAddsOnceRemovesAndForgetsTornDownObjects) {
    LineDrawer& a = Drawer("A", {});
    SceneObject& o = a.sceneObject();
    DebugDraw::Select(o);
    // The second Select must change nothing. If the object were listed twice, the selected hook
    // would run twice in the pass below and a.selected would be 2.
    DebugDraw::Select(o);
    EXPECT_TRUE(DebugDraw::IsSelected(o));
    DebugDraw::RunPass();
    EXPECT_EQ(a.selected, 1);

    DebugDraw::Deselect(o);
    EXPECT_FALSE(DebugDraw::IsSelected(o));
    // Selected again so that ClearSelection has something to remove.
    DebugDraw::Select(o);
    DebugDraw::ClearSelection();
    EXPECT_FALSE(DebugDraw::IsSelected(o));

    LineDrawer& b = Drawer("B", {});
    DebugDraw::Select(b.sceneObject());
    eng::Object::Destroy(&b.sceneObject());
    // Destroy only marks the object. The teardown comes at the end of a frame, so a step has to
    // run before the selection can forget it.
    engine.Step(0.02f);
    LineDrawer& c = Drawer("C", {});  // may reuse the freed memory
    // If the selection kept the bare address of B's object, C's object could land on that address
    // and show up as selected without anyone selecting it.
    EXPECT_FALSE(DebugDraw::IsSelected(c.sceneObject()));
}

TEST_F(DebugDrawTest, AnExceptionInAHookIsLoggedAndThePassGoesOn) {
    LineDrawer& a = Drawer("A", {});
    a.extra = [] { throw std::runtime_error("broken drawer"); };
    Drawer("B", {});
    eng::ScopedLogCapture log;
    // Two shapes, because A records its line before extra throws, and B's hook still runs
    // afterwards.
    EXPECT_EQ(DebugDraw::RunPass().size(), 2u);
    EXPECT_EQ(log->entries().size(), 1u);
    EXPECT_TRUE(log->Contains(eng::LogLevel::Exception, "broken drawer"));
}

TEST_F(DebugDrawTest, ShapesKeepTheirColourAndMeshesArePlacedInTheWorld) {
    // This test draws outside any pass, so nothing else empties the record for it or resets the
    // colour.
    DebugDraw::Clear();
    DebugDraw::SetColor(Color::Blue());
    DebugDraw::Cube({1, 2, 3}, {1, 1, 1});
    DebugDraw::WireCube({0, 0, 0}, {2, 4, 6});
    // Changes the colour of later shapes only; the two cubes above keep their blue.
    DebugDraw::SetColor(Color::Green());
    DebugDraw::Sphere({0, 1, 0}, 0.5f);
    // One good triangle, one with an index outside the vertices, one left over index.
    DebugDraw::Mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2, 0, 1, 3, 2}, eng::Matrix4x4::Translate({10, 0, 0}));

    const std::vector<DebugShape>& shapes = DebugDraw::Shapes();
    // The mesh counts as one shape, however many triangles it has.
    ASSERT_EQ(shapes.size(), 4u);
    EXPECT_EQ(shapes[0].kind, DebugShape::Kind::Cube);
    EXPECT_EQ(shapes[0].color, Color::Blue());
    EXPECT_EQ(shapes[1].kind, DebugShape::Kind::WireCube);
    EXPECT_EQ(shapes[1].size, Vector3(2, 4, 6));
    EXPECT_EQ(shapes[2].kind, DebugShape::Kind::Sphere);
    EXPECT_EQ(shapes[2].color, Color::Green());
    EXPECT_EQ(shapes[3].kind, DebugShape::Kind::Mesh);
    // The matrix is already applied to the recorded vertices: x is 10 higher in each, so (1, 0, 0)
    // becomes (11, 0, 0).
    EXPECT_EQ(shapes[3].vertices, (std::vector<Vector3>{{10, 0, 0}, {11, 0, 0}, {10, 1, 0}}));
    // Of the seven indices only 0, 1, 2 survive. The triangle 0, 1, 3 goes because the vertices
    // end at index 2, and the final 2 has no partners to form a triangle.
    EXPECT_EQ(shapes[3].triangles, (std::vector<int>{0, 1, 2}));
}

}  // namespace
