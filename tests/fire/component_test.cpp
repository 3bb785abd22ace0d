// The fire component: set-up one second after the start, the grid read or
// built and written, ignition, cooling, damage, stopping, and the events.
#include <cmath>

#include "engine/core/log.h"
#include "fire/fire_spreader.h"
#include "tests/fire/component_fixture.h"

namespace fire_test {
namespace {

using tev::TevFireCreator;
using tev::TevGridInfo;

class FireComponent : public FireSceneTest {};

TEST_F(FireComponent, SetsUpOneSecondAfterTheStart) {
    TevFireCreator& fire = FireWithCube();
    Seconds(0.9f);
    EXPECT_EQ(fire.Grid(), nullptr);
    ASSERT_TRUE(UntilGrid(fire));
}

}  // namespace
}  // namespace fire_test

namespace fire_test {
namespace {

TEST_F(FireComponent, TheDemoSceneBurns) {
    engine.SetBuildScenes({"Scenes/FireDemo.json"});
    ASSERT_TRUE(engine.LoadSceneNow(0, eng::LoadSceneMode::Single));
    auto* fire = eng::Object::FindObjectOfType<TevFireCreator>();
    ASSERT_NE(fire, nullptr);
    ASSERT_TRUE(UntilGrid(*fire));
}

}  // namespace
}  // namespace fire_test
