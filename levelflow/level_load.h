// The level catalogue, the level load service and the end-of-level listener.
//
// Both components sit on one object of the boot scene (build index 0), which
// survives every later scene load.
//
// The catalogue is built from the build settings: a scene whose file name
// (without folder and extension) ends in "TutorialLevel" and digits is a
// tutorial level, else one ending in "Level" and digits is a level; the
// digits are its level number. Level numbers run 0, 1, 2, ... in build order,
// so a level's number is also its position in the catalogue.
//
// At start-up the service loads the level whose number the level record
// holds (the first level when the record points at none). The listener turns
// the bus's level records into calls:
//   OnSuccess, OnFail  ->  publish OnEnd (delivered inside the outer record)
//   OnLoadNext         ->  LoadNextLevel (advance, skip tutorials after the
//                          first pass, save the record, load)
//   OnRestart          ->  RestartLevel (load the current level again)
// and the service turns the engine's scene notifications into OnLoad and
// OnUnLoad for the scenes of the catalogue.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/event.h"
#include "engine/rx/disposable.h"
#include "foundation/asset_singleton.h"
#include "foundation/contracts.h"
#include "foundation/singleton.h"
#include "levelflow/level_events.h"
#include "levelflow/level_records.h"

namespace eng {
template <class T>
class TypeBinder;
}

namespace tuk {

class ITukLevelLoadService : public virtual tev::ITevConstructible,
                             public virtual tev::ITevInitializable,
                             public virtual tev::ITevNamable {
public:
    // Loads the first catalogue entry numbered `levelIndex` in place of the
    // open scenes (at the end of the next frame); an error line when there is none.
    virtual void LoadLevel(int levelIndex) = 0;
    // Moves the level record to the next level, saves it and loads that level.
    virtual void LoadNextLevel() = 0;
    // Loads the level the record points at.
    virtual void RestartLevel() = 0;
};

class TukLevelLoadService : public tev::TevGlobalSingletonBase<ITukLevelLoadService, TukLevelLoadService>,
                            public virtual ITukLevelLoadService {
public:
    // Editor setting: step over tutorial levels once the player has advanced
    // through as many levels as the catalogue holds.
    bool willSkipTutorialLevelsTheNextTime = true;

    // deps[0]: the level info service (null, or another kind: InvalidCastException).
    // Constructs it (which reads or creates the level record) and builds the
    // catalogue. A level number too large for a 32-bit integer raises
    // std::out_of_range.
    void Construct(const tev::TevDeps& deps) override;
    void LoadLevel(int levelIndex) override;
    // Raises tev::InvalidOperationException "All levels is tutorial and
    // you're trying to skip." when every entry is a tutorial and they are to
    // be skipped; the record is then changed in memory but not saved.
    void LoadNextLevel() override;
    // A record that points at no catalogue entry (levels removed from the
    // build): the error line of LoadLevel, then the record is set to the
    // first entry, saved, and that level loaded.
    void RestartLevel() override;

    static void Bind(eng::TypeBinder<TukLevelLoadService>& b);

protected:
    virtual std::string LevelScenePrefix() const { return "Level"; }
    virtual std::string LevelSceneLevelIndexRegex() const { return "\\d+$"; }
    virtual std::string TutorialLevelScenePrefix() const { return "TutorialLevel"; }

    // Gathers the level info service, constructs itself, registers for the
    // scene notifications, and loads the stored level.
    void OnReady() override;
    virtual void RegisterEventHandlers();
    virtual void UnRegisterEventHandlers();
    virtual void HandleOnSceneUnloaded(eng::Scene scene);
    virtual void HandleOnSceneLoaded(eng::Scene scene, eng::LoadSceneMode mode);
    // Adds 1 to the current level index; true when it is still inside the
    // catalogue, else (it reached or passed the end) it is set to the first
    // entry's number (0 for an empty catalogue) and false is returned.
    virtual bool IncreaseCurrentLevelIndex();
    // A hook for subclasses, run before the first level loads.
    virtual void BootSceneLoaderConfiguration() {}
    void OnTeardown() override;

    // The catalogue in build order.
    const std::vector<std::shared_ptr<TukLevelScene>>& LevelScenes() const { return levelScenes_; }
    bool IsAllTutorialLevelScenes() const { return isAllTutorialLevelScenes_; }
    ITukLevelInfoService* LevelInfoService() const { return levelInfoService_.get(); }

private:
    std::shared_ptr<TukLevelScene> FindByLevelIndex(int levelIndex) const;
    std::shared_ptr<TukLevelScene> FindByBuildIndex(int buildIndex) const;
    // The level record, or null (with an error line) when there is none.
    std::shared_ptr<TukLevelInfoEntity> RecordOrReport(const char* action);
    // One error line when the catalogue's numbers do not run 0, 1, 2, ... in build order.
    void ReportCatalogueGap() const;

    std::vector<std::shared_ptr<TukLevelScene>> levelScenes_;
    bool isAllTutorialLevelScenes_ = false;
    eng::Ref<ITukLevelInfoService> levelInfoService_;
    eng::EventToken sceneLoadedToken_ = 0;
    eng::EventToken sceneUnloadedToken_ = 0;
};

// Connects the bus's level records to the level load service on its own object.
class TukLevelEndEventsListener : public eng::Component, public virtual tev::ITevConstructible {
public:
    // deps[0]: the level load service (null, or another kind: InvalidCastException).
    void Construct(const tev::TevDeps& deps) override;

protected:
    eng::rx::CompositeDisposable& Disposables() { return disposables_; }
    ITukLevelLoadService* LevelLoadService() const { return levelLoadService_.get(); }
    void SetLevelLoadService(ITukLevelLoadService* value) { levelLoadService_.Reset(value); }

    void OnReady() override;
    void OnTeardown() override;
    // Subscribes, in this order, to OnFail, OnLoadNext, OnRestart and OnSuccess.
    virtual void RegisterEventHandlers();
    virtual void UnRegisterEventHandlers();
    virtual void HandleOnFailLevelEvent(const TukLevelEvents::OnFail& ev);
    virtual void HandleOnLoadNextLevelEvent(const TukLevelEvents::OnLoadNext& ev);
    virtual void HandleOnRestartLevelEvent(const TukLevelEvents::OnRestart& ev);
    virtual void HandleOnSuccessLevelEvent(const TukLevelEvents::OnSuccess& ev);

private:
    eng::rx::CompositeDisposable disposables_;
    eng::Ref<ITukLevelLoadService> levelLoadService_;
};

// An editor asset with nothing in it; nothing reads it.
class TukBootSceneLoader : public tev::TevLoadedCustomAssetSingletonBase<TukBootSceneLoader> {
public:
    TukBootSceneLoader() = default;
};

}  // namespace tuk
