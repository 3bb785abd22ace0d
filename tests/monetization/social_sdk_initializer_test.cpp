// The social SDK initializer over the recording SDK: start with the SDK not
// initialised, already initialised or failing, and pause then resume.
#include "monetization/social_sdk_initializer.h"
#include "monetization_fixture.h"

namespace monetest {
namespace {

using tev::TevSocialSdkInitializer;

class SocialSdkInitializerTest : public MonetizationTest {
protected:
    // Adding the component is enough to run its start-up code, so the calls it makes at once are
    // recorded when this returns.
    TevSocialSdkInitializer& Place(const std::string& name = "Social") {
        return eng::SceneObject::Create(name)->AddComponent<TevSocialSdkInitializer>();
    }
    std::size_t InitFailedLines() {
        std::size_t n = 0;
        // Adds one for each entry that is both an error and exactly the failure text; other errors
        // are not counted.
        for (const auto& e : log->entries())
            n += e.level == eng::LogLevel::Error && e.message == TevSocialSdkInitializer::kInitFailedMessage;
        return n;
    }
};

TEST_F(SocialSdkInitializerTest, NotYetInitialisedStartsTheSdkThenActivatesAndSwitchesOnAutoLogging) {
    Place();
    // Creation asks, then starts the SDK; completion comes in a later frame.
    EXPECT_EQ(social->callNames(), (Names{"isInitialized", "initialize"}));
    Step();
    EXPECT_EQ(social->callNames(), (Names{"isInitialized", "initialize", "initializeCompleted", "isInitialized",
                                          "activateApp", "setAutoLogAppEventsEnabled"}));
    EXPECT_EQ(social->calls().back()["enabled"], true);
    // Further frames must not activate or initialise a second time.
    Step(3);
    EXPECT_EQ(social->Count("activateApp"), 1u);
    EXPECT_EQ(social->Count("initialize"), 1u);
    EXPECT_EQ(InitFailedLines(), 0u);
    EXPECT_EQ(log->Count(eng::LogLevel::Error), 0u) << LogText();
}

TEST_F(SocialSdkInitializerTest, AlreadyInitialisedOnlyActivates) {
    social->SetInitialized(true);
    Place();
    Step(2);
    // Switching on auto logging belongs to the completion of an initialisation, so a component
    // that finds the SDK ready leaves that setting alone.
    EXPECT_EQ(social->callNames(), (Names{"isInitialized", "activateApp"}));
    EXPECT_FALSE(social->autoLogAppEventsEnabled());
}

TEST_F(SocialSdkInitializerTest, ASecondCopyFindsTheSdkStartedAndOnlyActivates) {
    Place("First");
    Step();
    // Drops the recorded calls but not the initialised state, which is what the second copy then
    // finds.
    social->Clear();
    Place("Second");
    Step();
    EXPECT_EQ(social->callNames(), (Names{"isInitialized", "activateApp"}));
}

TEST_F(SocialSdkInitializerTest, AFailedInitialisationLogsOneErrorAndStillSwitchesOnAutoLogging) {
    social->SetFailInitialization(true);
    Place();
    Step();
    // The completion asks isInitialized again instead of assuming success. The answer decides
    // between activating and logging the error, while auto logging is switched on either way.
    EXPECT_EQ(social->callNames(), (Names{"isInitialized", "initialize", "initializeCompleted", "isInitialized",
                                          "setAutoLogAppEventsEnabled"}));
    EXPECT_EQ(social->Count("activateApp"), 0u);
    EXPECT_TRUE(social->autoLogAppEventsEnabled());
    EXPECT_EQ(InitFailedLines(), 1u) << LogText();

    // No retry, and a resume makes no activation while the SDK stays uninitialised.
    social->Clear();
    engine.SetPaused(true);
    engine.SetPaused(false);
    Step(3);
    // The single query comes from the resume; a retry would add "initialize" to the list.
    EXPECT_EQ(social->callNames(), (Names{"isInitialized"}));
    EXPECT_EQ(InitFailedLines(), 1u);
}

TEST_F(SocialSdkInitializerTest, PauseThenResumeActivatesOnceOnTheResume) {
    Place();
    Step();
    social->Clear();
    engine.SetPaused(true);
    EXPECT_EQ(social->calls().size(), 0u);  // nothing on pausing
    engine.SetPaused(false);
    // Checked without a step in between: the activation happens within the SetPaused call itself.
    EXPECT_EQ(social->callNames(), (Names{"isInitialized", "activateApp"}));
}

TEST_F(SocialSdkInitializerTest, TheCompletionIsSafeWhenTheComponentIsGoneByThen) {
    // Holds the completion back until CompletePending, so the component can be destroyed while the
    // SDK is still starting.
    social->SetCompletion(eng::RecordingSocialSdk::Completion::Manual);
    auto& initializer = Place();
    eng::Object::Destroy(&initializer.sceneObject());
    Step(2);
    social->CompletePending();
    // The completion does its full work without the component, so it must not reach back into it.
    EXPECT_EQ(social->Count("activateApp"), 1u);
    EXPECT_TRUE(social->autoLogAppEventsEnabled());
}

}  // namespace
}  // namespace monetest
