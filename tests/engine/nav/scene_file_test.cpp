// The navigation components as scene files author them.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/core.h"
#include "engine/data/scene_file.h"
#include "engine/nav/nav.h"

namespace eng {
namespace {

class NavSceneFile : public ::testing::Test {
protected:
    ScopedLogCapture log;
    Engine engine;

    // Loads `document` as the scene "Nav"; false when the loader refused it.
    bool Load(const char* document) {
        const Json doc = Json::parse(document);
        engine.SetBuildScenes({"Scenes/Nav.json"});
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
    ASSERT_NE(settings, nullptr);
    EXPECT_FLOAT_EQ(settings->agentRadius, 0.3f);
    EXPECT_FLOAT_EQ(settings->agentHeight, 1.8f);
    EXPECT_FLOAT_EQ(settings->agentMaxClimb, 0.3f);
    EXPECT_FLOAT_EQ(settings->agentMaxSlope, 30.0f);
    EXPECT_FLOAT_EQ(settings->cellSize, 0.1f);
    EXPECT_FLOAT_EQ(settings->cellHeight, 0.05f);

    EXPECT_EQ(SceneObject::Find("Walls")->GetComponent<NavMeshSource>()->kind, NavMeshSourceKind::Obstacle);

    const auto* agent = SceneObject::Find("Human")->GetComponent<NavMeshAgent>();
    ASSERT_NE(agent, nullptr);
    EXPECT_FLOAT_EQ(agent->speed, 2.5f);
    EXPECT_FLOAT_EQ(agent->angularSpeed, 360.0f);
    EXPECT_FLOAT_EQ(agent->acceleration, 12.0f);
    EXPECT_FLOAT_EQ(agent->stoppingDistance, 0.25f);
    EXPECT_FLOAT_EQ(agent->radius, 0.35f);
    EXPECT_FLOAT_EQ(agent->height, 1.7f);
    EXPECT_TRUE(agent->updatePosition);
    EXPECT_FALSE(agent->updateRotation);
}

TEST_F(NavSceneFile, AnUnknownSourceKindIsRefusedNamingTheField) {
    EXPECT_FALSE(Load(R"({"objects": [
        {"name": "Walls", "components": [{"type": "NavMeshSource", "kind": "Sideways"}]}
    ]})"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Nav.json"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "kind"));
    EXPECT_EQ(SceneObject::Find("Walls"), nullptr);
}

}  // namespace
}  // namespace eng
