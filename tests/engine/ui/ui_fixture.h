// A small UI world for the UI tests: an engine, a manual input driver and
// helpers to build canvases and elements on the default 540 x 960 screen
// (where a canvas unit is one pixel).
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/input/manual_input_driver.h"
#include "engine/ui/ui.h"

namespace eng::test {

struct UiWorld {
    Engine engine;
    std::shared_ptr<ManualInputDriver> input = std::make_shared<ManualInputDriver>();

    UiWorld() { Input::AddDriver(input); }

    void Step(int frames = 1) { engine.Run(frames, 1.0f / 60.0f); }

    SceneObject* MakeCanvas(const std::string& name, int sortingOrder = 0) {
        SceneObject* o = SceneObject::Create(name);
        o->AddComponent<Canvas>().SetSortingOrder(sortingOrder);
        return o;
    }
    // An element with a UiRect placed at `anchor` (also its pivot).
    SceneObject* MakeRect(const std::string& name, SceneObject* parent, Vector2 anchor, Vector2 size,
                          Vector2 offset = {}) {
        SceneObject* o = SceneObject::Create(name, &parent->transform());
        o->AddComponent<UiRect>().Place(anchor, size, offset);
        return o;
    }
    SceneObject* MakeFull(const std::string& name, SceneObject* parent) {
        SceneObject* o = SceneObject::Create(name, &parent->transform());
        o->AddComponent<UiRect>().SetFullScreen();
        return o;
    }
    Button& MakeButton(const std::string& name, SceneObject* parent, Vector2 center, Vector2 size) {
        SceneObject* o = MakeRect(name, parent, {0.5f, 0.5f}, size, center - Vector2(270, 480));
        o->AddComponent<Image>();
        return o->AddComponent<Button>();
    }

    // A touch that presses at `from` and lifts at `to` in the next frame.
    void Tap(Vector2 from, std::optional<Vector2> to = std::nullopt, int finger = 0) {
        input->TouchDown(finger, from);
        Step();
        if (to && !(*to == from)) {
            input->TouchMove(finger, *to);
            Step();
        }
        input->TouchUp(finger, to.value_or(from));
        Step();
    }

    static std::string HitName(Vector2 p) {
        const auto hit = UiPointer::Raycast(p);
        return hit ? hit->object->name() : std::string("-");
    }
};

class UiFixture : public ::testing::Test, public UiWorld {};

}  // namespace eng::test
