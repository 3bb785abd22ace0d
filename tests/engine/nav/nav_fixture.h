// A headless engine with helpers for small navigation scenes.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/core.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"

namespace eng::navtest {

class NavScene : public ::testing::Test {
protected:
    ScopedLogCapture log;
    Engine engine;

    // A box collider with a navigation source of the given kind.
    SceneObject* Box(const std::string& name, const Vector3& center, const Vector3& size, NavMeshSourceKind kind,
                     Transform* parent = nullptr) {
        SceneObject* o = SceneObject::Create(name, parent);
        o->transform().SetPosition(center);
        o->AddComponent<BoxCollider>().size = size;
        o->AddComponent<NavMeshSource>().kind = kind;
        return o;
    }
    // A floor of 2 * half metres square whose top is at y = 0.
    SceneObject* Ground(float half) {
        return Box("Ground", {0.0f, -0.5f, 0.0f}, {2.0f * half, 1.0f, 2.0f * half}, NavMeshSourceKind::Walkable);
    }
    SceneObject* Obstacle(const std::string& name, const Vector3& center, const Vector3& size,
                          Transform* parent = nullptr) {
        return Box(name, center, size, NavMeshSourceKind::Obstacle, parent);
    }
    NavMeshAgent& Agent(const Vector3& at, const std::string& name = "Walker") {
        SceneObject* o = SceneObject::Create(name);
        o->transform().SetPosition(at);
        return o->AddComponent<NavMeshAgent>();
    }

    static constexpr float kFrame = 1.0f / 60.0f;
    void RunSeconds(float seconds) { engine.Run(static_cast<int>(std::lround(seconds / kFrame)), kFrame); }
    // Runs frames until `done` holds or `seconds` have passed; true when it held.
    template <class F>
    bool RunUntil(F done, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
            if (done()) return true;
            engine.Step(kFrame);
        }
        return done();
    }
};

inline float Flat(const Vector3& a, const Vector3& b) { return Vector2::Distance({a.x, a.z}, {b.x, b.z}); }

}  // namespace eng::navtest
