// What every shipped level must hold to be playable, checked on the levels as
// the game loads them: the pieces the game's components look for, a start
// that does not give the level away, something to see for everything the
// player meets, and a difficulty that grows from the tutorial to Level4.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "e2e_fixture.h"
#include "engine/core/engine.h"
#include "engine/media/renderer.h"
#include "engine/nav/navmesh_agent.h"
#include "engine/physics/physics.h"
#include "gameplay/humans.h"
#include "gameplay/rope_snake.h"
#include "gameplay/shared_pieces.h"
#include "gameplay/ui_manager.h"
#include "levelflow/end_views.h"
#include "levelflow/views.h"
#include "tools/snakehunt-sim/lib/session.h"

namespace {

struct LevelCase {
    int index;
    const char* scene;
    int humans;
};

const LevelCase kLevels[] = {
    {0, "TutorialLevel0", 3}, {1, "Level1", 5}, {2, "Level2", 6}, {3, "Level3", 8}, {4, "Level4", 10},
};

// What a loaded level offers to the checks below.
struct LevelFacts {
    std::string scene;
    int humans = 0;
    int poison = 0;
    float humanSpeed = 0;
    float humanSight = 0;
    std::map<std::string, std::set<std::string>> colours;  // category -> material colours drawn
};

std::string Hex(const eng::Color& c) { return eng::ColorUtility::ToHtmlStringRGBA(c); }

// The colours of the mesh renderers on `object` and below (active ones).
void CollectColours(const eng::SceneObject& object, std::set<std::string>& out) {
    for (const auto* renderer : object.GetComponentsInChildren<eng::MeshRenderer>()) {
        if (!renderer->enabled() || !renderer->mesh()) continue;
        for (const auto& material : renderer->sharedMaterials())
            if (material) out.insert(Hex(material->color()));
    }
}

// Index of a component in hook order.
std::size_t HookIndex(const eng::Component* component) {
    const auto all = eng::Engine::Current().CollectComponents(true);
    return static_cast<std::size_t>(std::find(all.begin(), all.end(), component) - all.begin());
}

class LevelsTest : public e2e::E2eTest {
protected:
    // Loads the level through the boot scene and checks what holds for every
    // level, returning the facts compared across levels.
    LevelFacts Check(const LevelCase& level) {
        LevelFacts facts;
        facts.scene = level.scene;
        e2e::TempDir dir;
        e2e::WriteLevelRecord(dir.path(), level.index, level.index);
        sim::SessionConfig config;
        config.assetsDir = assets;
        config.dataDir = dir.str();
        config.goal = sim::Goal::None;
        sim::Session session(config);
        std::string error;
        EXPECT_TRUE(session.Boot(error)) << error;
        // Loaded, and one frame further so every component has had OnReady.
        EXPECT_TRUE(session.StepUntil([&] { return session.watch().loads() >= 1; }, 2.0));
        session.Step();
        session.Step();
        EXPECT_EQ(session.watch().scene(), level.scene);

        // The pieces the components find by type: one of each.
        const auto huds = eng::Object::FindObjectsOfType<game::UIManager>();
        const auto heads = eng::Object::FindObjectsOfType<game::Snake_Head>();
        const auto snakes = eng::Object::FindObjectsOfType<game::PlayerRopeBodyController>();
        EXPECT_EQ(huds.size(), 1u);
        EXPECT_EQ(heads.size(), 1u);
        EXPECT_EQ(snakes.size(), 1u);
        EXPECT_EQ(eng::Object::FindObjectsOfType<game::ExdentTail>().size(), 1u);
        if (huds.size() != 1 || heads.size() != 1 || snakes.size() != 1) return facts;
        const game::UIManager& hud = *huds[0];
        const game::Snake_Head& head = *heads[0];
        EXPECT_EQ(hud.humanCount, level.humans);
        EXPECT_EQ(snakes[0]->playerJoystick.get(), hud.joyStick.get()) << "the snake steers with the HUD's joystick";
        EXPECT_TRUE(hud.restartButton && hud.ingamePanel && hud.levelIndextxt && hud.txtEatCount);
        EXPECT_TRUE(head.CompareTag("Player"));
        const auto* headBody = head.GetComponent<eng::Rigidbody>();
        EXPECT_TRUE(headBody && headBody->isKinematic()) << "the head's contacts need a kinematic body";

        // UIManager and the fade view subscribe before any start view can start the level.
        const auto fades = eng::Object::FindObjectsOfType<tuk::TukFadeOnLevelEvents>(true);
        const auto starts = eng::Object::FindObjectsOfType<tuk::TukStartLevelView>(true);
        EXPECT_EQ(fades.size(), 1u);
        EXPECT_EQ(starts.size(), 1u);
        if (fades.size() == 1 && starts.size() == 1) {
            EXPECT_LT(HookIndex(&hud), HookIndex(fades[0]));
            EXPECT_LT(HookIndex(fades[0]), HookIndex(starts[0]));
        }

        // Exits: at least three (the last one found is never drawn), each
        // with its zone off the humans' wall layers.
        const auto exits = eng::Object::FindObjectsOfType<game::Snake_EscapePoints>();
        EXPECT_GE(exits.size(), 3u);
        const auto humans = eng::Object::FindObjectsOfType<game::Human_AI>();
        EXPECT_EQ(static_cast<int>(humans.size()), level.humans);
        const eng::LayerMask walls = humans.empty() ? eng::LayerMask() : humans[0]->walHitLayer;
        for (const auto* exit : exits) {
            const auto* zone = exit->GetComponent<eng::Collider>();
            EXPECT_TRUE(zone && zone->isTrigger()) << exit->objectName() << " has no escape zone";
            EXPECT_TRUE(exit->GetComponent<game::EscapeChecker>()) << exit->objectName();
            EXPECT_FALSE(walls.Contains(exit->sceneObject().layer())) << exit->objectName();
        }

        // Every human starts calm: on the floor, out of the head's sight, away
        // from walls (else it would run for an exit at once) and outside the exits.
        const eng::Vector3 headPos = head.transform().position();
        for (const auto* human : humans) {
            const std::string name = human->objectName();
            const eng::Vector3 p = human->transform().position();
            EXPECT_TRUE(human->GetComponent<eng::NavMeshAgent>()->isOnNavMesh()) << name;
            EXPECT_GT(eng::Vector3::Distance(p, headPos), human->lineOfSight + 1.0f) << name;
            EXPECT_TRUE(eng::Physics::OverlapSphere(p, human->wallLineOfSight + 0.2f, human->walHitLayer).empty())
                << name << " starts next to a wall";
            for (const auto* exit : exits)
                EXPECT_GT(eng::Vector3::Distance(p, exit->transform().position()), 3.0f) << name << " starts by an exit";
            EXPECT_FALSE(human->inCollision || human->hasbeenWalled) << name;
            facts.humanSpeed = std::max(facts.humanSpeed, human->GetComponent<eng::NavMeshAgent>()->speed);
            facts.humanSight = std::max(facts.humanSight, human->lineOfSight);
            CollectColours(human->sceneObject(), facts.colours["human"]);
        }
        facts.humans = static_cast<int>(humans.size());

        // Something to see for everything the player meets.
        for (eng::SceneObject* wall : eng::SceneObject::FindAllWithTag("Wall")) CollectColours(*wall, facts.colours["wall"]);
        for (eng::SceneObject* poison : eng::SceneObject::FindAllWithTag("Poison")) {
            ++facts.poison;
            CollectColours(*poison, facts.colours["poison"]);
        }
        for (eng::SceneObject* bonus : eng::SceneObject::FindAllWithTag("Bonus")) CollectColours(*bonus, facts.colours["bonus"]);
        for (const auto* exit : exits) CollectColours(exit->sceneObject(), facts.colours["exit"]);
        CollectColours(head.sceneObject(), facts.colours["snake"]);
        // The rope's body: the sphere segments that ride along it.
        int segments = 0;
        for (const auto* rider : eng::Object::FindObjectsOfType<game::RopePlayerAttacher>()) {
            if (&rider->sceneObject() == &head.sceneObject()) continue;
            EXPECT_EQ(rider->generator.get(), snakes[0]->GetComponent<eng::RopePathSmoother>());
            CollectColours(rider->sceneObject(), facts.colours["snake"]);
            ++segments;
        }
        EXPECT_GE(segments, 10) << "the rope's body needs segments to be seen";
        for (const auto* source : eng::Object::FindObjectsOfType<eng::NavMeshSource>())
            if (source->kind == eng::NavMeshSourceKind::Walkable) CollectColours(source->sceneObject(), facts.colours["ground"]);
        for (const char* category : {"human", "wall", "exit", "snake", "ground"})
            EXPECT_FALSE(facts.colours[category].empty()) << level.scene << ": nothing draws the " << category;
        return facts;
    }
};

TEST_F(LevelsTest, EveryLevelIsPlayableAndTheyGetHarder) {
    std::vector<LevelFacts> all;
    for (const LevelCase& level : kLevels) {
        SCOPED_TRACE(level.scene);
        all.push_back(Check(level));
    }
    // Harder level by level: more humans, quicker, seeing the snake sooner;
    // poison from Level2 on, the most in the last.
    for (std::size_t i = 1; i < all.size(); ++i) {
        SCOPED_TRACE(all[i].scene);
        EXPECT_GT(all[i].humans, all[i - 1].humans);
        EXPECT_GT(all[i].humanSpeed, all[i - 1].humanSpeed);
        EXPECT_GE(all[i].humanSight, all[i - 1].humanSight);
    }
    EXPECT_EQ(all[0].poison, 0);
    EXPECT_GT(all[2].poison, 0);
    EXPECT_EQ(std::max_element(all.begin(), all.end(), [](auto& a, auto& b) { return a.poison < b.poison; })->scene,
              all.back().scene);

    // The player tells the pieces apart by colour: no colour is shared
    // between two kinds of thing.
    std::map<std::string, std::set<std::string>> kindsOfColour;
    for (const LevelFacts& facts : all)
        for (const auto& [category, colours] : facts.colours)
            for (const auto& colour : colours) kindsOfColour[colour].insert(category);
    for (const auto& [colour, kinds] : kindsOfColour)
        EXPECT_EQ(kinds.size(), 1u) << "#" << colour << " is used by " << kinds.size() << " kinds of thing";
}

}  // namespace
