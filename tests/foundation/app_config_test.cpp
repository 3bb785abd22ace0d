// Configuration records: made with defaults, read back, saved on pause and at
// quit under one object per record type, kept across runs, and the errors
// that end a load without losing what is stored.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "engine/core/core.h"
#include "engine/data/preferences.h"
#include "engine/data/scene_file.h"
#include "foundation/app_config.h"
#include "foundation/prefs.h"

namespace cfg_fixtures {

// A record whose base gives it an Instance() of its own type. Its member initialisers are the
// constructor values, kept different from what DefaultsFiller writes (1.0 against 0.75), so a case
// can tell from a value where it came from.
class Audio : public tev::TevAppConfig<Audio> {
public:
    float volume = 1.0f;
    bool music = true;
};
// The members are written in the order listed here. The cases compare the stored text exactly, so
// a new order or a new member changes their expected strings.
TEV_JSON_RECORD(Audio, volume, music)

class Controls : public tev::TevAppConfig<Controls> {
public:
    // Here 5 is the constructor's value, while the filler writes 7 and the stored texts use 3 or
    // 9, so each source can be told apart.
    int sensitivity = 5;
    bool invert = false;
    std::string layout = "qwerty";
};
TEV_JSON_RECORD(Controls, sensitivity, invert, layout)

// Fills defaults into fresh records and counts what it received.
class DefaultsFiller : public eng::Component, public tev::ITevConfigLoader {
public:
    std::shared_ptr<tev::TevAppConfigBase> Config() const override { return config_; }
    // Counts each record handed over, whether fresh or read from the store, while LoadDefaults
    // counts the fresh ones. The two counters together tell how a record came about.
    void SetConfig(std::shared_ptr<tev::TevAppConfigBase> config) override {
        config_ = std::move(config);
        ++received;
    }
    // Works on the record that SetConfig stored last, so it has to be called after it. One filler
    // serves both types: the cast that does not match gives null and is skipped.
    void LoadDefaults() override {
        ++defaults;
        if (auto* audio = dynamic_cast<Audio*>(config_.get())) audio->volume = 0.75f;
        if (auto* controls = dynamic_cast<Controls*>(config_.get())) controls->sensitivity = 7;
    }
    int received = 0;
    int defaults = 0;

private:
    std::shared_ptr<tev::TevAppConfigBase> config_;
};

// The contracts without an implementer in the kit, implemented here to show their shape.
class SelfDefaulting : public tev::ITevConfig {
public:
    void LoadDefaults() override { loaded = true; }
    bool loaded = false;
};
// Shares ownership of the config, so a caller that keeps its own pointer sees what is done through
// Config().
class Holder : public tev::ITevConfigurable {
public:
    std::shared_ptr<tev::ITevConfig> Config() const override { return config_; }
    void SetConfig(std::shared_ptr<tev::ITevConfig> config) override { config_ = std::move(config); }

private:
    std::shared_ptr<tev::ITevConfig> config_;
};

}  // namespace cfg_fixtures

TEV_REGISTER_APP_CONFIG("ConfigFixtures", cfg_fixtures::Audio);
// This form names the base type explicitly and the one above leaves it out. The loader has to find
// records registered either way.
TEV_REGISTER_APP_CONFIG("ConfigFixtures", cfg_fixtures::Controls, tev::TevAppConfigBase);

namespace {

using cfg_fixtures::Audio;
using cfg_fixtures::Controls;
using cfg_fixtures::DefaultsFiller;

// Written out and not taken from the preference enum, so a changed key, which would cut users off
// from their stored settings, makes these cases fail.
const std::string kKey = "AppConfig";

// Each case gets an engine of its own over preferences held in memory, so nothing is read from or
// left on disk.
class AppConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Preferences are emptied and moved to memory before the engine exists, so the engine
        // starts on the memory store.
        eng::Preferences::ResetForTest();
        eng::Preferences::UseMemoryBackend();
        engine_ = std::make_unique<eng::Engine>();
    }
    void TearDown() override {
        // The engine goes first, so whatever it writes while closing is wiped by the reset after
        // it.
        engine_.reset();
        eng::Preferences::ResetForTest();
    }
    // A loader object with a defaults filler before the loader.
    DefaultsFiller& AddLoader(const std::string& name = "Config") {
        eng::SceneObject* object = eng::SceneObject::Create(name);
        // The filler must be added before the loader, because the loader loads as soon as it is
        // added: the cases check the counters straight after this call, without running a frame. A
        // filler added later would miss the records.
        DefaultsFiller& filler = object->AddComponent<DefaultsFiller>();
        object->AddComponent<tev::TevAppConfigLoader>();
        return filler;
    }
    static std::string Stored() { return eng::Preferences::GetString(kKey); }

    std::unique_ptr<eng::Engine> engine_;
};

TEST_F(AppConfigTest, FreshRecordsGetDefaultsArePublishedAndAPauseStoresEachUnderItsName) {
    DefaultsFiller& filler = AddLoader();
    // Two record types are registered, so two records arrive, and with an empty store both need
    // defaults.
    EXPECT_EQ(filler.received, 2);
    EXPECT_EQ(filler.defaults, 2);
    ASSERT_NE(Audio::Instance(), nullptr);
    ASSERT_NE(Controls::Instance(), nullptr);
    EXPECT_EQ(Audio::Instance()->volume, 0.75f);
    EXPECT_EQ(Controls::Instance()->sensitivity, 7);
    EXPECT_EQ(filler.Config(), Controls::Instance());  // the last record it received
    ASSERT_EQ(tev::TevAppConfigLoader::configs().size(), 2u);
    EXPECT_EQ(tev::TevAppConfigLoader::configs()[0], Audio::Instance());
    EXPECT_FALSE(eng::Preferences::HasKey(kKey));  // nothing written before a pause

    engine_->SetPaused(true);
    // The whole text is compared: each record sits under its type's full name, and values from the
    // filler (0.75, 7) stand beside constructor values (true, false, qwerty).
    EXPECT_EQ(Stored(), R"({"cfg_fixtures::Audio":{"volume":0.75,"music":true},)"
                        R"("cfg_fixtures::Controls":{"sensitivity":7,"invert":false,"layout":"qwerty"}})");
    // Changed while paused, after the save. The stored text still says true after resuming, which
    // shows that the resume did not save again.
    Audio::Instance()->music = false;
    engine_->SetPaused(false);  // resuming writes nothing
    EXPECT_NE(Stored().find(R"("music":true)"), std::string::npos);
}

TEST_F(AppConfigTest, StoredRecordsAreReadByTypeWithoutDefaultsAndMissingMembersKeepConstructorValues) {
    // Covers three kinds of gap at once: a record with a member missing, a record with a member
    // its type does not have, and a record of a type that is not registered.
    eng::Preferences::SetString(kKey, R"({"cfg_fixtures::Audio":{"volume":0.5},"cfg_fixtures::Controls":)"
                                      R"({"invert":true,"unknown":1},"other::Retired":{"x":1}})");
    DefaultsFiller& filler = AddLoader();
    EXPECT_EQ(filler.received, 2);
    // A stored record does not go through the filler, even when it holds just some of its members.
    EXPECT_EQ(filler.defaults, 0);
    EXPECT_EQ(Audio::Instance()->volume, 0.5f);
    EXPECT_TRUE(Audio::Instance()->music);            // constructor value
    EXPECT_EQ(Controls::Instance()->sensitivity, 5);  // constructor value, not the default filler's
    EXPECT_TRUE(Controls::Instance()->invert);

    // A member of a type this run does not know stays in the stored object.
    engine_->SetPaused(true);
    // The save changes the members it knows and leaves the rest, so the settings of a type this
    // build lacks are not lost.
    EXPECT_NE(Stored().find(R"("other::Retired":{"x":1})"), std::string::npos);
    EXPECT_NE(Stored().find(R"("cfg_fixtures::Audio":{"volume":0.5,"music":true})"), std::string::npos);
}

TEST_F(AppConfigTest, GetConfigsIsLazyAndYieldsNothingWithoutAnActiveLoader) {
    EXPECT_TRUE(tev::TevAppConfigLoader::GetConfigs().ToVector().empty());  // no loader at all

    eng::SceneObject* inactive = eng::SceneObject::Create("Inactive");
    // Switched off before the components are added, so the loader does not load on being added and
    // the filler receives nothing.
    inactive->SetActive(false);
    DefaultsFiller& sleeping = inactive->AddComponent<DefaultsFiller>();
    inactive->AddComponent<tev::TevAppConfigLoader>();
    EXPECT_TRUE(tev::TevAppConfigLoader::GetConfigs().ToVector().empty());
    EXPECT_EQ(sleeping.received, 0);

    DefaultsFiller& filler = AddLoader();
    ASSERT_EQ(filler.defaults, 2);
    // Getting the sequence makes no records. Each step of a walk makes one, which the counter
    // shows as 2, 3, 4.
    const auto configs = tev::TevAppConfigLoader::GetConfigs();  // nothing made yet
    EXPECT_EQ(filler.defaults, 2);
    auto walk = configs.begin();  // the first record is made
    EXPECT_EQ(filler.defaults, 3);
    EXPECT_NE(dynamic_cast<Audio*>(walk->get()), nullptr);
    ++walk;
    EXPECT_EQ(filler.defaults, 4);
    EXPECT_NE(dynamic_cast<Controls*>(walk->get()), nullptr);
    ++walk;
    EXPECT_TRUE(walk == configs.end());
    // The sequence keeps no results: walking it again makes two further records, which takes the
    // counter from 4 to 6.
    EXPECT_EQ(configs.ToVector().size(), 2u);  // a new walk makes new records
    EXPECT_EQ(filler.defaults, 6);
}

TEST_F(AppConfigTest, ASecondLoadAppendsANewGenerationAndTheNewestOfEachTypeIsStored) {
    AddLoader("First");
    // Holds on to the first record, so it can be compared with the new instance after the second
    // load.
    const std::shared_ptr<Audio> first = Audio::Instance();
    first->volume = 0.1f;
    AddLoader("Second");  // FindObjectOfType finds the first loader's object: its filler fills again
    // The second load adds its two records behind the first two and removes none, so the newer
    // Audio is at index 2.
    ASSERT_EQ(tev::TevAppConfigLoader::configs().size(), 4u);
    EXPECT_NE(Audio::Instance(), first);
    EXPECT_EQ(tev::TevAppConfigLoader::configs()[2], Audio::Instance());
    engine_->SetPaused(true);
    // Both Audio records are in the list when the save runs. The later one, with 0.75, is stored,
    // and the 0.1 set on the older one is not.
    EXPECT_NE(Stored().find(R"("volume":0.75)"), std::string::npos);
    EXPECT_EQ(Stored().find(R"("volume":0.1)"), std::string::npos);
}

TEST_F(AppConfigTest, ARecordThatCannotBeReadLoadsAsItsDefaultsWithOneErrorLineAndTheOthersLoad) {
    // The first two rows spoil the text as a whole, so both records are made fresh and the text is
    // kept. The last two spoil Audio alone: one fresh record, and the save replaces the text.
    const struct {
        const char* stored;
        const char* message;
        int defaults;   // records made fresh
        bool textKept;  // the pause leaves the stored text as it was
    } cases[] = {
        {"{not json", "preference AppConfig: the stored text is not JSON", 2, true},
        {R"(["a list"])", "preference AppConfig: the stored text is not a JSON object of records, got array", 2, true},
        {R"({"cfg_fixtures::Audio":{"volume":"loud"},"cfg_fixtures::Controls":{"sensitivity":3}})",
         "preference AppConfig: not a valid cfg_fixtures::Audio record: Audio.volume: expected a number, got string; "
         "it loads as its defaults",
         1, false},
        {R"({"cfg_fixtures::Audio":5,"cfg_fixtures::Controls":{"sensitivity":3}})",
         "preference AppConfig: not a valid cfg_fixtures::Audio record", 1, false},
    };
    for (const auto& c : cases) {
        // The framework sets the fixture up once for the whole case, so each row rebuilds it by
        // hand to get empty preferences and an engine without earlier records.
        TearDown();
        SetUp();
        // Must come before AddLoader, which reads the store at once.
        eng::Preferences::SetString(kKey, c.stored);
        eng::ScopedLogCapture log;
        DefaultsFiller& filler = AddLoader();
        EXPECT_EQ(log->Count(eng::LogLevel::Exception), 0u) << c.stored;
        // An ASSERT, because the lines below read entries()[0], which would not exist if nothing
        // had been logged.
        ASSERT_EQ(log->Count(eng::LogLevel::Error), 1u) << c.stored;
        EXPECT_NE(log->entries()[0].message.find(c.message), std::string::npos) << log->entries()[0].message;
        EXPECT_EQ(log->entries()[0].context, "Config");
        // The message is meant for the reader of the log, so the JSON library's own exception text
        // must not show through.
        EXPECT_EQ(log->entries()[0].message.find("json.exception"), std::string::npos) << log->entries()[0].message;
        // The unreadable record is a fresh one with its defaults; the one after it is read as stored.
        EXPECT_EQ(filler.defaults, c.defaults) << c.stored;
        ASSERT_NE(Audio::Instance(), nullptr) << c.stored;
        ASSERT_NE(Controls::Instance(), nullptr) << c.stored;
        EXPECT_EQ(Audio::Instance()->volume, 0.75f) << c.stored;
        // With the whole text unreadable Controls takes the filler's 7. With just Audio broken it
        // keeps its stored 3, so one bad record does not stop the next.
        EXPECT_EQ(Controls::Instance()->sensitivity, c.defaults == 2 ? 7 : 3) << c.stored;
        EXPECT_EQ(tev::TevAppConfigLoader::configs().size(), 2u);

        engine_->SetPaused(true);
        // Text that could not be read as records may still be repaired by hand, so the save
        // refuses to overwrite it and says so.
        if (c.textKept) {
            EXPECT_EQ(Stored(), c.stored);
            EXPECT_TRUE(log->Contains(eng::LogLevel::Error, "the records are not saved, to keep the stored text"));
        } else {
            EXPECT_EQ(Stored(), R"({"cfg_fixtures::Audio":{"volume":0.75,"music":true},)"
                                R"("cfg_fixtures::Controls":{"sensitivity":3,"invert":false,"layout":"qwerty"}})");
        }
    }
}

// Runs the engine once over the file store in `dir`, with a loader object,
// then closes the window: a quit without a pause.
void RunOnce(const std::filesystem::path& dir, const std::function<void(DefaultsFiller&)>& body) {
    // Reset before and after the run, so what a second run reads has to come from the files in the
    // folder and not from memory.
    eng::Preferences::ResetForTest();
    eng::EngineConfig config;
    config.dataDir = dir;  // the file store in the data folder
    auto engine = std::make_unique<eng::Engine>(config);
    // The data module is installed before the loader object is made, as the loader reads the
    // preferences on being added.
    eng::InstallDataModule(*engine);
    eng::SceneObject* object = eng::SceneObject::Create("Config");
    DefaultsFiller& filler = object->AddComponent<DefaultsFiller>();
    object->AddComponent<tev::TevAppConfigLoader>();
    // Runs after the load, so the body sees loaded records. To capture what the load itself logs,
    // a caller has to open its capture before calling RunOnce.
    body(filler);
    // This is the quit that saves. The engine is destroyed after it, and the preferences are reset
    // last.
    engine->Shutdown();
    engine.reset();
    eng::Preferences::ResetForTest();
}

std::filesystem::path FreshDataDir(const std::string& name) {
    // The process id keeps test processes that run at the same time out of each other's folder.
    // The removal below clears what an earlier process with the same id may have left.
    const auto dir = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

TEST(AppConfigRuns, TwoRecordTypesSurvivePauseQuitAndASecondRun) {
    const auto dir = FreshDataDir("foundation-config");
    RunOnce(dir, [&](DefaultsFiller& filler) {
        EXPECT_EQ(filler.defaults, 2);
        Audio::Instance()->volume = 0.25f;
        // The volume is set before this pause and the Controls values after it, so the second run
        // shows the result of both ways of saving.
        eng::Engine::Current().SetPaused(true);  // saved on pause
        eng::Engine::Current().SetPaused(false);
        Controls::Instance()->sensitivity = 9;  // changed after the pause: saved at quit
        Controls::Instance()->invert = true;
    });
    RunOnce(dir, [&](DefaultsFiller& filler) {
        // Zero defaults with two records received means that both were read from disk. Fresh
        // records would have 0.75 and 7.
        EXPECT_EQ(filler.defaults, 0);
        EXPECT_EQ(filler.received, 2);
        EXPECT_EQ(Audio::Instance()->volume, 0.25f);
        EXPECT_TRUE(Audio::Instance()->music);
        EXPECT_EQ(Controls::Instance()->sensitivity, 9);
        EXPECT_TRUE(Controls::Instance()->invert);
    });
    std::filesystem::remove_all(dir);
}

// A text that is not UTF-8 made the save throw, so nothing was stored; a NaN
// was stored as null, which the next load refused, and every record after it
// with it.
TEST(AppConfigRuns, ATextThatIsNotUtf8AndANonFiniteFloatAreSavedAndTheNextRunLoadsEveryRecord) {
    // JSON has no number for NaN or for an infinity, so either one needs a replacement when it is
    // saved.
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(bad);
        const auto dir = FreshDataDir("foundation-config-bad-values");
        RunOnce(dir, [&](DefaultsFiller&) {
            // Opened inside the body and closed with it, so it covers the save on pause and not
            // the one at quit.
            eng::ScopedLogCapture log;
            Audio::Instance()->volume = bad;
            Audio::Instance()->music = false;
            Controls::Instance()->sensitivity = 9;
            // Neither byte forms valid UTF-8: E9 would need two continuation bytes after it and FF
            // does not occur in UTF-8. The space and the exclamation mark also end the hex
            // escapes, which would take in any hex digits that followed.
            Controls::Instance()->layout = "caf\xE9 \xFF!";  // Latin-1 bytes
            eng::Engine::Current().SetPaused(true);
            EXPECT_EQ(log->Count(eng::LogLevel::Exception), 0u);
            EXPECT_EQ(log->Count(eng::LogLevel::Error), 0u);
            // The one warning is for the number. The replaced text bytes are stored without a line
            // of their own.
            ASSERT_EQ(log->Count(eng::LogLevel::Warning), 1u);
            EXPECT_EQ(log->entries()[0].message,
                      "TevAppConfigLoader: cfg_fixtures::Audio.volume is not a finite number; its default 1.0 is "
                      "stored in its place");
            EXPECT_EQ(log->entries()[0].context, "Config");
        });
        eng::ScopedLogCapture log;  // over the whole second run, its load included
        RunOnce(dir, [&](DefaultsFiller& filler) {
            EXPECT_EQ(filler.defaults, 0);  // both read back
            EXPECT_EQ(filler.received, 2);
            // The replacement was the constructor's 1.0 and not the filler's 0.75, and it was read
            // back as an ordinary stored value.
            EXPECT_EQ(Audio::Instance()->volume, 1.0f);  // the constructor's value
            EXPECT_FALSE(Audio::Instance()->music);
            EXPECT_EQ(Controls::Instance()->sensitivity, 9);
            // Each bad byte became one U+FFFD, and the characters around them are kept.
            EXPECT_EQ(Controls::Instance()->layout, "caf\uFFFD \uFFFD!");
        });
        // What the first run stored needs no repair: neither the load nor the saves of the second
        // run log a warning or an error.
        EXPECT_EQ(log->Count(eng::LogLevel::Warning) + log->Count(eng::LogLevel::Error) +
                      log->Count(eng::LogLevel::Exception),
                  0u);
        std::filesystem::remove_all(dir);
    }
}

TEST(AppConfigContracts, RecordTypesAreFoundAsChildrenOfTheBaseAndInstancesNeedARun) {
    EXPECT_EQ(Audio::Instance(), nullptr);  // outside an engine run
    // An instance belongs to an engine run, so setting one without an engine throws, while reading
    // one just gives null.
    EXPECT_THROW(Audio::SetInstance(std::make_shared<Audio>()), tev::InvalidOperationException);
    {
        eng::Engine engine;
        auto record = std::make_shared<Audio>();
        // Setting an instance by hand touches that type alone: Controls stays null and the
        // loader's list stays empty.
        Audio::SetInstance(record);
        EXPECT_EQ(Audio::Instance(), record);
        EXPECT_EQ(Controls::Instance(), nullptr);
        EXPECT_TRUE(tev::TevAppConfigLoader::configs().empty());
    }
    const tev::TevType* base = tev::TevTypeRegistry::Of<tev::TevAppConfigBase>();
    ASSERT_NE(base, nullptr);
    // The loader finds record types as children of the base, so this link must hold for a
    // registered record to be loaded at all.
    EXPECT_TRUE(tev::TevTypeRegistry::Of<Audio>()->IsAssignableTo(*base));
    EXPECT_TRUE(base->IsAssignableTo(*tev::TevTypeRegistry::Of<tev::ITevAppConfig>()));
    EXPECT_EQ(tev::TevPrefKeyExt::Key(tev::TevAppPrefs::AppConfig), "AppConfig");
    EXPECT_EQ(static_cast<int>(tev::TevAppPrefs::AppConfig), 0);
    EXPECT_NE(tev::TevAppConfigOps::Find(typeid(Controls)), nullptr);
    // The base has no operations of its own, as it is not a record that could be read or written.
    EXPECT_EQ(tev::TevAppConfigOps::Find(typeid(tev::TevAppConfigBase)), nullptr);

    cfg_fixtures::Holder holder;
    auto own = std::make_shared<cfg_fixtures::SelfDefaulting>();
    holder.SetConfig(own);
    // Called through the interface, yet it reaches the object still held in own, which shows that
    // the holder shares it and makes no copy.
    holder.Config()->LoadDefaults();
    EXPECT_TRUE(own->loaded);
}

}  // namespace
