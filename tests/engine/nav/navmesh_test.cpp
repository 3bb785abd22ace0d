// Navigation mesh building and queries on tiny scenes made in code.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/core.h"
#include "engine/nav/nav.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/physics.h"
#include "nav_fixture.h"

namespace eng {
namespace {

using navtest::NavScene;

// A 20 x 20 m floor with a wall (1 x 2 x 8 m, along z) in its middle.
class WallScene : public NavScene {
protected:
    void SetUp() override {
        SceneObject* ground = Ground(10.0f);
        // The wall is a child of the floor with a source of its own.
        Obstacle("Wall", {0.0f, 1.0f, 0.0f}, {1.0f, 2.0f, 8.0f}, &ground->transform());
    }
};

// Whether the straight segment a-b passes over the wall's footprint.
bool CrossesWall(const Vector3& a, const Vector3& b) {
    const int steps = 200;
    for (int i = 0; i <= steps; ++i) {
        const Vector3 p = Vector3::Lerp(a, b, static_cast<float>(i) / steps);
        if (std::fabs(p.x) < 0.5f && std::fabs(p.z) < 4.0f) return true;
    }
    return false;
}

TEST_F(WallScene, PathBendsAroundTheObstacle) {
    const Vector3 from{-5.0f, 0.0f, 1.0f}, to{5.0f, 0.0f, -1.0f};
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath(from, to, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Complete);
    ASSERT_GE(path.corners.size(), 3u);
    EXPECT_LT(Vector3::Distance(path.corners.front(), from), 0.05f);
    EXPECT_LT(Vector3::Distance(path.corners.back(), to), 0.05f);

    bool passesAnEnd = false;
    for (std::size_t i = 0; i + 1 < path.corners.size(); ++i) {
        EXPECT_FALSE(CrossesWall(path.corners[i], path.corners[i + 1])) << "segment " << i;
        // Around an end of the wall, kept off it by at least the agent radius.
        if (std::fabs(path.corners[i + 1].z) > 4.0f + 0.4f) passesAnEnd = true;
    }
    EXPECT_TRUE(passesAnEnd);
    EXPECT_GT(path.length(), Vector3::Distance(from, to) + 1.0f);
}

TEST_F(NavScene, UnreachableTargetsGivePartialOrInvalidPaths) {
    Box("West", {-5.0f, -0.5f, 0.0f}, {10.0f, 1.0f, 10.0f}, NavMeshSourceKind::Walkable);
    Box("East", {7.0f, -0.5f, 0.0f}, {6.0f, 1.0f, 10.0f}, NavMeshSourceKind::Walkable);  // 2 m gap
    Obstacle("Block", {-5.0f, 1.0f, 0.0f}, {4.0f, 2.0f, 4.0f});

    struct Case {
        const char* name;
        Vector3 from, to;
        int mask;
        bool found;
        NavMeshPathStatus status;
    };
    const Case cases[] = {
        {"across the gap", {-8, 0, 3}, {7, 0, 0}, NavMesh::AllAreas, true, NavMeshPathStatus::Partial},
        {"far off the mesh", {-8, 0, 3}, {50, 0, 50}, NavMesh::AllAreas, false, NavMeshPathStatus::Invalid},
        {"inside an obstacle", {-8, 0, 3}, {-5, 0, 0}, NavMesh::AllAreas, false, NavMeshPathStatus::Invalid},
        {"start off the mesh", {-5, 0, 30}, {-8, 0, 3}, NavMesh::AllAreas, false, NavMeshPathStatus::Invalid},
        {"no area in the mask", {-8, 0, 3}, {-2, 0, 3}, 0, false, NavMeshPathStatus::Invalid},
        {"same side", {-8, 0, 3}, {-2, 0, -3}, NavMesh::AllAreas, true, NavMeshPathStatus::Complete},
    };
    for (const Case& c : cases) {
        NavMeshPath path;
        EXPECT_EQ(NavMesh::CalculatePath(c.from, c.to, c.mask, path), c.found) << c.name;
        EXPECT_EQ(path.status, c.status) << c.name;
        EXPECT_EQ(path.corners.empty(), !c.found) << c.name;
    }

    // The partial path stops at the near edge of the west floor.
    NavMeshPath partial;
    ASSERT_TRUE(NavMesh::CalculatePath({-8, 0, 3}, {7, 0, 0}, NavMesh::AllAreas, partial));
    EXPECT_LT(partial.corners.back().x, 0.0f);
    EXPECT_GT(partial.corners.back().x, -1.0f);
}

TEST_F(WallScene, SamplePositionFindsTheNearestMeshPoint) {
    struct Case {
        const char* name;
        Vector3 point;
        float maxDistance;
        int mask;
        bool hit;
    };
    const Case cases[] = {
        {"above the floor", {2, 1, 2}, 2.0f, NavMesh::AllAreas, true},
        {"above the floor, out of reach", {2, 1, 2}, 0.5f, NavMesh::AllAreas, false},
        {"zero distance", {2, 0, 2}, 0.0f, NavMesh::AllAreas, false},
        {"negative distance", {2, 0, 2}, -1.0f, NavMesh::AllAreas, false},
        {"no area in the mask", {2, 0, 2}, 2.0f, 0, false},
        {"on the wall top", {0, 2, 0}, 5.0f, NavMesh::AllAreas, true},
    };
    for (const Case& c : cases) {
        NavMeshHit hit;
        EXPECT_EQ(NavMesh::SamplePosition(c.point, hit, c.maxDistance, c.mask), c.hit) << c.name;
        EXPECT_EQ(hit.hit, c.hit) << c.name;
        if (c.hit) {
            EXPECT_LE(hit.distance, c.maxDistance) << c.name;
            EXPECT_NEAR(hit.position.y, 0.0f, 0.05f) << c.name;
            EXPECT_EQ(hit.mask, 1 << NavMesh::WalkableArea) << c.name;
        } else {
            // A miss leaves the queried point, so callers that ignore the
            // result carry on from where they asked.
            EXPECT_EQ(hit.position, c.point) << c.name;
        }
    }

    NavMeshHit above;
    ASSERT_TRUE(NavMesh::SamplePosition({2, 1, 2}, above, 2.0f, NavMesh::AllAreas));
    EXPECT_NEAR(above.position.x, 2.0f, 1e-3f);
    EXPECT_NEAR(above.position.z, 2.0f, 1e-3f);
    EXPECT_NEAR(above.distance, 1.0f, 0.05f);

    // The wall's top is not floor: the nearest point lies beside the wall,
    // an agent radius away from it.
    NavMeshHit beside;
    ASSERT_TRUE(NavMesh::SamplePosition({0, 2, 0}, beside, 5.0f, NavMesh::AllAreas));
    EXPECT_GE(std::fabs(beside.position.x), 0.5f + 0.4f);
}

TEST_F(NavScene, MeshFollowsSourceChanges) {
    SceneObject* ground = Ground(5.0f);
    EXPECT_TRUE(NavMesh::IsBuilt());

    // Disabling the only source leaves nothing to walk on.
    ground->GetComponent<NavMeshSource>()->SetEnabled(false);
    EXPECT_FALSE(NavMesh::IsBuilt());
    ground->GetComponent<NavMeshSource>()->SetEnabled(true);
    EXPECT_TRUE(NavMesh::IsBuilt());

    // Triggers are left out: a trigger "floor" builds nothing.
    ground->GetComponent<BoxCollider>()->SetIsTrigger(true);
    EXPECT_FALSE(NavMesh::Build());
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "builds no navigation mesh"));
}

TEST_F(NavScene, SettingsComeFromTheScene) {
    Ground(10.0f);
    Obstacle("Pillar", {0.0f, 1.0f, 0.0f}, {1.0f, 2.0f, 1.0f});
    SceneObject* settings = SceneObject::Create("Navigation");
    settings->AddComponent<NavMeshSettings>().agentRadius = 1.5f;

    // The floor keeps the larger radius away from the pillar.
    NavMeshHit hit;
    ASSERT_TRUE(NavMesh::SamplePosition({0.0f, 0.0f, 0.8f}, hit, 5.0f, NavMesh::AllAreas));
    EXPECT_GE(std::fabs(hit.position.z), 0.5f + 1.4f);

    // A bad value falls back to the default with a warning naming the object.
    settings->GetComponent<NavMeshSettings>()->cellSize = 0.0f;
    EXPECT_TRUE(NavMesh::Build());
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "NavMeshSettings on \"Navigation\": cellSize"));
}

}  // namespace
}  // namespace eng
