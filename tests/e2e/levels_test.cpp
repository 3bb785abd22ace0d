// What every shipped level must hold to be playable, checked on the levels as
// the game loads them: the pieces the game's components look for, a start
// that does not give the level away, something to see for everything the
// player meets, a first frame of play that shows every human and exit clear
// of the HUD, and a difficulty that grows from the tutorial to Level4.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_fixture.h"
#include "engine/core/engine.h"
#include "engine/media/camera.h"
#include "engine/media/renderer.h"
#include "engine/nav/navmesh_agent.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui_pointer.h"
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
    // A session of no goal whose fresh data folder `dir` records `level` as the current one.
    sim::SessionConfig OpenOn(const LevelCase& level, const e2e::TempDir& dir) const {
        e2e::WriteLevelRecord(dir.path(), level.index, level.index);
        sim::SessionConfig config;
        config.assetsDir = assets;
        config.dataDir = dir.str();
        config.goal = sim::Goal::None;
        return config;
    }

    // Loads the level through the boot scene and checks what holds for every
    // level, returning the facts compared across levels.
    LevelFacts Check(const LevelCase& level) {
        LevelFacts facts;
        facts.scene = level.scene;
        e2e::TempDir dir;
        sim::Session session(OpenOn(level, dir));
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
                EXPECT_GT(eng::Vector3::Distance(p, exit->transform().position()), 3.0f)
                    << name << " starts by an exit";
            EXPECT_FALSE(human->inCollision || human->hasbeenWalled) << name;
            facts.humanSpeed = std::max(facts.humanSpeed, human->GetComponent<eng::NavMeshAgent>()->speed);
            facts.humanSight = std::max(facts.humanSight, human->lineOfSight);
            CollectColours(human->sceneObject(), facts.colours["human"]);
        }
        facts.humans = static_cast<int>(humans.size());

        // Something to see for everything the player meets.
        for (eng::SceneObject* wall : eng::SceneObject::FindAllWithTag("Wall"))
            CollectColours(*wall, facts.colours["wall"]);
        for (eng::SceneObject* poison : eng::SceneObject::FindAllWithTag("Poison")) {
            ++facts.poison;
            CollectColours(*poison, facts.colours["poison"]);
        }
        for (eng::SceneObject* bonus : eng::SceneObject::FindAllWithTag("Bonus"))
            CollectColours(*bonus, facts.colours["bonus"]);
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
            if (source->kind == eng::NavMeshSourceKind::Walkable)
                CollectColours(source->sceneObject(), facts.colours["ground"]);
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

// What a level's camera shows of an object at the first frame of play.
struct OnScreen {
    eng::Rect rect;       // the screen rectangle of its drawn bounds, pixels
    bool inFront = true;  // every corner in front of the camera
    float seen = 0;       // the share of its floor cells with a clear line from the camera past the walls
};

OnScreen Project(const eng::Camera& camera, const eng::SceneObject& object, eng::LayerMask walls) {
    OnScreen out;
    eng::Bounds box;
    bool any = false;
    for (const auto* renderer : object.GetComponentsInChildren<eng::MeshRenderer>()) {
        if (!renderer->enabled() || !renderer->mesh()) continue;
        if (any) box.Encapsulate(renderer->bounds());
        else box = renderer->bounds(), any = true;
    }
    EXPECT_TRUE(any) << object.name() << " draws nothing";
    const eng::Vector3 lo = box.min(), hi = box.max();
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (int corner = 0; corner < 8; ++corner) {
        const eng::Vector3 p{corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z};
        const eng::Vector3 s = camera.WorldToScreenPoint(p);
        out.inFront = out.inFront && s.z > camera.nearClipPlane;
        x0 = std::min(x0, s.x), x1 = std::max(x1, s.x), y0 = std::min(y0, s.y), y1 = std::max(y1, s.y);
    }
    out.rect = eng::Rect::MinMaxRect(x0, y0, x1, y1);
    // A 5 x 5 grid over its footprint, just above the floor: a wall between
    // the camera and a cell hides that part of it.
    const eng::Vector3 eye = camera.transform().position();
    int clear = 0;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            const eng::Vector3 cell{lo.x + (hi.x - lo.x) * i / 4.0f, 0.05f, lo.z + (hi.z - lo.z) * j / 4.0f};
            clear += eng::Physics::Linecast(eye, cell, walls, eng::QueryTriggerInteraction::Ignore) ? 0 : 1;
        }
    out.seen = clear / 25.0f;
    return out;
}

std::string Describe(const eng::Rect& r) {
    std::ostringstream text;
    text << "(" << r.xMin() << ", " << r.yMin() << ")-(" << r.xMax() << ", " << r.yMax() << ")";
    return text.str();
}

// At the first frame of play (the tap that starts the level) the player sees
// every human and every exit: inside the camera's view, not behind a wall,
// and clear of every rectangle the HUD and the level's views draw during play
// (the labels, the counter, the restart button, the joystick, the banner).
TEST_F(LevelsTest, AtTheFirstFrameOfPlayEveryHumanAndExitIsInViewAndClearOfTheHud) {
    for (const LevelCase& level : kLevels) {
        SCOPED_TRACE(level.scene);
        e2e::TempDir dir;
        sim::Session session(OpenOn(level, dir));
        std::string error;
        ASSERT_TRUE(session.Boot(error)) << error;
        ASSERT_TRUE(session.StepUntil([&] { return session.watch().loads() >= 1; }, 2.0));
        // Wait a while on the start view, as a player may: the camera settles on the head.
        session.StepUntil([] { return false; }, 1.0);
        ASSERT_EQ(session.watch().scene(), level.scene);
        const auto starts = eng::Object::FindObjectsOfType<tuk::TukStartLevelView>();
        ASSERT_EQ(starts.size(), 1u);
        starts[0]->StartLevel();
        session.Step();

        const eng::Camera* camera = eng::Camera::main();
        ASSERT_TRUE(camera);
        const eng::Vector2 screen{float(eng::Screen::width()), float(eng::Screen::height())};
        const eng::LayerMask walls = eng::LayerMask::GetMask({"Wall"});
        std::vector<std::pair<std::string, OnScreen>> shown;
        for (const auto* human : eng::Object::FindObjectsOfType<game::Human_AI>())
            shown.emplace_back(human->objectName(), Project(*camera, human->sceneObject(), walls));
        for (const auto* exit : eng::Object::FindObjectsOfType<game::Snake_EscapePoints>())
            shown.emplace_back(exit->objectName(), Project(*camera, exit->sceneObject(), walls));
        EXPECT_EQ(shown.size(), static_cast<std::size_t>(level.humans) + 3u);

        // The rectangles drawn once the start view has faded out and the banner in.
        session.StepUntil([] { return false; }, 1.0);
        const auto drawn = eng::UiPointer::CollectDrawList();
        ASSERT_FALSE(drawn.empty());
        const auto* hud = eng::Object::FindObjectOfType<game::UIManager>();
        ASSERT_TRUE(hud && hud->joyStick);
        bool joystickDrawn = false;
        for (const auto& item : drawn)
            joystickDrawn = joystickDrawn || &item.graphic->sceneObject() == &hud->joyStick->sceneObject();
        EXPECT_TRUE(joystickDrawn) << "the HUD's panel is not shown in play";

        for (const auto& [name, on] : shown) {
            const eng::Rect& r = on.rect;
            EXPECT_TRUE(on.inFront && r.xMin() >= 0 && r.yMin() >= 0 && r.xMax() <= screen.x && r.yMax() <= screen.y)
                << name << " is not inside the camera's view: " << Describe(r);
            EXPECT_GE(on.seen, 0.5f) << name << " stands behind a wall: " << on.seen * 100 << "% of it is seen";
            for (const auto& item : drawn)
                EXPECT_FALSE(r.Overlaps(item.screenRect))
                    << name << " " << Describe(r) << " is under " << item.graphic->sceneObject().name() << " "
                    << Describe(item.screenRect);
        }
    }
}

}  // namespace
