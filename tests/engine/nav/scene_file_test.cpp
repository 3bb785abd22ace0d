// The navigation components as scene files author them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/data/scene_file.h"
#include "engine/nav/nav.h"

namespace eng {
namespace {

// Loads scenes from JSON text through the engine's scene file loader and checks the components and
// navigation mesh that come out. Load() parses the text, registers it as the only build scene and
// loads it at once, so a test can look objects up by name right after it. The captured log shows
// what the loader and the mesh building reported, which is how the tests tell a reused mesh from a
// new one.
class NavSceneFile : public ::testing::Test {
protected:
    ScopedLogCapture log;
    Engine engine;

    // Loads `document` as the scene "Nav"; false when the loader refused it.
    bool Load(const char* document) {
        const Json doc = Json::parse(document);
        engine.SetBuildScenes({"Scenes/Nav.json"});
        // The document is captured by copy, so the loader can still be called after this function
        // has returned and its local is gone.
        engine.SetSceneFileLoader([doc](const std::string&, SceneData& scene, std::string& error) {
            return LoadSceneJson(doc, "Nav.json", scene, error);
        });
        return engine.LoadSceneNow(0, LoadSceneMode::Single);
    }
};

TEST_F(NavSceneFile, ComponentsReadTheirSettings) {
    ASSERT_TRUE(Load(R"({"objects": [
        {"name": "Navigation", "components": [{"type": "NavMeshSettings", "agentRadius": 0.3,
            "agentHeight": 1.8, "agentMaxClimb": 0.3, "agentMaxSlope": 30, "cellSize": 0.1, "cellHeight": 0.05}]},
        {"name": "Walls", "components": [{"type": "NavMeshSource", "kind": "Obstacle"}]},
        {"name": "Human", "position": [1, 0, 2], "components": [{"type": "NavMeshAgent", "speed": 2.5,
            "angularSpeed": 360, "acceleration": 12, "stoppingDistance": 0.25, "radius": 0.35, "height": 1.7,
            "updatePosition": true, "updateRotation": false}]}
    ]})"));

    const auto* settings = SceneObject::Find("Navigation")->GetComponent<NavMeshSettings>();
    // An ASSERT, since the lines below dereference the pointer.
    ASSERT_NE(settings, nullptr);
    EXPECT_FLOAT_EQ(settings->agentRadius, 0.3f);
    EXPECT_FLOAT_EQ(settings->agentHeight, 1.8f);
    EXPECT_FLOAT_EQ(settings->agentMaxClimb, 0.3f);
    EXPECT_FLOAT_EQ(settings->agentMaxSlope, 30.0f);
    EXPECT_FLOAT_EQ(settings->cellSize, 0.1f);
    EXPECT_FLOAT_EQ(settings->cellHeight, 0.05f);

    // "Walls" has no collider; only the parsed kind matters here.
    EXPECT_EQ(SceneObject::Find("Walls")->GetComponent<NavMeshSource>()->kind, NavMeshSourceKind::Obstacle);

    const auto* agent = SceneObject::Find("Human")->GetComponent<NavMeshAgent>();
    ASSERT_NE(agent, nullptr);
    EXPECT_FLOAT_EQ(agent->speed, 2.5f);
    EXPECT_FLOAT_EQ(agent->angularSpeed, 360.0f);
    EXPECT_FLOAT_EQ(agent->acceleration, 12.0f);
    EXPECT_FLOAT_EQ(agent->stoppingDistance, 0.25f);
    EXPECT_FLOAT_EQ(agent->radius, 0.35f);
    EXPECT_FLOAT_EQ(agent->height, 1.7f);
    // The two switches are authored with opposite values, so a mix-up between them would fail.
    EXPECT_TRUE(agent->updatePosition);
    EXPECT_FALSE(agent->updateRotation);
}

TEST_F(NavSceneFile, AnUnknownSourceKindIsRefusedNamingTheField) {
    EXPECT_FALSE(Load(R"({"objects": [
        {"name": "Walls", "components": [{"type": "NavMeshSource", "kind": "Sideways"}]}
    ]})"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Nav.json"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "kind"));
    // A refused document leaves no object behind, even though the name itself was valid.
    EXPECT_EQ(SceneObject::Find("Walls"), nullptr);
}

// A scene loaded again with the same sources (a restart) reuses the mesh
// built the first time, says so in an info line, and plans the same paths; a
// scene whose sources differ builds its own.
TEST_F(NavSceneFile, ARestartReusesTheMeshBuiltForTheSameSources) {
    // The floor's top is at y = 0 and reaches 10 m each way; the wall covers z from -6 to 6, so a
    // path from x = -5 to x = 5 must go round one of its ends.
    const char* level = R"({"objects": [
        {"name": "Ground", "position": [0, -0.5, 0], "components": [
            {"type": "BoxCollider", "size": [20, 1, 20]}, {"type": "NavMeshSource", "kind": "Walkable"}]},
        {"name": "Wall", "position": [0, 1, 0], "components": [
            {"type": "BoxCollider", "size": [1, 2, 12]}, {"type": "NavMeshSource", "kind": "Obstacle"}]}]})";
    // Only the wall's x differs: it now covers 1.5 to 2.5 and still stands between the two path
    // ends.
    const char* moved = R"({"objects": [
        {"name": "Ground", "position": [0, -0.5, 0], "components": [
            {"type": "BoxCollider", "size": [20, 1, 20]}, {"type": "NavMeshSource", "kind": "Walkable"}]},
        {"name": "Wall", "position": [2, 1, 0], "components": [
            {"type": "BoxCollider", "size": [1, 2, 12]}, {"type": "NavMeshSource", "kind": "Obstacle"}]}]})";
    const char* reuse = "reuses the navigation mesh";
    auto path = [] {
        NavMeshPath p;
        EXPECT_TRUE(NavMesh::CalculatePath({-5, 0, 0}, {5, 0, 0}, NavMesh::AllAreas, p));
        return p.corners;
    };
    // Compares exactly, without a tolerance, because a reused mesh should give identical corners.
    // The size check comes first and keeps b[i] in range.
    auto same = [](const std::vector<Vector3>& a, const std::vector<Vector3>& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z) return false;
        return true;
    };
    ASSERT_TRUE(Load(level));
    const auto first = path();
    EXPECT_FALSE(log->Contains(LogLevel::Info, reuse));
    ASSERT_TRUE(Load(level));
    EXPECT_TRUE(log->Contains(LogLevel::Info, "scene \"Nav\" " + std::string(reuse)));
    EXPECT_TRUE(same(path(), first));

    // Without this, the line logged by the second load would make the check for no reuse fail.
    log->Clear();
    ASSERT_TRUE(Load(moved));
    const auto other = path();
    EXPECT_FALSE(log->Contains(LogLevel::Info, reuse));
    EXPECT_FALSE(same(other, first));
    // The first scene is reused even after another one was built in between, so remembering just
    // the latest mesh would not be enough.
    ASSERT_TRUE(Load(level));
    EXPECT_TRUE(log->Contains(LogLevel::Info, reuse));
    EXPECT_TRUE(same(path(), first));
}

}  // namespace
}  // namespace eng
