/*
 * Builds a catalogue of level scenes from the build settings and uses the stored level record to
 * choose which one to load. The start hook fills the catalogue, subscribes to the scene manager
 * and then loads the level the record points at. Scene callbacks become OnLoad and OnUnLoad
 * records, while the listener component turns bus records into calls on the service and follows
 * each win or loss with OnEnd. CurrentLevelIndex is used both as a level number and as a catalogue
 * position, which agree only while the scenes are numbered 0, 1, 2, ... in build order.
 */
#include "levelflow/level_load.h"

#include <charconv>
#include <filesystem>
#include <limits>
#include <regex>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "foundation/errors.h"
#include "foundation/message_bus.h"
#include "foundation/text.h"

namespace tuk {

namespace {

// The decimal number of a run of digits; std::out_of_range when it does not
// fit a 32-bit signed integer.
int ParseLevelNumber(const std::string& digits, const std::string& sceneName) {
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Tested before the general check below, which would otherwise report a number such as
    // 2147483648 as not being a number.
    if (error == std::errc::result_out_of_range)
        throw std::out_of_range("level number " + digits + " of scene '" + sceneName +
                                "' is too large for a 32-bit integer");
    // An empty run sets an error, and "3a" stops before the end of the text. Both are rejected, so
    // no entry gets a half-read number.
    if (error != std::errc() || end != digits.data() + digits.size())
        throw tev::FormatException("level number '" + digits + "' of scene '" + sceneName + "' is not a number");
    return value;
}

}  // namespace

// ---- TukLevelLoadService -----------------------------------------------------

void TukLevelLoadService::Bind(eng::TypeBinder<TukLevelLoadService>& b) {
    // LoadNextLevel reads this flag without resetting it, so it applies to each advance for as
    // long as it is set.
    b.Field("willSkipTutorialLevelsTheNextTime", &TukLevelLoadService::willSkipTutorialLevelsTheNextTime);
}

// The order matters: Construct fills the catalogue that RestartLevel searches, and the scene
// callbacks must be in place before the first load so that its OnLoad record is published.
void TukLevelLoadService::OnReady() {
    ITukLevelInfoService* levelInfo = TukLevelInfoService::Instance();
    Construct({levelInfo});
    RegisterEventHandlers();
    BootSceneLoaderConfiguration();
    RestartLevel();
}

void TukLevelLoadService::Construct(const tev::TevDeps& deps) {
    levelInfoService_.Reset(tev::DepAs<ITukLevelInfoService>(deps, 0));
    if (ITukLevelInfoService* levelInfo = LevelInfoService()) {
        // The info service is constructed here, before RestartLevel asks it for the record.
        levelInfo->Construct({});
    } else {
        // The catalogue is still built without the service; later loads stop in RecordOrReport,
        // which logs the reason.
        eng::Log::Error("TukLevelLoadService: no level info service; no level can be loaded", this);
    }

    const std::regex levelPattern(LevelScenePrefix() + LevelSceneLevelIndexRegex());
    const std::regex tutorialPattern(TutorialLevelScenePrefix() + LevelSceneLevelIndexRegex());
    const std::regex numberPattern(LevelSceneLevelIndexRegex());

    // Cleared first, so that a second Construct rebuilds the catalogue instead of doubling it.
    levelScenes_.clear();
    const int count = eng::SceneManager::sceneCountInBuildSettings();
    // Walking the build indexes upwards makes catalogue order equal build order, which advancing
    // by position relies on.
    for (int buildIndex = 0; buildIndex < count; ++buildIndex) {
        const std::string path = eng::SceneManager::GetScenePathByBuildIndex(buildIndex);
        // Reduces "Scenes/Level3.json" to "Level3", so that folder names cannot match the
        // patterns.
        const std::string name = std::filesystem::path(path).stem().string();
        bool isTutorial = false;
        // The tutorial pattern goes first because a name like "TutorialLevel2" also contains
        // "Level2" and would pass as an ordinary level.
        if (std::regex_search(name, tutorialPattern)) {
            isTutorial = true;
        } else if (!std::regex_search(name, levelPattern)) {
            continue;
        }
        // Searched without the prefix, so the match holds the digits alone. The match keeps
        // iterators into name, which must therefore be a named string that outlives it.
        std::smatch digits;
        std::regex_search(name, digits, numberPattern);
        auto entry = std::make_shared<TukLevelScene>();
        entry->IsTutorial = isTutorial;
        // May throw, which ends Construct with this scene and the later ones not in the catalogue.
        entry->LevelIndex = ParseLevelNumber(digits.str(), name);
        entry->BuildIndex = buildIndex;
        entry->Name = name;
        entry->Path = path;
        levelScenes_.push_back(std::move(entry));
    }

    // An empty catalogue leaves this true. LoadNextLevel does not act on it then, as its loop
    // breaks on the position check first.
    isAllTutorialLevelScenes_ = true;
    for (const auto& entry : levelScenes_) {
        if (!entry->IsTutorial) isAllTutorialLevelScenes_ = false;
    }
    ReportCatalogueGap();
}

// Every lookup takes a level's number for its position in the catalogue, so the
// numbers must run 0, 1, 2, ... in build order. A build that breaks this (Level0
// then Level2) would silently loop on its first level: it is reported once here.
void TukLevelLoadService::ReportCatalogueGap() const {
    for (std::size_t position = 0; position < levelScenes_.size(); ++position) {
        const TukLevelScene& entry = *levelScenes_[position];
        if (entry.LevelIndex == static_cast<int>(position)) continue;
        eng::Log::Error("TukLevelLoadService: level scene '" + entry.Name + "' (build index " +
                            std::to_string(entry.BuildIndex) + ") carries the number " +
                            std::to_string(entry.LevelIndex) + " where the level numbers expect " +
                            std::to_string(position) +
                            "; level scenes must be numbered 0, 1, 2, ... without gaps in build order",
                        this);
        // One report is enough: a single missing number shifts the entries after it, and they
        // would all be reported for the same cause.
        return;
    }
}

// When two scenes carry the same number, the earlier one in build order is returned.
std::shared_ptr<TukLevelScene> TukLevelLoadService::FindByLevelIndex(int levelIndex) const {
    for (const auto& entry : levelScenes_) {
        if (entry->LevelIndex == levelIndex) return entry;
    }
    return nullptr;
}

// Null means the scene is not a level; the scene callbacks then publish nothing for it.
std::shared_ptr<TukLevelScene> TukLevelLoadService::FindByBuildIndex(int buildIndex) const {
    for (const auto& entry : levelScenes_) {
        if (entry->BuildIndex == buildIndex) return entry;
    }
    return nullptr;
}

// The caller gets the service's own record, not a copy: changes made through it are what Save
// writes. A non-null result also proves that LevelInfoService() is set, so callers use it
// afterwards without a check.
std::shared_ptr<TukLevelInfoEntity> TukLevelLoadService::RecordOrReport(const char* action) {
    ITukLevelInfoService* levelInfo = LevelInfoService();
    std::shared_ptr<TukLevelInfoEntity> record = levelInfo ? levelInfo->LevelInfo() : nullptr;
    if (!record) eng::Log::Error(std::string("TukLevelLoadService: no level record to ") + action, this);
    return record;
}

void TukLevelLoadService::LoadLevel(int levelIndex) {
    if (std::shared_ptr<TukLevelScene> entry = FindByLevelIndex(levelIndex)) {
        // The form without a mode replaces the open scenes. The returned operation is dropped,
        // since the scene callback announces the finished load.
        entry->LoadAsync();
        return;
    }
    // The two texts tell a build without level scenes from a catalogue that lacks this number.
    const char* format = levelScenes_.empty()
                             ? "Couldn't load level at index '{0}' because of not found in build settings"
                             : "Couldn't load level at index '{0}' because of not found in level scenes indexes";
    eng::Log::Error(tev::Format(format, levelIndex), this);
}

void TukLevelLoadService::RestartLevel() {
    std::shared_ptr<TukLevelInfoEntity> record = RecordOrReport("restart from");
    if (!record) return;
    const int levelIndex = record->CurrentLevelIndex;
    LoadLevel(levelIndex);
    // LoadLevel returns nothing, so the lookup is repeated to learn whether it found the level.
    // With an empty catalogue there is no first level to fall back on, and the error already
    // logged stands.
    if (FindByLevelIndex(levelIndex) || levelScenes_.empty()) return;

    // The record points at a level the build no longer has: start again from
    // the first level rather than stay on the current scene for good.
    record->CurrentLevelIndex = levelScenes_.front()->LevelIndex;
    eng::Log::Warning("TukLevelLoadService: the level record pointed at level " + std::to_string(levelIndex) +
                          "; it now points at the first level, " + std::to_string(record->CurrentLevelIndex),
                      this);
    // Saved before loading, so the next launch does not meet the same stale number. With levels 0
    // to 4 and a record at 7, the record is stored as 0 and level 0 loads.
    LevelInfoService()->Save();
    LoadLevel(record->CurrentLevelIndex);
}

bool TukLevelLoadService::IncreaseCurrentLevelIndex() {
    std::shared_ptr<TukLevelInfoEntity> record = RecordOrReport("advance");
    if (!record) return false;
    const int count = static_cast<int>(levelScenes_.size());
    // Comparing before adding keeps an index at the top of the int range from overflowing. With 5
    // levels, 3 gives 4, while 4 or anything above gives 5, which the next check turns into a
    // wrap.
    const int next = record->CurrentLevelIndex < count ? record->CurrentLevelIndex + 1 : count;
    if (next >= 0 && next < count) {
        record->CurrentLevelIndex = next;
        return true;
    }
    // False tells the caller that the index went back to the first level. Nothing is saved here;
    // that is left to the caller.
    record->CurrentLevelIndex = levelScenes_.empty() ? 0 : levelScenes_.front()->LevelIndex;
    return false;
}

void TukLevelLoadService::LoadNextLevel() {
    std::shared_ptr<TukLevelInfoEntity> record = RecordOrReport("advance");
    if (!record) return;
    // A copy by value, taken before any change, so that a failed skip can restore every field at
    // once.
    const TukLevelInfoEntity before = *record;
    // The result is ignored because wrapping from the last level to the first is a normal advance
    // here.
    IncreaseCurrentLevelIndex();
    // Counts up and stops at the top of the range: a wrapped count would be
    // saved negative and read back as a first pass.
    if (record->FakeLevelIndex < std::numeric_limits<int>::max()) record->FakeLevelIndex += 1;

    const int count = static_cast<int>(levelScenes_.size());
    for (;;) {
        const int position = record->CurrentLevelIndex;
        // Also ends the loop for an empty catalogue, where the index is 0 and so is count.
        if (position < 0 || position >= count) break;
        const TukLevelScene& entry = *levelScenes_[static_cast<std::size_t>(position)];
        // Tutorials are skipped only once the count of advances has reached the number of levels.
        // With 5 levels, 0 and 1 being tutorials, and both stored values at 4, the index wraps to
        // 0 and the count becomes 5; the loop then passes 0 and 1 and stops at 2.
        if (!willSkipTutorialLevelsTheNextTime || !entry.IsTutorial || record->FakeLevelIndex < count) break;
        // The call does the stepping, so it must stay first in the condition. Wrapping is an error
        // only when each level is a tutorial, as the loop would then never end; otherwise it goes
        // on until it meets an ordinary level.
        if (!IncreaseCurrentLevelIndex() && isAllTutorialLevelScenes_) {
            // Nothing of the failed skip may reach the store (the auto-save writes
            // the record at quit): the record goes back to what it was.
            *record = before;
            throw tev::InvalidOperationException("All levels is tutorial and you're trying to skip.");
        }
    }

    // A single save after the skipping, and before the load, because the level number label in the
    // next scene reads the stored count.
    LevelInfoService()->Save();
    RestartLevel();
}

void TukLevelLoadService::RegisterEventHandlers() {
    // The callbacks capture this, while the scene manager's events are static and can outlast the
    // service, so the tokens are kept for removal at teardown.
    sceneLoadedToken_ = eng::SceneManager::sceneLoaded().Add(
        [this](eng::Scene scene, eng::LoadSceneMode mode) { HandleOnSceneLoaded(scene, mode); });
    sceneUnloadedToken_ =
        eng::SceneManager::sceneUnloaded().Add([this](eng::Scene scene) { HandleOnSceneUnloaded(scene); });
}

void TukLevelLoadService::UnRegisterEventHandlers() {
    // A token of 0 means not registered, so teardown before the start hook, or a second call,
    // removes nothing.
    if (sceneLoadedToken_) eng::SceneManager::sceneLoaded().Remove(sceneLoadedToken_);
    if (sceneUnloadedToken_) eng::SceneManager::sceneUnloaded().Remove(sceneUnloadedToken_);
    sceneLoadedToken_ = 0;
    sceneUnloadedToken_ = 0;
}

void TukLevelLoadService::HandleOnSceneUnloaded(eng::Scene scene) {
    if (std::shared_ptr<TukLevelScene> entry = FindByBuildIndex(scene.buildIndex())) {
        TukLevelEvents::OnUnLoad record;
        record.LevelScene = entry;
        tev::TevMessageBus::Publish(record);
    }
}

void TukLevelLoadService::HandleOnSceneLoaded(eng::Scene scene, eng::LoadSceneMode /*mode*/) {
    if (std::shared_ptr<TukLevelScene> entry = FindByBuildIndex(scene.buildIndex())) {
        TukLevelEvents::OnLoad record;
        record.LevelScene = entry;
        tev::TevMessageBus::Publish(record);
    }
}

void TukLevelLoadService::OnTeardown() {
    UnRegisterEventHandlers();
    TevGlobalSingletonBase::OnTeardown();
}

// ---- TukLevelEndEventsListener -----------------------------------------------

void TukLevelEndEventsListener::Construct(const tev::TevDeps& deps) {
    SetLevelLoadService(tev::DepAs<ITukLevelLoadService>(deps, 0));
}

void TukLevelEndEventsListener::OnReady() {
    // The service is looked up on the listener's own object, so both components must sit together.
    // Without it OnEnd is still published, but next and restart requests only log an error.
    ITukLevelLoadService* service = GetComponent<ITukLevelLoadService>();
    Construct({service});
    RegisterEventHandlers();
}

void TukLevelEndEventsListener::OnTeardown() { UnRegisterEventHandlers(); }

void TukLevelEndEventsListener::RegisterEventHandlers() {
    using E = TukLevelEvents;
    disposables_.Add(tev::TevMessageBus::OnEvent<E::OnFail>().Subscribe(
        [this](const E::OnFail& ev) { HandleOnFailLevelEvent(ev); }));
    disposables_.Add(tev::TevMessageBus::OnEvent<E::OnLoadNext>().Subscribe(
        [this](const E::OnLoadNext& ev) { HandleOnLoadNextLevelEvent(ev); }));
    disposables_.Add(tev::TevMessageBus::OnEvent<E::OnRestart>().Subscribe(
        [this](const E::OnRestart& ev) { HandleOnRestartLevelEvent(ev); }));
    disposables_.Add(tev::TevMessageBus::OnEvent<E::OnSuccess>().Subscribe(
        [this](const E::OnSuccess& ev) { HandleOnSuccessLevelEvent(ev); }));
}

void TukLevelEndEventsListener::UnRegisterEventHandlers() { disposables_.Dispose(); }

// The new OnEnd record carries nothing over from OnFail, so its show delay is absent even when
// OnFail had one.
void TukLevelEndEventsListener::HandleOnFailLevelEvent(const TukLevelEvents::OnFail& /*ev*/) {
    tev::TevMessageBus::Publish(TukLevelEvents::OnEnd{});
}

void TukLevelEndEventsListener::HandleOnSuccessLevelEvent(const TukLevelEvents::OnSuccess& /*ev*/) {
    tev::TevMessageBus::Publish(TukLevelEvents::OnEnd{});
}

void TukLevelEndEventsListener::HandleOnLoadNextLevelEvent(const TukLevelEvents::OnLoadNext& /*ev*/) {
    if (ITukLevelLoadService* service = LevelLoadService()) {
        // An InvalidOperationException from a failed tutorial skip is not caught here and passes
        // on to the publisher's side.
        service->LoadNextLevel();
    } else {
        eng::Log::Error("TukLevelEndEventsListener: no level load service on this object; the next level is not loaded",
                        this);
    }
}

void TukLevelEndEventsListener::HandleOnRestartLevelEvent(const TukLevelEvents::OnRestart& /*ev*/) {
    if (ITukLevelLoadService* service = LevelLoadService()) {
        // Restarting leaves FakeLevelIndex alone, so replaying a level does not raise the number
        // shown to the player.
        service->RestartLevel();
    } else {
        eng::Log::Error("TukLevelEndEventsListener: no level load service on this object; the level is not restarted",
                        this);
    }
}

}  // namespace tuk

ENG_REGISTER_COMPONENT(tuk::TukLevelLoadService, "TukLevelLoadService");
ENG_REGISTER_COMPONENT(tuk::TukLevelEndEventsListener, "TukLevelEndEventsListener");
ENG_REGISTER_ASSET(tuk::TukBootSceneLoader, "TukBootSceneLoader");
