// A headless engine with helpers to build tiny physics scenes in code.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/physics/physics.h"

namespace physics_test {

using namespace eng;

constexpr float kStep = 0.02f;  // the engine's default fixed step: one step per frame

// Writes every contact and zone report it receives as "begin Other",
// "end Other", "enter Other", "exit Other".
class Recorder : public Component {
public:
    std::vector<std::string> events;
    std::vector<Collision> begins;
    std::vector<std::string>* mirror = nullptr;  // also written here (outlives the component)

    void OnContactBegin(const Collision& c) override {
        Add("begin " + NameOf(c));
        begins.push_back(c);
    }
    void OnContactEnd(const Collision& c) override { Add("end " + NameOf(c)); }
    void OnZoneEnter(Collider& other) override { Add("enter " + other.objectName()); }
    void OnZoneExit(Collider& other) override { Add("exit " + other.objectName()); }

    int Count(const std::string& event) const {
        int n = 0;
        for (const auto& e : events) n += e == event ? 1 : 0;
        return n;
    }

private:
    void Add(const std::string& e) {
        events.push_back(e);
        if (mirror) mirror->push_back(e);
    }
    static std::string NameOf(const Collision& c) { return c.sceneObject ? c.sceneObject->name() : "<gone>"; }
};

class PhysicsTest : public ::testing::Test {
protected:
    SceneObject* Make(const std::string& name, const Vector3& position, int layer = 0) {
        SceneObject* o = SceneObject::Create(name);
        o->transform().SetPosition(position);
        o->SetLayer(layer);
        return o;
    }
    BoxCollider& Box(const std::string& name, const Vector3& position, const Vector3& size, int layer = 0) {
        auto& box = Make(name, position, layer)->AddComponent<BoxCollider>();
        box.size = size;
        return box;
    }
    SphereCollider& Sphere(const std::string& name, const Vector3& position, float radius, int layer = 0) {
        auto& s = Make(name, position, layer)->AddComponent<SphereCollider>();
        s.radius = radius;
        return s;
    }
    // A 20 x 1 x 20 box whose top face is the plane y = 0.
    BoxCollider& Ground(int layer = 0) { return Box("Ground", {0.0f, -0.5f, 0.0f}, {20.0f, 1.0f, 20.0f}, layer); }

    void Steps(int n) {
        for (int i = 0; i < n; ++i) engine.Step(kStep);
    }

    Engine engine;
    ScopedLogCapture log;
};

}  // namespace physics_test
