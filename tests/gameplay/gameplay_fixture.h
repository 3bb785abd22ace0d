// A headless engine with helpers to build tiny game scenes in code.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/data/preferences.h"
#include "engine/data/scene_file.h"
#include "engine/input/manual_input_driver.h"
#include "engine/media/media.h"
#include "engine/physics/physics.h"
#include "engine/rope/rope.h"
#include "engine/ui/ui.h"
#include "foundation/message_bus.h"
#include "gameplay/alt_controllers.h"
#include "gameplay/game_manager.h"
#include "gameplay/head_contacts.h"
#include "gameplay/humans.h"
#include "gameplay/rope_snake.h"
#include "gameplay/shared_pieces.h"
#include "gameplay/ui_manager.h"
#include "levelflow/level_events.h"

namespace gameplay_test {

using namespace eng;
using namespace game;
using Events = tuk::TukLevelEvents;

constexpr float kFrame = 0.02f;  // one fixed step per frame

// Counts the records of one type on the bus, and runs `onRecord` for each.
template <class T>
struct BusCounter {
    int count = 0;
    std::function<void()> onRecord;
    rx::Disposable subscription;
    BusCounter()
        : subscription(tev::TevMessageBus::OnEvent<T>().Subscribe([this](const T&) {
              ++count;
              if (onRecord) onRecord();
          })) {}
};

// The rope snake: a solver, its rope with cursor and smoother, the controller
// and the tail extender on one object; and a head marker tagged "Player".
struct Snake {
    SceneObject* object = nullptr;
    RopeSolver* solver = nullptr;
    Rope* rope = nullptr;
    PlayerRopeBodyController* controller = nullptr;
    ExdentTail* tail = nullptr;
    SceneObject* head = nullptr;
    Animator* headAnimator = nullptr;
};

// The HUD of a level: UIManager with its panel, joystick, restart button and labels.
struct Hud {
    UIManager* manager = nullptr;
    SceneObject* panel = nullptr;
    Joystick* joystick = nullptr;
    Button* restart = nullptr;
    Label* level = nullptr;
    Label* count = nullptr;
};

class GameplayTest : public ::testing::Test {
protected:
    GameplayTest() {
        InstallDataModule(engine);
        Preferences::UseMemoryBackend();
        Input::AddDriver(input);
    }
    ~GameplayTest() override { Preferences::ResetForTest(); }

    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) engine.Step(kFrame);
    }

    SceneObject* Make(const std::string& name, const Vector3& position = {}, Transform* parent = nullptr) {
        SceneObject* o = SceneObject::Create(name, parent);
        o->transform().SetPosition(position);
        return o;
    }

    Hud MakeHud() {
        Hud h;
        SceneObject* root = Make("HUD");
        h.manager = &root->AddComponent<UIManager>();
        h.panel = Make("Panel", {}, &root->transform());
        h.joystick = &Make("Joystick", {}, &h.panel->transform())->AddComponent<Joystick>();
        h.restart = &Make("Restart", {}, &h.panel->transform())->AddComponent<Button>();
        h.level = &Make("Level", {}, &h.panel->transform())->AddComponent<Label>();
        h.count = &Make("Count", {}, &h.panel->transform())->AddComponent<Label>();
        h.manager->joyStick = h.joystick;
        h.manager->restartButton = h.restart;
        h.manager->ingamePanel = h.panel;
        h.manager->levelIndextxt = h.level;
        h.manager->txtEatCount = h.count;
        return h;
    }

    Snake MakeSnake(float humanAddTail = 0.5f, float bonusAddTail = 0.3f) {
        Snake s;
        s.object = Make("Snake", {0, 0, -5});
        s.object->SetActive(false);
        s.solver = &s.object->AddComponent<RopeSolver>();
        s.solver->gravity = Vector3::Zero();
        s.rope = &s.object->AddComponent<Rope>();
        s.rope->particleCount = 4;
        s.rope->thickness = 0.1f;
        s.object->AddComponent<RopeCursor>();
        s.controller = &s.object->AddComponent<PlayerRopeBodyController>();
        s.tail = &s.object->AddComponent<ExdentTail>();
        s.tail->humanAddTail = humanAddTail;
        s.tail->bonusAddTail = bonusAddTail;
        s.object->SetActive(true);
        s.head = Make("Head", {0, 0, -5});
        s.head->SetTag("Player");
        s.headAnimator = &s.head->AddComponent<Animator>();
        s.head->AddComponent<Snake_Head>();
        s.headAnimator->AddParameter("Eat", AnimatorParameterType::Trigger);
        return s;
    }

    // An effect template: a root with a non-looping particle system.
    Prefab* EffectTemplate(const std::string& name, bool withSystem = true) {
        Json root = {{"name", name}};
        if (withSystem)
            root["components"] = Json::array({{{"type", "ParticleSystem"}, {"loop", false}, {"playOnAwake", false}}});
        std::string error;
        Prefab* prefab = Prefab::FromJson(root, name, &error);
        EXPECT_NE(prefab, nullptr) << error;
        return prefab;
    }

    // Copies of a template in the scene (objects named like its root).
    static int CountNamed(const std::string& name) {
        int n = 0;
        for (SceneObject* o : Engine::Current().CollectObjects(true))
            if (o->name() == name && !o->destroyRequested()) ++n;
        return n;
    }

    Engine engine;
    ScopedLogCapture log;
    std::shared_ptr<ManualInputDriver> input = std::make_shared<ManualInputDriver>();
};

// A collision report as the physics world gives it: the other object.
inline Collision ContactWith(SceneObject& other) {
    Collision c;
    c.sceneObject = &other;
    c.collider = other.GetComponent<Collider>();
    return c;
}

}  // namespace gameplay_test
