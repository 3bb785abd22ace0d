// The wedge sensor: range, angle, occlusion, the mended scan rate and line of
// sight, one report per object, the filter and the wedge mesh.
#include <array>
#include <cmath>
#include <vector>

#include "components/wedge_sensor.h"
#include "engine/core/debug_draw.h"
#include "engine/media/media.h"
#include "engine/physics/physics.h"
#include "kit1_fixture.h"
#include "tests/support/alloc_counter.h"

namespace kit1_test {
using alloc_test::CountAllocations;
namespace {

using tev::WedgeSensor;

// Tests what the wedge sensor finds, when it scans, what it reports and the mesh it builds. Most
// tests place a sensor, targets and walls on separate layers, then trigger a scan through Frames
// or ScanForTest and read Objects, count or the detection event. Line of sight and scan timing are
// also queried directly, without a scan. The last test repeats the main checks on a scene loaded
// from a file and inspects the debug shapes.
constexpr int kTargets = 8;
// Layer numbers are bit positions in a LayerMask. Walls need a different one from targets, or the
// sensor would scan them as objects.
constexpr int kWalls = 10;

class WedgeSensorTest : public Kit1Test {
protected:
    // Both masks start at zero, so a sensor finds nothing until they are set. The unrotated sensor
    // looks along +z.
    WedgeSensor& MakeSensor(const Vector3& at = {}) {
        WedgeSensor& s = Make("Sensor", at)->AddComponent<WedgeSensor>();
        s.scanLayers = LayerMask(1u << kTargets);
        s.occlusionLayers = LayerMask(1u << kWalls);
        return s;
    }
    SceneObject* Target(const Vector3& at, int layer = kTargets) {
        SceneObject* o = Make("Target", at);
        o->SetLayer(layer);
        o->AddComponent<SphereCollider>().radius = 0.25f;
        return o;
    }
    SceneObject* Wall(const Vector3& at, const Vector3& size) {
        SceneObject* o = Make("Wall", at);
        o->SetLayer(kWalls);
        o->AddComponent<BoxCollider>().size = size;
        return o;
    }
    // Measured from +z towards +x, so 0 is straight ahead and negative angles lie to the left.
    // AtDegrees(29, 8) is about (3.88, 0, 7.00).
    static Vector3 AtDegrees(float degrees, float distance) {
        const float r = degrees * Mathf::Deg2Rad;
        return {std::sin(r) * distance, 0, std::cos(r) * distance};
    }
};

TEST_F(WedgeSensorTest, DefaultsFindNothingOnNoLayer) {
    // Made without MakeSensor, which would overwrite the masks under test.
    WedgeSensor& sensor = Make("Sensor")->AddComponent<WedgeSensor>();
    EXPECT_EQ(sensor.scanLayers.value, 0u);
    EXPECT_EQ(sensor.occlusionLayers.value, 0u);
    EXPECT_FLOAT_EQ(sensor.scanFrequency, 30.0f);
    EXPECT_FLOAT_EQ(sensor.Distance(), 10.0f);
    EXPECT_FLOAT_EQ(sensor.angle, 30.0f);
    EXPECT_FLOAT_EQ(sensor.height, 1.0f);
    // Within range and straight ahead, so only the empty scan mask keeps this target out.
    Target({0, 0, 3});
    Frames(2);
    EXPECT_EQ(sensor.count(), 0);
    EXPECT_TRUE(sensor.Objects().empty());
}

TEST_F(WedgeSensorTest, InSightByRangeAndAngle) {
    WedgeSensor& sensor = MakeSensor();
    // The angle of 30 counts to each side of the forward direction, and the range of 10 is
    // inclusive. A target straight above at y = 4 is in sight although the height is 1, so the
    // height is no vertical limit in this check.
    struct Case {
        const char* name;
        Vector3 at;
        bool inSight;
    };
    const Case cases[] = {
        {"exactly at the range", {0, 0, 10}, true},
        {"just beyond the range", {0, 0, 10.01f}, false},
        {"29 degrees off", AtDegrees(29, 8), true},
        {"31 degrees off", AtDegrees(31, 8), false},
        {"29 degrees to the left", AtDegrees(-29, 8), true},
        {"straight above", {0, 4, 0}, true},
        {"behind", {0, 0, -3}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* t = Target(c.at);
        EXPECT_EQ(sensor.IsInSightForTest(*t), c.inSight);
        Object::Destroy(t);
        // A frame passes after Destroy so that the old target is gone before the next case.
        Frames(1);
    }
}

TEST_F(WedgeSensorTest, TheLineOfSightRunsHalfTheHeightAboveBothEnds) {
    // Sensor at y = 2, height 1: the line runs from y 2.5 to the target's y + 0.5.
    WedgeSensor& sensor = MakeSensor({0, 2, 0});
    SceneObject* target = Target({0, 0, 6});
    // Across the level line y = 2.5 near the target: the line of sight passes below it.
    SceneObject* high = Wall({0, 2.5f, 5.5f}, {1, 0.4f, 0.4f});
    // The line falls from y = 2.5 to 0.5 over 6 units. At z = 5.5 it is at 2.5 - 2 * 5.5 / 6 =
    // 0.67, well under this wall, which spans 2.3 to 2.7.
    EXPECT_TRUE(sensor.IsInSightForTest(*target));
    Object::Destroy(high);
    Frames(1);
    // On the sloping line (y = 0.83 at z = 5): blocked.
    Wall({0, 0.83f, 5}, {1, 0.3f, 0.3f});
    // This wall spans y from 0.68 to 0.98, and the line crosses z = 5 at 0.83.
    EXPECT_FALSE(sensor.IsInSightForTest(*target));
}

TEST_F(WedgeSensorTest, TheScanRateFollowsTheRemainderRuleAndFallsBackWhereItNeverRecurs) {
    // A frame scans when its number is a whole multiple of the interval, which counts frames and
    // not seconds. With 2.5 the first whole multiple is 5, then 10 and 15; with 1.5 it is every
    // third frame.
    struct Case {
        float frequency;
        float interval;                  // 1 / frequency as the sensor holds it
        std::vector<int> scannedFrames;  // of frames 1..15
    };
    const Case cases[] = {
        {0.4f, 2.5f, {5, 10, 15}},
        {2.0f / 3.0f, 1.5f, {3, 6, 9, 12, 15}},
        {1.0f, 1.0f, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {0.5f, 2.0f, {2, 4, 6, 8, 10, 12, 14}},
        {0.25f, 4.0f, {4, 8, 12}},
        // 1/30 as a float recurs only every 8947849 frames: every max(1, round(1/30)) = 1 frame.
        {30.0f, 1.0f / 30.0f, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frequency);
        WedgeSensor& sensor = MakeSensor();
        sensor.scanFrequency = c.frequency;
        // The interval is derived from the frequency, so it is refreshed here after the field was
        // set directly.
        sensor.OnEditorValidate();
        ASSERT_EQ(sensor.scanInterval(), c.interval);
        // Zero is a multiple of any interval, so frame 0 scans in all cases.
        EXPECT_TRUE(sensor.ScansInFrame(0));
        std::vector<int> scanned;
        for (long long f = 1; f <= 15; ++f) {
            if (sensor.ScansInFrame(f)) scanned.push_back(static_cast<int>(f));
        }
        EXPECT_EQ(scanned, c.scannedFrames);
        Object::Destroy(&sensor.sceneObject());
        Frames(1);
    }
}

TEST_F(WedgeSensorTest, AScanWithListenersAllocatesNothing) {
    WedgeSensor& sensor = MakeSensor();
    // The targets stand at x = -1, 0 and 1. The outer ones are about 14 degrees off, inside the
    // wedge.
    for (int i = 0; i < 3; ++i) Target({static_cast<float>(i) - 1.0f, 0, 4});
    int detections = 0;
    SceneObject* last = nullptr;
    sensor.OnObjectDetected.Add([&](SceneObject& o) {
        ++detections;
        last = &o;
    });
    sensor.OnObjectDetected.Add([&](SceneObject&) { ++detections; });
    // This first scan runs outside the measurement, so storage that grows once is not counted.
    // What must stay free of allocations is the repeated scan.
    sensor.ScanForTest();
    // Three targets times two listeners.
    ASSERT_EQ(detections, 6);
    ASSERT_NE(last, nullptr);
    const long allocations = CountAllocations([&] {
        for (int i = 0; i < 10; ++i) sensor.ScanForTest();
    });
    EXPECT_EQ(allocations, 0);
    // The 6 from the first scan plus 10 scans of 6.
    EXPECT_EQ(detections, 66);
}

TEST_F(WedgeSensorTest, TheDefaultSensorScansEveryFrame) {
    WedgeSensor& sensor = MakeSensor();
    Target({0, 0, 4});
    int detections = 0;
    sensor.OnObjectDetected.Add([&](SceneObject&) { ++detections; });
    Frames(10);
    // One target and one listener, so the detections equal the scans: one per frame at the default
    // frequency of 30.
    EXPECT_EQ(detections, 10);
}

TEST_F(WedgeSensorTest, AnObjectWithSeveralCollidersIsReportedOncePerScan) {
    WedgeSensor& sensor = MakeSensor();
    SceneObject* twin = Target({0, 0, 4});
    twin->AddComponent<BoxCollider>().size = {0.2f, 0.2f, 0.2f};
    std::vector<SceneObject*> detected;
    sensor.OnObjectDetected.Add([&](SceneObject& o) {
        // Raised after the object joined the list.
        ASSERT_FALSE(sensor.Objects().empty());
        EXPECT_EQ(sensor.Objects().back().get(), &o);
        detected.push_back(&o);
    });
    Frames(1);
    // count() gives the colliders found, while Objects() holds each object once. Two colliders on
    // one object give 2 and 1.
    EXPECT_EQ(sensor.count(), 2);
    ASSERT_EQ(sensor.Objects().size(), 1u);
    EXPECT_EQ(detected, std::vector<SceneObject*>{twin});
}

TEST_F(WedgeSensorTest, FilterCopiesTheObjectsOfOneLayerUntilTheBufferIsFull) {
    WedgeSensor& sensor = MakeSensor();
    // Layer 4 is the one that Filter looks up below by the name "Water".
    sensor.scanLayers = LayerMask((1u << kTargets) | (1u << 4));
    std::vector<SceneObject*> water;
    // Spaced 0.6 apart from x = -1.2 to 1.2, the spheres of radius 0.25 do not overlap, and the
    // outermost are about 13 degrees off, so all five are in sight.
    for (int i = 0; i < 5; ++i) water.push_back(Target({static_cast<float>(i) * 0.6f - 1.2f, 0, 5}, 4));
    Target({0, 0, 7});  // layer 8
    Frames(1);
    ASSERT_EQ(sensor.Objects().size(), 6u);

    std::array<SceneObject*, 2> two{};
    // Five objects match, but the copy stops when the buffer is full. The result is the number
    // written, in the order of Objects().
    EXPECT_EQ(sensor.Filter(two, "Water"), 2);
    EXPECT_EQ(two[0], sensor.Objects()[0].get());
    EXPECT_EQ(two[1], sensor.Objects()[1].get());
    std::array<SceneObject*, 8> eight{};
    EXPECT_EQ(sensor.Filter(eight, "Water"), 5);
    // An unknown layer name matches nothing and is not an error, just as an empty buffer yields 0.
    EXPECT_EQ(sensor.Filter(eight, "No Such Layer"), 0);
    EXPECT_EQ(sensor.Filter(std::span<SceneObject*>(), "Water"), 0);
}

TEST_F(WedgeSensorTest, TheWedgeMeshIsBuiltShownAndRebuilt) {
    SceneObject* object = Make("Sensor");
    // The filter is on the object before the sensor is added, and the sensor's mesh is in it
    // without a frame having run.
    auto& filter = object->AddComponent<MeshFilter>();
    WedgeSensor& sensor = object->AddComponent<WedgeSensor>();
    Mesh* mesh = sensor.mesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(filter.sharedMesh(), mesh);
    ASSERT_EQ(mesh->vertexCount(), 132);
    ASSERT_EQ(mesh->triangles().size(), 132u);
    // Triangles share no vertices, so the indices simply count up: 12 vertices come first, then 12
    // for each of ten segments, 132 in all.
    for (int i = 0; i < 132; ++i) EXPECT_EQ(mesh->triangles()[static_cast<std::size_t>(i)], i);
    // The left edge at -30 degrees and distance 10: x = -10 * sin 30 = -5, z = 10 * cos 30 = 8.66.
    // Vertex 2 is the same corner raised by the height of 1.
    EXPECT_TRUE(Near(mesh->vertices()[1], {-5, 0, 8.660254f}));
    EXPECT_TRUE(Near(mesh->vertices()[2], {-5, 1, 8.660254f}));
    EXPECT_TRUE(Near(mesh->vertices()[0], {0, 0, 0}));
    // The last segment ends at the right edge.
    EXPECT_TRUE(Near(mesh->vertices()[12 + 9 * 12 + 1], {5, 0, 8.660254f}));
    EXPECT_EQ(mesh->normals().size(), 132u);

    sensor.distance = 5;
    sensor.OnEditorValidate();
    // Validation builds a new mesh and does not alter the old one. At half the distance the corner
    // halves too, while the filter goes on showing the earlier shape.
    EXPECT_NE(sensor.mesh(), mesh);
    EXPECT_TRUE(Near(sensor.mesh()->vertices()[1], {-2.5f, 0, 4.330127f}));
    ASSERT_NE(filter.sharedMesh(), nullptr);  // the filter keeps the mesh it shows
    EXPECT_TRUE(Near(filter.sharedMesh()->vertices()[1], {-5, 0, 8.660254f}));
}

// ---------------------------------------------------------------------------

TEST_F(WedgeSensorTest, TheFixtureSensorSeesTheOpenTargetsAndNotTheHiddenOnes) {
    ASSERT_TRUE(LoadScene("Kit1Sensor.json")) << Dump();
    auto* sensor = SceneObject::Find("Sensor")->GetComponent<WedgeSensor>();
    int detections = 0;
    sensor->OnObjectDetected.Add([&](SceneObject&) { ++detections; });
    Frames(1);
    std::vector<std::string> seen;
    for (const auto& o : sensor->Objects()) seen.push_back(o->name());
    // The comparison covers the order as well as the names.
    EXPECT_EQ(seen, (std::vector<std::string>{"Open", "Twin", "Swimmer"}));
    EXPECT_EQ(detections, 3);
    EXPECT_EQ(SceneObject::Find("Sensor")->GetComponent<MeshFilter>()->sharedMesh(), sensor->mesh());

    std::array<SceneObject*, 4> water{};
    ASSERT_EQ(sensor->Filter(water, "Water"), 1);
    EXPECT_EQ(water[0]->name(), "Swimmer");

    Frames(4);  // the default rate: a scan every frame
    // Three objects in each of 1 + 4 scans.
    EXPECT_EQ(detections, 15);

    // Without the wall the hidden target is seen from the next scan.
    Object::Destroy(SceneObject::Find("Wall"));
    // Two frames, so that a scan runs after the wall is gone.
    Frames(2);
    EXPECT_EQ(sensor->Objects().size(), 4u);

    // The shapes come in a fixed order, with the range sphere first and the wedge mesh last, which
    // is why the front and back are checked by position.
    const auto& shapes = eng::DebugDraw::RunPass();
    ASSERT_FALSE(shapes.empty());
    EXPECT_EQ(shapes.front().kind, eng::DebugShape::Kind::WireSphere);
    EXPECT_FLOAT_EQ(shapes.front().radius, 10.0f);
    EXPECT_EQ(shapes.back().kind, eng::DebugShape::Kind::Mesh);
    EXPECT_EQ(shapes.back().color, Color::Red());
    EXPECT_FALSE(shapes.back().triangles.empty());
    // The wire sphere, one sphere per collider found, one green sphere per object, the mesh.
    EXPECT_EQ(shapes.size(), 1u + static_cast<std::size_t>(sensor->count()) + 4u + 1u);
}

}  // namespace
}  // namespace kit1_test
