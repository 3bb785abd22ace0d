// The level and user records in the preferences store, their services and
// the auto-save at quit.
#include <gtest/gtest.h>

#include "levelflow_fixture.h"

namespace levelflow_test {
namespace {

using tuk::TukAutoSaveService;
using tuk::TukLevelInfoService;
using tuk::TukUserInfoService;

// Checks how the level and user records travel between memory and the preferences store. A
// service's Construct reads its record, or stores a new one when the key is absent or its text
// does not fit; changes then stay in memory until Save, which the auto-save service brings about
// at shutdown. Stored texts are compared exactly, so property order and spacing count. Services
// are either placed in a scene, where steps run their hooks, or made on the stack, where only
// explicit calls act on them.
class RecordsTest : public LevelFlowFixture {};

TEST_F(RecordsTest, FirstRunStoresTheExactNewRecords) {
    tuk::ITukLevelInfoService* levelInfo = TukLevelInfoService::Instance();
    ASSERT_NE(levelInfo, nullptr);
    levelInfo->Construct({});
    eng::SceneObject::Create("Users")->AddComponent<TukUserInfoService>();
    Step();  // the user service reads its record in its start hook

    EXPECT_EQ(Stored("LevelInfo"), kNewLevelRecord);
    EXPECT_EQ(Stored("UserInfo"), kNewUserRecord);
    ASSERT_NE(TukUserInfoService::Instance()->UserInfo(), nullptr);
    EXPECT_EQ(TukUserInfoService::Instance()->UserInfo()->UserName, "You");
}

TEST_F(RecordsTest, AStoredLevelRecordIsReadAndNotWrittenAgain) {
    struct Case {
        std::string stored;
        int current, fake;
    };
    const Case cases[] = {
        {R"({"CurrentLevelIndex":3,"FakeLevelIndex":12})", 3, 12},
        {R"({"CurrentLevelIndex":2})", 2, 0},          // missing property keeps its initial value
        {R"({"FakeLevelIndex":5,"Coins":40})", 0, 5},  // unknown property is ignored
        {R"( { "CurrentLevelIndex" : 1 , "FakeLevelIndex" : 1 } )", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        eng::Preferences::SetString("LevelInfo", c.stored);
        TukLevelInfoService service;  // not in a scene: only its record operations are used
        service.Construct({});
        ASSERT_NE(service.LevelInfo(), nullptr);
        EXPECT_EQ(service.LevelInfo()->CurrentLevelIndex, c.current);
        EXPECT_EQ(service.LevelInfo()->FakeLevelIndex, c.fake);
        // Reading must not tidy the text: the missing property, the unknown one and the extra
        // spaces are all still as they were afterwards.
        EXPECT_EQ(Stored("LevelInfo"), c.stored);
    }
    EXPECT_EQ(log->Count(eng::LogLevel::Error), 0u);
}

TEST_F(RecordsTest, AnInvalidStoredRecordIsReportedAndReplaced) {
    struct Case {
        std::string key, stored, replacement;
    };
    // The large index is 2^32 + 2: cut down to a 32-bit int it would pass as level 2, so it has to
    // be refused as out of range.
    const Case cases[] = {
        {"LevelInfo", "not json at all", kNewLevelRecord},
        {"LevelInfo", R"({"CurrentLevelIndex":"two","FakeLevelIndex":0})", kNewLevelRecord},
        {"LevelInfo", R"([1,2])", kNewLevelRecord},
        {"LevelInfo", R"({"CurrentLevelIndex":null})", kNewLevelRecord},
        {"LevelInfo", R"({"CurrentLevelIndex":1)", kNewLevelRecord},
        {"LevelInfo", R"({"CurrentLevelIndex":4294967298,"FakeLevelIndex":0})", kNewLevelRecord},
        {"LevelInfo", R"({"CurrentLevelIndex":true})", kNewLevelRecord},
        {"UserInfo", R"({"UserName":5})", kNewUserRecord},
        {"UserInfo", "\"You\"", kNewUserRecord},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // The log is emptied per case, so the count of one below belongs to this text alone.
        log->Clear();
        eng::Preferences::SetString(c.key, c.stored);
        if (c.key == "LevelInfo") {
            TukLevelInfoService service;
            ASSERT_NO_THROW(service.Construct({}));
            ASSERT_NE(service.LevelInfo(), nullptr);
            EXPECT_EQ(service.LevelInfo()->CurrentLevelIndex, 0);
        } else {
            TukUserInfoService service;
            ASSERT_NO_THROW(service.Construct({}));
            ASSERT_NE(service.UserInfo(), nullptr);
            EXPECT_EQ(service.UserInfo()->UserName, "You");
        }
        EXPECT_EQ(Stored(c.key), c.replacement);
        // A fatal check, because back() on an empty list of entries is undefined.
        ASSERT_EQ(log->Count(eng::LogLevel::Error), 1u);
        const std::string line = log->entries().back().message;
        // The key and the reason, never the stored text or the parser's echo of it.
        EXPECT_NE(line.find('"' + c.key + '"'), std::string::npos) << line;
        EXPECT_EQ(line.find(c.stored), std::string::npos) << line;
        EXPECT_EQ(line.find("last read"), std::string::npos) << line;
        EXPECT_EQ(line.find("[json.exception"), std::string::npos) << line;
    }
    // A text that breaks off says where.
    log->Clear();
    // The word has no quotes, so the parser stops at it; the message may give the place but not
    // the text found there.
    eng::Preferences::SetString("LevelInfo", R"({"CurrentLevelIndex":secret})");
    TukLevelInfoService service;
    service.Construct({});
    ASSERT_EQ(log->Count(eng::LogLevel::Error), 1u);
    const std::string line = log->entries().back().message;
    EXPECT_NE(line.find("line 1, column"), std::string::npos) << line;
    EXPECT_EQ(line.find("secret"), std::string::npos) << line;
}

TEST_F(RecordsTest, EveryReaderSharesTheOneLevelRecord) {
    tuk::ITukLevelInfoService* levelInfo = TukLevelInfoService::Instance();
    levelInfo->Construct({});
    // The change goes through a pointer into the service's own record, which is why the next
    // lookup sees 7 while the store still has 0.
    levelInfo->LevelInfo()->FakeLevelIndex = 7;
    EXPECT_EQ(TukLevelInfoService::Instance()->LevelInfo()->FakeLevelIndex, 7);
    EXPECT_EQ(Stored("LevelInfo"), kNewLevelRecord);  // in memory until saved
    levelInfo->Save();
    EXPECT_EQ(Stored("LevelInfo"), R"({"CurrentLevelIndex":0,"FakeLevelIndex":7})");
}

TEST_F(RecordsTest, SavingBeforeAnyRecordWasReadWritesNothing) {
    eng::Preferences::SetString("LevelInfo", R"({"CurrentLevelIndex":2,"FakeLevelIndex":9})");
    TukLevelInfoService levelInfo;
    TukUserInfoService userInfo;
    // Neither service was constructed. A Save that wrote a default record here would wipe level 2
    // and create a user key that nobody asked for.
    levelInfo.Save();
    userInfo.Save();
    EXPECT_EQ(Stored("LevelInfo"), R"({"CurrentLevelIndex":2,"FakeLevelIndex":9})");
    EXPECT_FALSE(eng::Preferences::HasKey("UserInfo"));
}

// A user service that checks, when it saves, that the level record is already stored.
class OrderCheckingUserService : public TukUserInfoService {
public:
    void Save() override {
        // The store is read before the base class writes, and a further save overwrites the last
        // reading, so after shutdown this holds what the final save saw.
        levelRecordAtUserSave = eng::Preferences::GetString("LevelInfo");
        TukUserInfoService::Save();
    }
    std::string levelRecordAtUserSave;
};

TEST_F(RecordsTest, QuittingSavesTheLevelRecordBeforeTheUserRecord) {
    auto& users = eng::SceneObject::Create("Users")->AddComponent<OrderCheckingUserService>();
    eng::SceneObject::Create("AutoSave")->AddComponent<TukAutoSaveService>();
    Step(2);  // auto-save gathers the services; the user service reads its record
    tuk::ITukLevelInfoService* levelInfo = TukLevelInfoService::Instance();
    levelInfo->Construct({});
    // Changed in memory only: the store still has index 0, so a user save that came first would
    // record 0 instead of 4.
    levelInfo->LevelInfo()->CurrentLevelIndex = 4;
    users.UserInfo()->UserName = "Ada";

    engine->Shutdown();
    EXPECT_EQ(users.levelRecordAtUserSave, R"({"CurrentLevelIndex":4,"FakeLevelIndex":0})");
    EXPECT_EQ(Stored("UserInfo"), R"({"UserName":"Ada"})");
}

TEST_F(RecordsTest, AutoSaveWithoutServicesQuitsQuietly) {
    auto& autoSave = eng::SceneObject::Create("AutoSave")->AddComponent<TukAutoSaveService>();
    autoSave.Construct({nullptr, nullptr});
    // This text is not a valid record, so a read by a level service would have replaced it and a
    // save overwritten it; finding it unchanged shows that neither took place.
    eng::Preferences::SetString("LevelInfo", "kept");
    engine->Shutdown();
    EXPECT_EQ(Stored("LevelInfo"), "kept");
}

TEST_F(RecordsTest, AutoSaveRejectsACollaboratorOfTheWrongKind) {
    auto& autoSave = eng::SceneObject::Create("AutoSave")->AddComponent<TukAutoSaveService>();
    auto& group = eng::SceneObject::Create("NotAService")->AddComponent<eng::CanvasGroup>();
    EXPECT_THROW(autoSave.Construct({&group, nullptr}), tev::InvalidCastException);
    tuk::ITukLevelInfoService* levelInfo = TukLevelInfoService::Instance();
    // The order is level service, then user service. The same object fits the first place and is
    // refused in the second.
    EXPECT_THROW(autoSave.Construct({levelInfo, levelInfo}), tev::InvalidCastException);
}

TEST_F(RecordsTest, AServiceThatWakesAfterTheInstanceWasSettledDestroysItself) {
    // The lookup has to come first: it settles the instance, and so the copy is the one that gives
    // way.
    tuk::ITukLevelInfoService* first = TukLevelInfoService::Instance();
    // The Ref turns false once its object is destroyed; a raw pointer could not be tested after
    // that.
    eng::Ref<eng::SceneObject> copy(eng::SceneObject::Create("Copy"));
    copy->AddComponent<TukLevelInfoService>();
    Step();
    EXPECT_FALSE(copy);
    EXPECT_EQ(TukLevelInfoService::Instance(), first);
}

}  // namespace
}  // namespace levelflow_test
