// Animator parameters: four kinds, by name and by hash, authored or added.
#include <gtest/gtest.h>

#include "engine/media/animator.h"
#include "media_fixture.h"

namespace {

using eng::Animator;
using eng::AnimatorParameterType;
using eng::LogLevel;
using eng::SceneObject;
using media_test::MediaTest;

// Each test builds its own animator through Make and steps frames with the fixture's engine.
class AnimatorTest : public MediaTest {
protected:
    // Adds one parameter of each kind and sets no values. The warning test relies on the count of
    // 4 and on MoveSpeed starting at 0.
    Animator& Make() {
        Animator& a = SceneObject::Create("Human")->AddComponent<Animator>();
        a.AddParameter("Running", AnimatorParameterType::Bool);
        a.AddParameter("MoveSpeed", AnimatorParameterType::Float);
        a.AddParameter("Lives", AnimatorParameterType::Int);
        a.AddParameter("Eat", AnimatorParameterType::Trigger);
        return a;
    }
};

TEST(AnimatorHash, IsFnv1aAndNeverZero) {
    // FNV-1a of "a" is 0xE40C292C; the empty name keeps the offset basis.
    EXPECT_EQ(Animator::StringToHash("a"), static_cast<int>(0xE40C292Cu));
    // Both constants are larger than the int maximum, so the casts keep the 32-bit pattern and the
    // expected values are negative.
    EXPECT_EQ(Animator::StringToHash(""), static_cast<int>(2166136261u));
    EXPECT_EQ(Animator::StringToHash("Running"), Animator::StringToHash(std::string("Running")));
    EXPECT_NE(Animator::StringToHash("Running"), Animator::StringToHash("Dead"));
}

TEST_F(AnimatorTest, EachKindSetsAndReadsByNameAndByHash) {
    Animator& a = Make();
    struct Case {
        const char* name;
        AnimatorParameterType type;
    };
    // Each kind is written by name and read by hash, then the other way round. The second value
    // differs from the first, so a write that had no effect would show up as a stale read.
    for (const Case c : {Case{"Running", AnimatorParameterType::Bool}, Case{"MoveSpeed", AnimatorParameterType::Float},
                         Case{"Lives", AnimatorParameterType::Int}}) {
        SCOPED_TRACE(c.name);
        const int hash = Animator::StringToHash(c.name);
        EXPECT_TRUE(a.HasParameter(c.name, c.type));
        switch (c.type) {
            case AnimatorParameterType::Bool:
                a.SetBool(c.name, true);
                EXPECT_TRUE(a.GetBool(hash));
                a.SetBool(hash, false);
                EXPECT_FALSE(a.GetBool(c.name));
                break;
            case AnimatorParameterType::Float:
                a.SetFloat(c.name, 2.5f);
                EXPECT_FLOAT_EQ(a.GetFloat(hash), 2.5f);
                a.SetFloat(hash, -1.0f);
                EXPECT_FLOAT_EQ(a.GetFloat(c.name), -1.0f);
                break;
            case AnimatorParameterType::Int:
                a.SetInteger(c.name, 7);
                EXPECT_EQ(a.GetInteger(hash), 7);
                a.SetInteger(hash, 3);
                EXPECT_EQ(a.GetInteger(c.name), 3);
                break;
            // Triggers are not in the list above because they have their own test; the case only
            // completes the switch.
            case AnimatorParameterType::Trigger: break;
        }
    }
}

TEST_F(AnimatorTest, TriggerStaysSetUntilResetAndCountsCalls) {
    Animator& a = Make();
    EXPECT_FALSE(a.IsTriggerSet("Eat"));
    a.SetTrigger("Eat");
    a.SetTrigger(Animator::StringToHash("Eat"));
    // Frames passing do not consume the trigger: it is still set after three of them.
    engine.Run(3);
    EXPECT_TRUE(a.IsTriggerSet("Eat"));
    // The count records both calls, one by name and one by hash, although the flag itself is just
    // set or cleared. A single reset clears it.
    EXPECT_EQ(a.TriggerSetCount("Eat"), 2);
    a.ResetTrigger("Eat");
    EXPECT_FALSE(a.IsTriggerSet(Animator::StringToHash("Eat")));
}

TEST_F(AnimatorTest, UnknownNamesAndWrongKindsAreIgnoredWithOneWarningEach) {
    Animator& a = Make();
    // The capture has to exist before the first bad call, or that warning would be missed.
    eng::ScopedLogCapture log;
    a.SetBool("Flying", true);
    a.SetBool("Flying", true);
    a.SetFloat(0, 1.0f);           // an uninitialised hash
    a.SetTrigger("Running");       // a bool, not a trigger
    a.SetInteger("MoveSpeed", 4);  // a float, not an integer
    EXPECT_FALSE(a.GetBool("Flying"));
    EXPECT_FALSE(a.GetBool("Running"));
    EXPECT_FALSE(a.IsTriggerSet("Running"));
    EXPECT_FLOAT_EQ(a.GetFloat("MoveSpeed"), 0.0f);
    // Writing to an unknown name does not create a parameter.
    EXPECT_EQ(a.parameterCount(), 4);
    // Five bad writes give four warnings, since the second 'Flying' repeats the first. The reads
    // in between add none to the total.
    EXPECT_EQ(log->Count(LogLevel::Warning), 4u);
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "'Flying'"));
    EXPECT_EQ(log->Count(LogLevel::Error) + log->Count(LogLevel::Exception), 0u);
}

TEST_F(AnimatorTest, AuthoredParametersKeepOrderKindsAndDefaults) {
    Animator& a = SceneObject::Create("Head")->AddComponent<Animator>();
    media_test::TableContext ctx;
    // The defaults differ from false and zero, so a default that was not read would show. Eat also
    // carries defaultBool, which has no effect on a trigger.
    media_test::ReadSettings(a, "Animator", eng::Json::parse(R"({"parameters": [
                                 {"name": "Dead", "kind": "Bool", "defaultBool": true},
                                 {"name": "Eat", "kind": "Trigger", "defaultBool": true},
                                 {"name": "Speed", "kind": "Float", "defaultFloat": 1.5},
                                 {"name": "Step", "kind": "Int", "defaultInt": 2}]})"),
                             ctx);
    // Stops the test here on a wrong count, because the next lines index into the list.
    ASSERT_EQ(a.parameterCount(), 4);
    EXPECT_EQ(a.parameters()[1].name, "Eat");
    EXPECT_EQ(a.parameters()[1].type, AnimatorParameterType::Trigger);
    EXPECT_TRUE(a.GetBool("Dead"));
    EXPECT_FALSE(a.IsTriggerSet("Eat"));  // triggers start cleared
    EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 1.5f);
    EXPECT_EQ(a.GetInteger("Step"), 2);

    // An unknown kind is an error and does not fall back to one of the four.
    EXPECT_THROW(media_test::ReadSettings(a, "Animator",
                                          eng::Json::parse(R"({"parameters": [{"name": "X", "kind": "Vector"}]})"),
                                          ctx),
                 eng::FieldError);
}

}  // namespace
