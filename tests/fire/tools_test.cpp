// The fire system's small components: start setters, the ray-casting
// extinguisher, the testers and the grid's debug drawer.
#include <cmath>
#include <limits>

#include "engine/core/debug_draw.h"
#include "engine/core/log.h"
#include "engine/input/manual_input_driver.h"
#include "fire/fire_extinguisher.h"
#include "fire/fire_start_setters.h"
#include "fire/fire_tools.h"
#include "tests/fire/component_fixture.h"

namespace fire_test {
namespace {

using eng::Vector3;
using tev::TevFireCreator;
using tev::TevGridInfo;

// Adds hand-built scene pieces to the shared fixture. A collider or a turned object is given one
// Frames step before a ray or search is expected to see it, so keep that step when a scene changes
// in mid-case.
class FireTools : public FireSceneTest {
protected:
    // Makes a bare collider with no mesh. The size is the full edge length, so a face lies half of
    // it from the centre: the default box at the origin reaches x = 0.5, which the distances in
    // the cases build on.
    eng::SceneObject* Wall(const Vector3& at, const Vector3& size = {1, 1, 1}) {
        eng::SceneObject* o = eng::SceneObject::Create("Wall");
        o->transform().SetPosition(at);
        o->AddComponent<eng::BoxCollider>().size = size;
        return o;
    }
    // Gives a started fire that will not spread by itself during a case, so hit points stay
    // exactly as a case leaves them. The interval is set before the start. The check is EXPECT
    // because ASSERT cannot be used in a function that returns a value; callers assert Grid()
    // themselves.
    TevFireCreator& QuietFire() {
        TevFireCreator& fire = FireWithCube();
        fire.spreadInterval = 1000000;
        EXPECT_TRUE(UntilStarted(fire));
        return fire;
    }
};

// Pins the cap as inclusive to the last float. 2.1f and 2.1000001f are neighbouring floats: the
// summed radius equals the second, so that cap still finds the box, while the first lies one step
// below and gives up.
TEST_F(FireTools, TheNearestColliderSetterGrowsItsRadiusInTenthsUpToItsCap) {
    Wall({0, 0, 0});  // a unit box: its face at x = 0.5
    auto& setter = eng::SceneObject::Create("Setter")->AddComponent<tev::TevNearestColliderFireStartPositionSetter>();
    setter.transform().SetPosition({2.55f, 0.2f, 0});  // 2.05 from the face
    struct Case {
        float cap;
        bool found;
    };
    // Summed in float steps of 0.1 the pass that reaches 2.05 is r = 2.1000001.
    for (const Case& c : {Case{2.2f, true}, Case{2.1000001f, true}, Case{2.1f, false}, Case{2.0f, false}}) {
        // A new capture for each cap, so a warning from one row cannot satisfy or spoil the check
        // of the next.
        eng::ScopedLogCapture log;
        setter.searchRadiusCap = c.cap;
        // A marker far from the box, written again in each round: the rows that give up must leave
        // it, and without the reset they would see the point found by an earlier row.
        setter.SetFireStartPosition({9, 9, 9});
        Frames(1);  // the collider joins the world
        setter.Execute();
        const Vector3 p = setter.FireStartPosition();
        if (c.found) {
            // The nearest point of the box to (2.55, 0.2, 0) is (0.5, 0.2, 0): x is clamped to the
            // face, and y is kept because it lies within the half size of 0.5.
            EXPECT_NEAR(p.x, 0.5f, 1e-5f) << c.cap;
            EXPECT_NEAR(p.y, 0.2f, 1e-5f) << c.cap;
            EXPECT_FALSE(log->Contains(eng::LogLevel::Warning, "No collider"));
        } else {
            EXPECT_EQ(p, Vector3(9, 9, 9)) << "gave up at " << c.cap << ", the position unchanged";
            EXPECT_TRUE(log->Contains(eng::LogLevel::Warning, "No collider within"));
        }
    }
    setter.searchRadiusCap = 50.0f;
    // The face is now 79.5 units away, well past the cap of 50, and the warning has to name that
    // cap.
    setter.transform().SetPosition({80, 0, 0});
    eng::ScopedLogCapture log;
    setter.Execute();
    EXPECT_TRUE(log->Contains(eng::LogLevel::Warning, "No collider within 50"));
}

// Summed in floats the radius stops growing at 2,097,152 (a tenth is below
// half its spacing there): a cap above it searched for ever.
TEST_F(FireTools, TheNearestColliderSearchEndsForEveryCap) {
    auto& setter = eng::SceneObject::Create("Setter")->AddComponent<tev::TevNearestColliderFireStartPositionSetter>();
    setter.transform().SetPosition({2.55f, 0.2f, 0});
    // One cap above the point where the sum stalls, one close to the largest float, one without
    // end, NaN, which makes every ordered comparison false, and one below any radius. Each must
    // end in the warning.
    const float caps[] = {3.0e6f, 3.4e38f, std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN(), -1.0f};
    // A search that did not end would show up here as a hang and not as a failed expectation.
    for (float cap : caps) {
        eng::ScopedLogCapture log;
        setter.searchRadiusCap = cap;
        setter.SetFireStartPosition({9, 9, 9});
        setter.Execute();  // nothing in the world: ends at once
        EXPECT_EQ(setter.FireStartPosition(), Vector3(9, 9, 9)) << cap;
        EXPECT_TRUE(log->Contains(eng::LogLevel::Warning, "No collider within")) << cap;
    }
    // With a collider in reach a big cap finds it in the same pass as a small one.
    Wall({0, 0, 0});
    Frames(1);
    setter.searchRadiusCap = 3.0e6f;
    setter.Execute();
    // The loop left the position at (9, 9, 9), so 0.5 can come from this search alone.
    EXPECT_NEAR(setter.FireStartPosition().x, 0.5f, 1e-5f);
    EXPECT_NEAR(setter.FireStartPosition().y, 0.2f, 1e-5f);
}

// The vertex (1, 0, 0) is doubled by the child's scale to (2, 0, 0), raised by 5 and moved by the
// holder's 10, which gives (12, 5, 0). Placed by the setter's own transform it would be (11, 0,
// 0).
TEST_F(FireTools, TheRandomVertexSetterPlacesTheVertexByItsMeshesOwnTransform) {
    eng::SceneObject* holder = eng::SceneObject::Create("Holder");
    holder->transform().SetPosition({10, 0, 0});
    auto& setter = holder->AddComponent<tev::TevRandomMeshFilterFireStartPositionSetter>();
    eng::SceneObject* child = eng::SceneObject::Create("Child mesh", &holder->transform());
    child->transform().SetLocalPosition({0, 5, 0});
    child->transform().SetLocalScale({2, 2, 2});
    eng::Mesh* mesh = engine.CreateAsset<eng::Mesh>();
    // A single vertex makes the random choice certain.
    mesh->SetVertices({{1, 0, 0}});
    // The triangle has no area, but its indices are all valid for a mesh of one vertex.
    mesh->SetTriangles({0, 0, 0});
    auto& filter = child->AddComponent<eng::MeshFilter>();
    filter.SetSharedMesh(mesh);
    setter.Execute();
    EXPECT_EQ(setter.FireStartPosition(), Vector3(12, 5, 0)) << "the child's transform, not the setter's";

    // The position from the first Execute is still there, so an unchanged value shows that the
    // empty mesh was passed over and not read at a vertex it lacks.
    eng::Mesh* empty = engine.CreateAsset<eng::Mesh>();
    filter.SetSharedMesh(empty);
    setter.Execute();
    EXPECT_EQ(setter.FireStartPosition(), Vector3(12, 5, 0)) << "a mesh without vertices changes nothing";

    eng::ScopedLogCapture log;
    // Neither this object nor a child of it has a mesh filter. The message is matched as it
    // stands, so a change of its wording in the setter has to be made here too.
    auto& lonely = eng::SceneObject::Create("Lonely")->AddComponent<tev::TevRandomMeshFilterFireStartPositionSetter>();
    lonely.Execute();
    EXPECT_TRUE(log->Contains(eng::LogLevel::Info, "Didn't found any MeshFilter to set fire start position."));
    EXPECT_EQ(lonely.FireStartPosition(), Vector3::Zero());
}

// Hits come every physics step: one that cannot be cooled at must not fill
// the log, nor keep the hit from the bus's later subscribers.
TEST_F(FireTools, AnExtinguishHitThatCannotCoolIsLoggedOnce) {
    TevFireCreator& fire = QuietFire();
    ASSERT_NE(fire.Grid(), nullptr);
    TevGridInfo& g = *fire.Grid();
    const int cell = SomeFlammable(g);
    fire.StartFireAtWorldPosition(WorldOf(fire, cell), 1);
    int delivered = 0;
    eng::rx::CompositeDisposable subs;
    // Subscribed after the fire has started, so it stands for a later subscriber: a count of 40
    // shows that the failing handler did not stop the delivery.
    subs.Add(tev::TevMessageBus::OnEvent<tev::TevFireExtinguishHitEvent>().Subscribe(
        [&](const tev::TevFireExtinguishHitEvent&) { ++delivered; }));
    eng::ScopedLogCapture log;
    tev::TevFireExtinguishHitEvent bad;
    // One NaN coordinate is enough: the position then matches no cell of the grid.
    bad.Position = {std::numeric_limits<float>::quiet_NaN(), 1, 0};
    bad.Strength = 1.0f;
    for (int i = 0; i < 40; ++i) tev::TevMessageBus::Publish(bad);
    EXPECT_EQ(delivered, 40);
    // Forty bad hits, one line: the count is exact, so both a silent failure and a line for each
    // hit break it.
    EXPECT_EQ(log->Count(eng::LogLevel::Error), 1u);
    EXPECT_TRUE(log->Contains(eng::LogLevel::Error, "Fire creator cannot cool at an extinguish hit"));
    // A hit it can cool at still cools.
    tev::TevFireExtinguishHitEvent good;
    good.Position = WorldOf(fire, cell);
    good.Strength = 1.0f;
    tev::TevMessageBus::Publish(good);
    // Lighting left the cell at -25 and a hit of strength 1 at its centre adds 0.15, so it stands
    // near -24.85. This also shows that the earlier failures did not switch cooling off.
    EXPECT_NEAR(HitPointAt(g, cell), -25.0f + 0.15f, 1e-5f);
}

TEST_F(FireTools, TheExtinguisherPublishesItsHitsAndEveryFireCoolsThere) {
    // Two crates 6 units apart under one fire: the grid spans the gap between them.
    eng::SceneObject* root = eng::SceneObject::Create("Fire");
    // With edges of 2 the crates face each other at x = 1 and x = 5, which leaves a gap of 4 units
    // for the nozzle's ray to pass through.
    Cube("Left", {0, 1, 0}, &root->transform(), 2.0f);
    Cube("Right", {6, 1, 0}, &root->transform(), 2.0f);
    TevFireCreator& fire = root->AddComponent<TevFireCreator>();
    fire.spreadInterval = 1000000;
    ASSERT_TRUE(UntilStarted(fire));
    ASSERT_NE(fire.Grid(), nullptr);
    TevGridInfo& g = *fire.Grid();
    // A cell on the left crate's face towards the gap, lit.
    const int cell = g.GetGridIndexOfLocalPosition(fire.ConvertWorldToLocalPosition({1, 1, 0}));
    // The point lies exactly on the crate's face, so this makes sure it maps to a cell that can
    // burn. Otherwise the later comparisons would say nothing.
    ASSERT_TRUE(g.FlammableIndexesHashSet().Contains(cell));
    fire.StartFireAtWorldPosition({1, 1, 0}, 1);
    ASSERT_EQ(HitPointAt(g, cell), -25.0f);
    std::vector<tev::TevFireExtinguishHitEvent> hits;
    eng::rx::CompositeDisposable subs;
    subs.Add(tev::TevMessageBus::OnEvent<tev::TevFireExtinguishHitEvent>().Subscribe(
        [&](const tev::TevFireExtinguishHitEvent& e) { hits.push_back(e); }));

    // Aimed at the sky: nothing.
    eng::SceneObject* nozzle = eng::SceneObject::Create("Nozzle");
    // At x = 2.5 the nozzle looks into the gap, so once it is level neither crate is in its way.
    nozzle->transform().SetPosition({2.5f, 1, -6});
    nozzle->transform().SetRotation(eng::Quaternion::Euler(-90, 0, 0));
    nozzle->AddComponent<tev::TevRaycastFireExtinguish>();
    // Several frames give the physics steps, in which the ray is cast, time to run; an empty list
    // after no step would prove nothing.
    Frames(5);
    EXPECT_TRUE(hits.empty());
    EXPECT_EQ(HitPointAt(g, cell), -25.0f);

    // Aimed at a post in the gap, 1.5 units from the burning face: each
    // physics step cools the fire there, though no mesh was hit.
    eng::SceneObject* post = eng::SceneObject::Create("Post");
    post->transform().SetPosition({2.5f, 1, 0});
    post->AddComponent<eng::BoxCollider>().size = {0.2f, 2, 0.2f};
    nozzle->transform().SetRotation(eng::Quaternion::Identity());
    // The first frame brings the new post and the turned nozzle into the physics world. What it
    // published is dropped, so the checks below read hits from a settled scene.
    Frames(1);
    hits.clear();
    Frames(1);
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.front().Strength, 1.0f);
    // The post is 0.2 deep and centred on z = 0, so a ray coming from z = -6 meets its front face
    // at -0.1.
    EXPECT_NEAR(hits.front().Position.z, -0.1f, 1e-4f);
    EXPECT_NEAR(hits.front().Position.x, 2.5f, 1e-4f);
    // A bound and not an exact figure, as the amount depends on how many physics steps the two
    // frames held.
    EXPECT_GT(HitPointAt(g, cell), -25.0f) << "cooled although the hit is on the post";
}

TEST_F(FireTools, TheFireTesterLightsThenCoolsWithControlAndTheMouse) {
    TevFireCreator& fire = QuietFire();
    ASSERT_NE(fire.Grid(), nullptr);
    TevGridInfo& g = *fire.Grid();
    eng::SceneObject* cam = eng::SceneObject::Create("Main Camera");
    // The tag is what lets Camera::main() find this camera, both in the ray below and for the
    // tester's pointer.
    cam->SetTag("MainCamera");
    cam->transform().SetPosition({0, 1.2f, -6});
    cam->AddComponent<eng::Camera>();
    auto& tester = fire.sceneObject().AddComponent<tev::TevFireCreatorTester>();
    EXPECT_EQ(tester.Target(), &fire) << "the fire component on its own object";
    auto input = std::make_shared<eng::ManualInputDriver>();
    eng::Input::AddDriver(input);
    // The unturned camera looks along +z from a height of 1.2, so the middle of the screen falls
    // on the cube's front face.
    const eng::Vector2 middle{eng::Screen::width() / 2.0f, eng::Screen::height() / 2.0f};
    input->MouseMove(middle);
    Frames(1);
    // The cell the pointer's ray meets on the cube's front face.
    eng::RaycastHit hit;
    ASSERT_TRUE(eng::Physics::Raycast(eng::Camera::main()->ScreenPointToRay(middle), hit, 100.0f));
    // The expected cell is worked out from the same pointer ray, so the case does not depend on
    // screen size or on the camera's field of view.
    const int cell = g.GetGridIndexOfLocalPosition(fire.ConvertWorldToLocalPosition(hit.point));

    input->MouseButtonDown(0);  // without Control: nothing
    Frames(1);
    input->MouseButtonUp(0);
    Frames(1);
    EXPECT_EQ(Burning(g), 0);
    tester.SetIsEnabled(true);
    input->KeyDown(eng::KeyCode::LeftControl);
    input->MouseButtonDown(0);
    Frames(1);
    EXPECT_EQ(HitPointAt(g, cell), -25.0f) << "lit";
    // Released for a frame, so that the next MouseButtonDown is a new press and not the old one
    // held.
    input->MouseButtonUp(0);
    Frames(1);
    input->MouseButtonDown(0);
    input->MouseButtonDown(1);
    Frames(1);
    // The cell is lit to -25 first and the cooling then adds 50, which gives 25: above zero, so it
    // no longer burns.
    EXPECT_EQ(HitPointAt(g, cell), 25.0f) << "lit, then cooled by 50 at the centre, in one frame";
    // Control and both buttons are still down at this point; taking the driver out keeps them from
    // reaching the cases that follow.
    eng::Input::RemoveDriver(input.get());
}

TEST_F(FireTools, TheDamageTesterLogsTheDamageAtItsPlace) {
    eng::ScopedLogCapture log;
    auto& probe = eng::SceneObject::Create("Probe")->AddComponent<tev::TevFireDamageTester>();
    // With no fire in the scene the tester must wait quietly: no target, and no line in the log
    // for the frames it spends looking.
    Frames(3);
    EXPECT_EQ(probe.FireCreator(), nullptr);
    EXPECT_EQ(log->Count(eng::LogLevel::Info), 0u);
    TevFireCreator& fire = QuietFire();
    EXPECT_EQ(probe.FireCreator(), &fire) << "found once there is one";
    ASSERT_NE(fire.Grid(), nullptr);
    TevGridInfo& g = *fire.Grid();
    const int cell = SomeFlammable(g);
    g.SetHitPointAt(cell, -10.0f);
    // One unit to the side of the burning cell, so the figure of 8 is what a cell at -10 deals at
    // that distance, not at its centre.
    probe.transform().SetPosition(WorldOf(fire, cell) + Vector3(1, 0, 0));
    // Drops the lines logged since the fire appeared, so that the next frame alone is judged.
    log->Clear();
    Frames(1);
    EXPECT_TRUE(log->Contains(eng::LogLevel::Info, "Damage: 8"));
    // At 50 the cell does not burn. No damage means no line at all, not a line with zero.
    g.SetHitPointAt(cell, 50.0f);
    log->Clear();
    Frames(1);
    EXPECT_FALSE(log->Contains(eng::LogLevel::Info, "Damage:"));
}

TEST_F(FireTools, TheGridDrawerDrawsTheFirstModeSwitchedOn) {
    TevFireCreator& fire = QuietFire();
    ASSERT_NE(fire.Grid(), nullptr);
    TevGridInfo& g = *fire.Grid();
    auto& drawer = fire.sceneObject().AddComponent<tev::TevGridInfoGizmosDrawer>();
    // Nothing is selected in a test run, so drawing must not depend on selection.
    drawer.SetIsDrawGizmosWhenSelected(false);
    const auto count = [](const std::vector<eng::DebugShape>& shapes, eng::DebugShape::Kind kind, const eng::Color& c) {
        return std::count_if(shapes.begin(), shapes.end(),
                             [&](const eng::DebugShape& s) { return s.kind == kind && s.color == c; });
    };
    const eng::Color red(1, 0, 0, 1), white(1, 1, 1, 1), green(0, 1, 0, 1);
    EXPECT_TRUE(eng::DebugDraw::RunPass().empty()) << "no mode switched on";

    // Borders and flammables: both on, borders win.
    drawer.isDrawBorders = true;
    drawer.isDrawFlammables = true;
    {
        const auto& shapes = eng::DebugDraw::RunPass();
        const long n = static_cast<long>(g.CellCount());
        const long lx = g.XLength(), ly = g.YLength(), lz = g.ZLength();
        // Each of the twelve edges has its length in cells, but a corner belongs to three edges
        // and is counted twice too often: 8 corners x 2 = 16. A 3 x 4 x 5 box gives 48 - 16 = 32.
        // This holds when each side has at least two cells.
        const long edges = 4 * (lx + ly + lz) - 16;  // cells on the box's twelve edges
        EXPECT_EQ(count(shapes, eng::DebugShape::Kind::Cube, red), edges);
        // Together with the red count this adds up to CellCount(), so no cell is left out or drawn
        // twice.
        EXPECT_EQ(count(shapes, eng::DebugShape::Kind::WireCube, white), n - edges);
        // The red cells come after every white one.
        auto lastWhite =
            std::find_if(shapes.rbegin(), shapes.rend(), [&](const eng::DebugShape& s) { return s.color == white; });
        auto firstRed =
            std::find_if(shapes.begin(), shapes.end(), [&](const eng::DebugShape& s) { return s.color == red; });
        // The base of a reverse iterator points one past its element. With the last white at index
        // 9 and the first red at 10 this compares 10 < 11; a red before the last white would fail
        // it.
        EXPECT_LT(std::distance(shapes.begin(), lastWhite.base()), std::distance(shapes.begin(), firstRed) + 1);
        EXPECT_EQ(shapes.front().size, g.CellSize());
        // Cell 0, a corner, drawn red at its cached position plus the drawer's.
        const Vector3 corner = g.GetCachedPositionAt(0) + fire.transform().position();
        EXPECT_TRUE(std::any_of(shapes.begin(), shapes.end(), [&](const eng::DebugShape& s) {
            return s.kind == eng::DebugShape::Kind::Cube && s.color == red && s.a == corner;
        }));
    }
    // Flammables was on all the time and gets its turn once borders is off.
    drawer.isDrawBorders = false;
    {
        const auto& shapes = eng::DebugDraw::RunPass();
        EXPECT_EQ(count(shapes, eng::DebugShape::Kind::Cube, red), static_cast<long>(g.FlammableIndexes().size()));
    }

    // The spread map: -15 halfway from yellow to red, -45 red, 0 not burning.
    drawer.isDrawFlammables = false;
    // The other two modes are off by now, so they cannot win over the spread map.
    drawer.isDrawSpreadMap = true;
    const std::vector<int>& f = g.FlammableIndexes();
    // The three cells picked below must differ: with 40 entries they are at 5, 35 and 20.
    ASSERT_GE(f.size(), 40u);
    const int a = f[5], b = f[f.size() - 5], c = f[f.size() / 2];
    g.SetHitPointAt(a, -15.0f);
    g.SetHitPointAt(b, -45.0f);
    g.SetHitPointAt(c, 0.0f);
    {
        const auto& shapes = eng::DebugDraw::RunPass();
        // Finds the filled cube drawn at a cell's place. When there is none it returns transparent
        // black, which matches none of the expected colours.
        const auto colourAt = [&](int cell) {
            const Vector3 p = g.GetCachedPositionAt(cell) + fire.transform().position();
            for (const auto& s : shapes)
                if (s.kind == eng::DebugShape::Kind::Cube && s.a == p) return s.color;
            return eng::Color(0, 0, 0, 0);
        };
        const eng::Color half = colourAt(a);
        EXPECT_FLOAT_EQ(half.r, 1.0f);
        // The colour runs from yellow (1, 235/255, 4/255) at 0 to red at -30, so -15 has half of
        // yellow's green and blue. The cell at -45 is past the end and stays plain red.
        EXPECT_FLOAT_EQ(half.g, (235.0f / 255.0f) / 2);
        EXPECT_FLOAT_EQ(half.b, (4.0f / 255.0f) / 2);
        EXPECT_EQ(colourAt(b), red);
        EXPECT_EQ(count(shapes, eng::DebugShape::Kind::WireCube, green), 0);
        const long filled = std::count_if(shapes.begin(), shapes.end(), [](const eng::DebugShape& s) {
            return s.kind == eng::DebugShape::Kind::Cube;
        });
        // A cell has 3 x 3 x 3 - 1 = 26 neighbours, so two burning cells allow 54 cubes at most.
        // It is an upper bound, as neighbours may be shared or lie outside the grid.
        EXPECT_LE(filled, 2 + 2 * 26) << "two burning cells and at most their neighbours";
    }
    drawer.isDrawAllSpreadMap = true;
    {
        const auto& shapes = eng::DebugDraw::RunPass();
        EXPECT_GT(count(shapes, eng::DebugShape::Kind::WireCube, green), 0) << "the other flammable cells";
    }
}

}  // namespace
}  // namespace fire_test
