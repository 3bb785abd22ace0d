// The alternative snakes: the joystick and keyboard chain snakes, the
// segment-chain snake and the debug follower.
#include <cmath>

#include "gameplay_fixture.h"

namespace gameplay_test {
namespace {

// Both helpers work in degrees. RotateTowardsLimited turns by at most its third argument, so 30 of
// the 90 degrees gives a yaw of 30.
TEST(ChainMath, RotationAngleAndLimitedTurn) {
    const Quaternion a = Quaternion::Identity();
    const Quaternion b = Quaternion::Euler(0, 90, 0);
    EXPECT_NEAR(RotationAngle(a, b), 90.0f, 1e-3f);
    EXPECT_EQ(RotationAngle(a, a), 0.0f);
    // The true angle here is 0.01 degrees, far above the 1e-6 tolerance, so this passes only if
    // nearly equal rotations count as no turn at all.
    EXPECT_NEAR(RotationAngle(a, Quaternion::Euler(0, 0.01f, 0)), 0.0f, 1e-6f);  // dot above 0.999999
    EXPECT_TRUE(RotateTowardsLimited(a, b, 30.0f) == Quaternion::Euler(0, 30, 0));
    // A limit larger than the remaining angle, 120 against 90, must land on the target and not
    // turn past it.
    EXPECT_TRUE(RotateTowardsLimited(a, b, 120.0f) == b);
}

TEST(ChainMath, SlerpPointTurnsTheDirectionAndInterpolatesTheLength) {
    // Lengths 2 and 4 meet at 3, and the direction stops halfway through the right angle. A
    // straight-line blend would give (1, 0, 2), whose length is only about 2.24.
    const Vector3 half = SlerpPoint({2, 0, 0}, {0, 0, 4}, 0.5f);
    EXPECT_NEAR(half.magnitude(), 3.0f, 1e-4f);
    EXPECT_NEAR(Vector3::Angle(half, {1, 0, 0}), 45.0f, 1e-2f);
    EXPECT_EQ(SlerpPoint({2, 0, 0}, {0, 0, 4}, 0.0f), Vector3(2, 0, 0));
    EXPECT_EQ(SlerpPoint({2, 0, 0}, {0, 0, 4}, 1.0f), Vector3(0, 0, 4));
    // Parallel inputs have no angle between them to divide by, so the result must be the plain
    // midpoint: (2 + 6) / 2 = 4.
    EXPECT_EQ(SlerpPoint({2, 0, 0}, {6, 0, 0}, 0.5f), Vector3(4, 0, 0));
    // A zero vector has no direction to turn from; the expected value is again the plain midpoint.
    EXPECT_EQ(SlerpPoint({0, 0, 0}, {6, 0, 0}, 0.5f), Vector3(3, 0, 0));
    // Opposite directions leave the plane of the turn open, so only the length is checked. A
    // straight-line blend would collapse to zero here.
    EXPECT_NEAR(SlerpPoint({1, 0, 0}, {-1, 0, 0}, 0.5f).magnitude(), 1.0f, 1e-4f);
}

// Shared setup for the snakes in this file: a HUD for every test, a part template, and a builder
// for the joystick chain. Tests start play by publishing OnStart and then step the engine.
class ChainSnakeTest : public GameplayTest {
protected:
    // The renderer sits on a child named Skin and not on the root, so code that skins or tints a
    // part has to search its children. SkinOf does the same.
    Prefab* PartTemplate() {
        Json root = {{"name", "Part"},
                     {"children",
                      Json::array(
                          {{{"name", "Skin"},
                            {"components", Json::array({{{"type", "MeshFilter"}}, {{"type", "MeshRenderer"}}})}}})}};
        std::string error;
        Prefab* prefab = Prefab::FromJson(root, "Part", &error);
        EXPECT_NE(prefab, nullptr) << error;
        return prefab;
    }

    // A PlayerController with `parts` parts set in the editor, one unit apart along -z.
    PlayerController& MakeChain(int parts, int beginSize) {
        SceneObject* o = Make("Chain");
        // The object stays inactive until every field is set, because the component's start-up
        // reads them; activating it earlier would build the chain from defaults.
        o->SetActive(false);
        auto& chain = o->AddComponent<PlayerController>();
        // These authored parts are bare objects without a renderer. Only parts made from the
        // template can show a skin or a tint.
        for (int i = 0; i < parts; ++i)
            chain.TailParts.emplace_back(
                &Make("Set " + std::to_string(i), {0, 0, -1.0f * i}, &o->transform())->transform());
        // The snake adds beginSize - 1 parts to the authored ones, so a beginSize of 1 adds none.
        chain.beginSize = beginSize;
        chain.TailTemplate = PartTemplate();
        skin[0] = engine.CreateAsset<Material>();
        skin[1] = engine.CreateAsset<Material>();
        chain.skinMaterials = {skin[0], skin[1]};
        chain.moveJoystick = hud.joystick;
        chain.speed = 2.0f;
        chain.mindistance = 1.0f;
        chain.rotationSpeed = 90.0f;
        o->SetActive(true);
        return chain;
    }
    // Returns null both for a part without a renderer and for a renderer without a material, so a
    // null result alone does not tell the two apart.
    Material* SkinOf(const Ref<Transform>& part) {
        auto* r = part->sceneObject().GetComponentInChildren<MeshRenderer>();
        return r ? r->sharedMaterial() : nullptr;
    }

    // Built after the base class constructor, which is needed because making objects requires the
    // engine to exist.
    Hud hud = MakeHud();
    Material* skin[2] = {nullptr, nullptr};
};

TEST_F(ChainSnakeTest, BeginSizeAddsPartsAfterTheAuthoredOnesAlternatingSkins) {
    PlayerController& chain = MakeChain(2, 3);
    Frames();
    // Two authored parts plus 3 - 1 added ones. This is an ASSERT because the lines below index up
    // to part 3.
    ASSERT_EQ(chain.TailParts.size(), 4u);
    // Two parts before: the first added takes skin 0, the next skin 1.
    EXPECT_EQ(SkinOf(chain.TailParts[2]), skin[0]);
    EXPECT_EQ(SkinOf(chain.TailParts[3]), skin[1]);
    // Added at the last part's place, under the chain's object.
    EXPECT_EQ(chain.TailParts[2]->position(), Vector3(0, 0, -1));
    EXPECT_EQ(chain.TailParts[3]->parent(), &chain.transform());
    chain.RemoveTail();  // lengthens, without a skin
    ASSERT_EQ(chain.TailParts.size(), 5u);
    EXPECT_EQ(SkinOf(chain.TailParts[4]), nullptr);
}

TEST_F(ChainSnakeTest, EatingAHumanCountsOnceAndAddsParts) {
    PlayerController& chain = MakeChain(1, 1);
    Frames();
    chain.AddTail(2, "Human");
    // The human counter rises by one for each call tagged "Human", not by the number of parts
    // added. The "Bonus" call below adds two parts and leaves the counter alone.
    EXPECT_EQ(hud.manager->currentEatenHumanCount, 1);
    EXPECT_EQ(chain.TailParts.size(), 3u);
    chain.AddTail(2, "Bonus");
    EXPECT_EQ(hud.manager->currentEatenHumanCount, 1);
    EXPECT_EQ(chain.TailParts.size(), 5u);
}

TEST_F(ChainSnakeTest, EatWavePunchesEachPartInTurnAndRestoresItsScale) {
    PlayerController& chain = MakeChain(1, 3);
    chain.eatTimeOut = 0.1f;
    Frames();
    // Adding zero parts still starts the wave, which keeps the chain at three parts while the
    // scales are watched.
    chain.AddTail(0, "Bonus");
    Frames(2);
    EXPECT_GT(chain.TailParts[0]->localScale().x, 1.0f);
    EXPECT_EQ(chain.TailParts[1]->localScale(), Vector3::One());
    Frames(4);  // 0.12 s: the second part's turn
    EXPECT_EQ(chain.TailParts[0]->localScale(), Vector3::One());
    EXPECT_GT(chain.TailParts[1]->localScale().x, 1.0f);
    // 26 frames have now passed, 0.52 s, well beyond the three turns of 0.1 s each.
    Frames(20);
    for (auto& part : chain.TailParts) EXPECT_EQ(part->localScale(), Vector3::One());
}

TEST_F(ChainSnakeTest, MovesOnlyInPlay) {
    PlayerController& chain = MakeChain(1, 1);
    Frames();
    // With the joystick live and pushed, only the game status can hold the chain still, which is
    // what the next check relies on.
    hud.panel->SetActive(true);  // the joystick lives in the in-game panel
    hud.joystick->SetInput({1, 0});
    Frames(3);
    EXPECT_EQ(chain.TailParts[0]->position(), Vector3::Zero());
    tev::TevMessageBus::Publish(Events::OnStart{});
    Frames();
    EXPECT_NEAR(chain.TailParts[0]->position().x, 2.0f * Time::smoothDeltaTime(), 1e-5f);
}

TEST_F(ChainSnakeTest, LeadMovesAndTheHeadTurnsAtMostRotationSpeed) {
    PlayerController& chain = MakeChain(1, 1);
    SceneObject* head = Make("HeadModel");
    chain.snakeHeadObj = head;
    Frames();
    // Play starts before the stick is pushed, since the start is what activates the panel holding
    // the joystick.
    tev::TevMessageBus::Publish(Events::OnStart{});
    hud.joystick->SetInput({1, 0});  // east: a 90 degree turn from north
    Frames();
    // One frame may turn 90 * 0.02 = 1.8 degrees of the 90 wanted.
    EXPECT_NEAR(RotationAngle(head->transform().rotation(), Quaternion::Identity()), 90.0f * kFrame, 1e-2f);
    // At that rate the full turn takes 50 frames, so 100 leave a margin, and the head must settle
    // on east without overshooting or rolling.
    Frames(100);
    EXPECT_NEAR(head->transform().forward().x, 1.0f, 1e-4f);
    EXPECT_NEAR(head->transform().rotation().z, 0.0f, 1e-6f);
}

TEST_F(ChainSnakeTest, TrailingPartMovesAtMostHalfWayPerFrame) {
    struct Case {
        float speed;
        float share;  // expected t
    };
    // The fast case reaches the cap: the lead jumps many units, so the uncapped share is far above
    // 0.5. The slow case stays below it: a gap of about 4 gives 0.02 * 4 * 2 = 0.16.
    for (Case c : {Case{1000.0f, 0.5f}, Case{2.0f, kFrame * 4.0f * 2.0f}}) {
        PlayerController& chain = MakeChain(2, 1);
        chain.TailParts[1]->SetPosition({0, 0, -4});
        chain.speed = c.speed;
        Frames();
        tev::TevMessageBus::Publish(Events::OnStart{});
        hud.joystick->SetInput({0, 1});
        // Taken before the step, while the lead is read after it: the lead moves first, and the
        // trailing part then follows the lead's new place within the same frame.
        const Vector3 before = chain.TailParts[1]->position();
        Frames();
        const Vector3 lead = chain.TailParts[0]->position();
        const float dist = Vector3::Distance(lead, before);
        const float t = std::min(kFrame * dist / chain.mindistance * c.speed, 0.5f);
        EXPECT_EQ(chain.TailParts[1]->position(), SlerpPoint(before, {lead.x, lead.y, lead.z}, t));
        EXPECT_LE(t, 0.5f);
        // Both cases share one HUD, so the old chain is removed and the status put back to
        // waiting. The extra frame lets the destroy take effect before the next chain is built.
        Object::Destroy(&chain.sceneObject());
        hud.manager->gameStatus = enGameStatus::TabToStart;
        Frames();
    }
}

TEST_F(ChainSnakeTest, EnviromentContactStopsItUntilAnyContactEnds) {
    PlayerController& chain = MakeChain(1, 1);
    Frames();
    SceneObject* rock = Make("Rock");
    // The tag has to match the spelling the game compares with, "Enviroment".
    rock->SetTag("Enviroment");
    chain.OnContactBegin(ContactWith(*rock));
    EXPECT_FALSE(chain.canMove());
    tev::TevMessageBus::Publish(Events::OnStart{});
    hud.joystick->SetInput({1, 0});
    // The game is in play and the stick is pushed, so only the contact keeps the part at the
    // origin.
    Frames();
    EXPECT_EQ(chain.TailParts[0]->position(), Vector3::Zero());
    SceneObject* other = Make("Other");
    // The contact that ends belongs to a different, untagged object, yet movement returns: the end
    // of a contact is not matched to the one that blocked it.
    chain.OnContactEnd(ContactWith(*other));
    EXPECT_TRUE(chain.canMove());
}

TEST_F(ChainSnakeTest, KillPlayerPoisonsAndTintsTheParts) {
    PlayerController& chain = MakeChain(1, 3);
    chain.deadSkinColors = {Color(1, 0, 0, 1), Color(0, 0, 1, 1)};
    Frames();
    chain.KillPlayer();
    EXPECT_EQ(hud.manager->gameStatus, enGameStatus::Poisoned);
    Frames(30);
    // Valid for template parts only. Part 0 is a bare object, so its renderer lookup gives null
    // and must not be dereferenced.
    auto colour = [&](int i) {
        return chain.TailParts[static_cast<std::size_t>(i)]
            ->sceneObject()
            .GetComponentInChildren<MeshRenderer>()
            ->material()
            ->color();
    };
    // Colours follow the part's index and wrap round: part 1 takes the second of the two, part 2
    // the first again.
    EXPECT_EQ(colour(1), Color(0, 0, 1, 1));
    EXPECT_EQ(colour(2), Color(1, 0, 0, 1));
}

// ---- the keyboard snake --------------------------------------------------------

TEST_F(ChainSnakeTest, KeyboardSnakeDoublesWithWAndGrowsEveryFrameWithQ) {
    SceneObject* o = Make("Keys");
    o->SetActive(false);
    auto& snake = o->AddComponent<Snake_Movement>();
    snake.Body.emplace_back(&Make("Lead", {}, &o->transform())->transform());
    snake.beginsize = 2;
    snake.speed = 3.0f;
    snake.bodyPartTemplate = PartTemplate();
    o->SetActive(true);
    Frames();
    // One authored part plus beginsize - 1 = 1 added, the same rule as the joystick chain.
    EXPECT_EQ(snake.Body.size(), 2u);
    const float z1 = snake.Body[0]->position().z;
    Frames();
    // The distance of one undisturbed frame serves as the yardstick for the doubled speed below.
    const float normal = snake.Body[0]->position().z - z1;
    EXPECT_NEAR(normal, 3.0f * Time::smoothDeltaTime(), 1e-5f);
    input->KeyDown(KeyCode::W);
    input->KeyDown(KeyCode::Q);
    const float z2 = snake.Body[0]->position().z;
    // Neither key is released, so both act in all three frames: the average step is twice the
    // normal one, and the body grows from 2 to 2 + 3 = 5.
    Frames(3);
    EXPECT_NEAR((snake.Body[0]->position().z - z2) / 3, 2 * normal, 1e-4f);
    EXPECT_EQ(snake.Body.size(), 5u);
}

// ---- the segment chain ---------------------------------------------------------

TEST_F(ChainSnakeTest, SegmentChainFollowsItsFirstSegmentAtItsSpacing) {
    // A joystick of its own: the HUD's sits in the panel, inactive until the start.
    auto& joystick = Make("Stick")->AddComponent<Joystick>();
    SceneObject* o = Make("Chain", {0, 0, 0});
    o->SetActive(false);
    auto& controller = o->AddComponent<Player_RopeController>();
    // The test never adds a SegmentRope itself; adding the controller brings it along.
    auto* builder = o->GetComponent<SegmentRope>();
    ASSERT_NE(builder, nullptr);
    builder->segmentCount = 4;
    builder->segmentLength = 0.5f;
    controller.moveSpeed = 2.0f;
    controller.headObj = Make("HeadModel");
    controller.offSetVector = {0, 1, 0};
    o->SetActive(true);
    Frames();
    ASSERT_EQ(builder->segments().size(), 4u);
    // Segments are laid out along -z from the object, so index 3 sits at 3 * 0.5 = 1.5 behind.
    EXPECT_EQ(builder->segments()[3]->position(), Vector3(0, 0, -1.5f));
    ASSERT_NE(builder->movableSegment(), nullptr);
    EXPECT_NE(builder->movableSegment()->GetComponent<Rope_First_Segment>(), nullptr);

    joystick.SetInput({0, 1});
    Frames(50);  // one second north at 2 units per second
    const Vector3 first = builder->movableSegment()->transform().position();
    EXPECT_NEAR(first.z, 2.0f, 1e-3f);
    // Only the upper bound is checked: a follower may come closer than the spacing but must not
    // fall further behind.
    for (std::size_t i = 1; i < 4; ++i) {
        const float gap = Vector3::Distance(builder->segments()[i - 1]->position(), builder->segments()[i]->position());
        EXPECT_LE(gap, 0.5f + 1e-4f);
    }
    // The head sits at the first segment (as of the frame's start) plus the offset, facing the way.
    EXPECT_NEAR(controller.headObj->transform().position().y, 1.0f, 1e-5f);
    EXPECT_NEAR(controller.headObj->transform().forward().z, 1.0f, 1e-4f);
}

TEST_F(ChainSnakeTest, SegmentChainWithoutJoystickSaysSo) {
    Object::Destroy(&hud.joystick->sceneObject());
    // The destroy is deferred, so a frame has to pass before the controller is made, or it could
    // still find the joystick.
    Frames();
    Make("Chain")->AddComponent<Player_RopeController>();
    Frames(2);
    EXPECT_TRUE(log->Contains(LogLevel::Error, " JoyStick Bulunamadı"));
}

// ---- the debug follower ----------------------------------------------------------

TEST_F(ChainSnakeTest, DebugFollowerMovesAheadEveryFrameAndLogsTheHead) {
    SceneObject* head = Make("Head", {1, 0, 2});
    auto& follower = Make("Follower")->AddComponent<SnakeSystem>();
    follower.headGameObj = head;
    follower.frontOffset = 0.1f;
    Frames();
    // The follower takes the head's x and starts from its z: 2 + 0.1 after one frame.
    EXPECT_NEAR(follower.transform().position().z, 2.1f, 1e-5f);
    Frames(4);
    // The head has not moved, so the offset adds up frame by frame: 2 + 5 * 0.1.
    EXPECT_NEAR(follower.transform().position().z, 2.5f, 1e-5f);
    EXPECT_EQ(follower.transform().position().x, 1.0f);
    int lines = 0;
    for (const LogEntry& e : log->entries())
        lines += e.level == LogLevel::Error && e.message == "YilanHead Position Head Pos: (1.00, 0.00, 2.00)";
    // One error record for each of the 1 + 4 frames.
    EXPECT_EQ(lines, 5);
}

}  // namespace
}  // namespace gameplay_test
