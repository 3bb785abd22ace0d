// The player's stored progress and identity, and the services that own them.
//
// Two records live in the preferences store as JSON text:
//   "LevelInfo"  {"CurrentLevelIndex":0,"FakeLevelIndex":0}  which level to load,
//                and how many levels the player has advanced
//   "UserInfo"   {"UserName":"You"}                          a display name
// Each is owned by a global service that reads it once (creating and saving
// it when it is absent) and saves it on request; the auto-save service saves
// both when the application quits.
//
//   if (ITukLevelInfoService* info = TukLevelInfoService::Instance()) {
//       info->Construct({});                     // reads or creates the record
//       info->LevelInfo()->FakeLevelIndex;       // the one shared record object
//   }
//
// A stored text that is not a valid record is reported with an error line
// naming the key and the text, and is then treated as absent: a new record
// replaces it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/log.h"
#include "engine/data/enum_names.h"
#include "foundation/contracts.h"
#include "foundation/json_record.h"
#include "foundation/prefs.h"
#include "foundation/singleton.h"

namespace tuk {

// Preference keys of the framework; the key is the member's name.
// CurrentLevel and UnlockedMaxLevel are declared for other games and unused here.
enum class TukPrefKeys : std::int32_t { LevelInfo = 0, UserInfo = 1, CurrentLevel = 2, UnlockedMaxLevel = 3 };

}  // namespace tuk

ENG_ENUM_NAMES(tuk::TukPrefKeys, "LevelInfo", "UserInfo", "CurrentLevel", "UnlockedMaxLevel")

namespace tuk {

// The level record.
class TukLevelInfoEntity {
public:
    TukLevelInfoEntity() = default;

    // The number of the level to load, which is also its position in the catalogue.
    std::int32_t CurrentLevelIndex = 0;
    // How many levels the player has advanced; only grows.
    std::int32_t FakeLevelIndex = 0;
};
TEV_JSON_RECORD(TukLevelInfoEntity, CurrentLevelIndex, FakeLevelIndex)

// The user record.
class TukUserInfoEntity {
public:
    TukUserInfoEntity() = default;
    explicit TukUserInfoEntity(std::string userName) : UserName(std::move(userName)) {}

    std::string UserName;
};
TEV_JSON_RECORD(TukUserInfoEntity, UserName)

class ITukLevelInfoService : public virtual tev::ITevConstructible,
                             public virtual tev::ITevInitializable,
                             public virtual tev::ITevNamable {
public:
    // The service's one record object (null until Construct has run). Whoever
    // changes it changes it for every reader.
    virtual std::shared_ptr<TukLevelInfoEntity> LevelInfo() const = 0;
    // Stores the record under "LevelInfo".
    virtual void Save() = 0;
};

class ITukUserInfoService : public virtual tev::ITevConstructible,
                            public virtual tev::ITevInitializable,
                            public virtual tev::ITevNamable {
public:
    virtual std::string DefaultUserName() const = 0;
    // The user record (null until Construct has run).
    virtual std::shared_ptr<TukUserInfoEntity> UserInfo() const = 0;
    // Stores the record under "UserInfo".
    virtual void Save() = 0;
};

class ITukAutoSaveService : public virtual tev::ITevConstructible,
                            public virtual tev::ITevInitializable,
                            public virtual tev::ITevNamable {};

namespace detail {
// The record stored under `key`: nothing when the key is absent or its text
// empty. A text that is not a valid T reads as nothing; `problem` (when
// given) then receives the reason.
template <class T>
std::optional<T> ReadStoredRecord(TukPrefKeys key, std::string* problem = nullptr) {
    try {
        return tev::TevPrefKeyExt::GetObject<T>(key);
    } catch (const std::exception& e) {
        if (problem) *problem = e.what();
        return std::nullopt;
    }
}
// Logs the error line about an invalid stored record.
void ReportInvalidStoredRecord(TukPrefKeys key, const std::string& problem, const eng::Object* context);
}  // namespace detail

// Owns the level record. It has no start hook: the level load service
// constructs it.
class TukLevelInfoService : public tev::TevGlobalSingletonBase<ITukLevelInfoService, TukLevelInfoService>,
                            public virtual ITukLevelInfoService {
public:
    std::shared_ptr<TukLevelInfoEntity> LevelInfo() const final { return levelInfo_; }
    // Stores the record; does nothing while there is none (so a store that
    // was never read is never overwritten).
    void Save() final;
    // `deps` is not read. Reads the stored record; when there is none (or it
    // is not valid), makes one with both counts 0 and saves it at once.
    void Construct(const tev::TevDeps& deps) override;

protected:
    void SetLevelInfo(std::shared_ptr<TukLevelInfoEntity> value) { levelInfo_ = std::move(value); }

private:
    std::shared_ptr<TukLevelInfoEntity> levelInfo_;
};

// Owns the user record; reads it in its own start hook.
class TukUserInfoService : public tev::TevGlobalSingletonBase<ITukUserInfoService, TukUserInfoService>,
                           public virtual ITukUserInfoService {
public:
    std::string DefaultUserName() const override { return defaultUserName_; }
    std::shared_ptr<TukUserInfoEntity> UserInfo() const override { return userInfo_; }
    // `deps` is not read. Reads the stored record; when there is none (or it
    // is not valid), makes one named DefaultUserName and saves it at once.
    void Construct(const tev::TevDeps& deps) override;
    // Stores the record; does nothing while there is none.
    void Save() override;

protected:
    virtual void SetDefaultUserName(std::string value) { defaultUserName_ = std::move(value); }
    virtual void SetUserInfo(std::shared_ptr<TukUserInfoEntity> value) { userInfo_ = std::move(value); }
    // Construct with no collaborators.
    void OnReady() override;

private:
    std::string defaultUserName_ = "You";
    std::shared_ptr<TukUserInfoEntity> userInfo_;
};

// Saves the level record, then the user record, when the application quits.
class TukAutoSaveService : public tev::TevGlobalSingletonBase<ITukAutoSaveService, TukAutoSaveService>,
                           public virtual ITukAutoSaveService {
public:
    // deps[0]: the level info service, deps[1]: the user info service (each
    // may be null; another kind raises InvalidCastException).
    void Construct(const tev::TevDeps& deps) override;

protected:
    // Gathers both services through their global instances and constructs itself.
    void OnReady() override;
    // Saves what it holds (a service that is gone is skipped), then marks the
    // singleton as shutting down.
    void OnAppQuitting() override;

    ITukLevelInfoService* LevelInfoService() const { return levelInfoService_.get(); }
    void SetLevelInfoService(ITukLevelInfoService* value) { levelInfoService_.Reset(value); }
    ITukUserInfoService* UserInfoService() const { return userInfoService_.get(); }
    void SetUserInfoService(ITukUserInfoService* value) { userInfoService_.Reset(value); }

private:
    eng::Ref<ITukLevelInfoService> levelInfoService_;
    eng::Ref<ITukUserInfoService> userInfoService_;
};

}  // namespace tuk
