/*
 * Reads the player's two records from the preferences store, replaces an absent or invalid one
 * with a new record, and writes them back on request. The level record is read when another object
 * calls Construct, while the user service calls its own from OnReady. The auto-save service holds
 * references to both services and asks them to save at quit.
 */
#include "levelflow/level_records.h"

#include "engine/core/data_file.h"
#include "engine/data/registry.h"

namespace tuk {

namespace detail {

// The line names the key, where the text breaks and why, but not the stored
// text itself, as the scene and settings readers do.
void ReportInvalidStoredRecord(TukPrefKeys key, const std::string& problem, const eng::Object* context) {
    eng::Log::Error("Preference \"" + tev::TevPrefKeyExt::Key(key) + "\" is not a valid record (" +
                        eng::JsonErrorReason(problem) + "); a new record replaces it",
                    context);
}

}  // namespace detail

// ---- TukLevelInfoService -----------------------------------------------------

void TukLevelInfoService::Save() {
    if (!levelInfo_) return;
    tev::TevPrefKeyExt::SetObject(TukPrefKeys::LevelInfo, *levelInfo_);
}

void TukLevelInfoService::Construct(const tev::TevDeps& /*deps*/) {
    std::string problem;
    std::optional<TukLevelInfoEntity> stored =
        detail::ReadStoredRecord<TukLevelInfoEntity>(TukPrefKeys::LevelInfo, &problem);
    // An absent key leaves `problem` empty, so a first run logs nothing; both cases still end in a
    // new record below.
    if (!problem.empty()) detail::ReportInvalidStoredRecord(TukPrefKeys::LevelInfo, problem, this);
    if (stored) {
        // LevelInfo hands out this same object, so changes made through it are what Save writes.
        // Running Construct again makes another object, and pointers taken earlier then no longer
        // reach the saved one.
        SetLevelInfo(std::make_shared<TukLevelInfoEntity>(*stored));
        return;
    }
    SetLevelInfo(std::make_shared<TukLevelInfoEntity>());
    // Must follow SetLevelInfo, because Save writes the member and returns early while it is null.
    Save();
}

// ---- TukUserInfoService ------------------------------------------------------

void TukUserInfoService::Construct(const tev::TevDeps& /*deps*/) {
    std::string problem;
    std::optional<TukUserInfoEntity> stored =
        detail::ReadStoredRecord<TukUserInfoEntity>(TukPrefKeys::UserInfo, &problem);
    if (!problem.empty()) detail::ReportInvalidStoredRecord(TukPrefKeys::UserInfo, problem, this);
    if (stored) {
        SetUserInfo(std::make_shared<TukUserInfoEntity>(*stored));
        return;
    }
    // The default name matters only here: changing it after a record exists does not rename the
    // user.
    SetUserInfo(std::make_shared<TukUserInfoEntity>(DefaultUserName()));
    Save();
}

void TukUserInfoService::Save() {
    if (!userInfo_) return;
    tev::TevPrefKeyExt::SetObject(TukPrefKeys::UserInfo, *userInfo_);
}

void TukUserInfoService::OnReady() { Construct({}); }

// ---- TukAutoSaveService ------------------------------------------------------

void TukAutoSaveService::Construct(const tev::TevDeps& deps) {
    SetLevelInfoService(tev::DepAs<ITukLevelInfoService>(deps, 0));
    SetUserInfoService(tev::DepAs<ITukUserInfoService>(deps, 1));
}

void TukAutoSaveService::OnReady() {
    ITukLevelInfoService* levelInfo = TukLevelInfoService::Instance();
    ITukUserInfoService* userInfo = TukUserInfoService::Instance();
    // The order must match the positions Construct reads: level service at 0, user service at 1.
    Construct({levelInfo, userInfo});
}

void TukAutoSaveService::OnAppQuitting() {
    if (ITukLevelInfoService* levelInfo = LevelInfoService()) levelInfo->Save();
    if (ITukUserInfoService* userInfo = UserInfoService()) userInfo->Save();
    TevGlobalSingletonBase::OnAppQuitting();
}

}  // namespace tuk

ENG_REGISTER_COMPONENT(tuk::TukLevelInfoService, "TukLevelInfoService");
ENG_REGISTER_COMPONENT(tuk::TukUserInfoService, "TukUserInfoService");
ENG_REGISTER_COMPONENT(tuk::TukAutoSaveService, "TukAutoSaveService");
