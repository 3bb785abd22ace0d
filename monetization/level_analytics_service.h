// The level analytics service: reports each level's start, success and
// failure to the analytics service, numbered by the count of levels the
// player has advanced (the level record's FakeLevelIndex, read when the
// record arrives), so the first level ever played reports Level-0.
//
//   bus record              report
//   TukLevelEvents::OnFail     Analytics()->LevelFail(FakeLevelIndex)
//   TukLevelEvents::OnStart    Analytics()->LevelStart(FakeLevelIndex)
//   TukLevelEvents::OnSuccess  Analytics()->LevelSuccess(FakeLevelIndex)
//
// The boot scene holds it; nothing looks it up. In OnReady it looks up the
// analytics adapter (tev::TevSdkAnalytics, which the lookup creates and
// initialises) and the level info service, constructs itself with them and
// subscribes. A record that arrives while either collaborator is missing (or
// the level record is not read yet) is not reported. Its teardown ends the
// subscriptions. Main thread only; each report is made inside the delivery
// of its record.
#pragma once

#include "engine/rx/disposable.h"
#include "foundation/contracts.h"
#include "foundation/singleton.h"
#include "levelflow/level_records.h"
#include "monetization/analytics.h"

namespace tuk {

class ITukLevelAnalyticsService : public virtual tev::ITevConstructible,
                                  public virtual tev::ITevInitializable,
                                  public virtual tev::ITevNamable {};

class TukLevelAnalyticsService
    : public tev::TevGlobalSingletonBase<ITukLevelAnalyticsService, TukLevelAnalyticsService>,
      public virtual ITukLevelAnalyticsService {
    using Base = tev::TevGlobalSingletonBase<ITukLevelAnalyticsService, TukLevelAnalyticsService>;

public:
    // deps[0]: the analytics (ITevAnalytics), deps[1]: the level info service
    // (ITukLevelInfoService). A null entry gives a null collaborator; an entry
    // of another kind raises InvalidCastException, fewer than two entries
    // IndexOutOfRangeException.
    void Construct(const tev::TevDeps& deps) override;

protected:
    virtual eng::rx::CompositeDisposable& Disposables() { return disposables; }

    // Where the reports go, and where the level number is read (none when
    // not given or torn down).
    tev::ITevAnalytics* Analytics() const { return analytics_.get(); }
    void SetAnalytics(tev::ITevAnalytics* value) { analytics_.Reset(value); }
    ITukLevelInfoService* LevelInfoService() const { return levelInfoService_.get(); }
    void SetLevelInfoService(ITukLevelInfoService* value) { levelInfoService_.Reset(value); }

    // Looks up both collaborators, constructs itself with them and subscribes.
    void OnReady() override;
    // Subscribes to OnFail, OnStart and OnSuccess, in that order.
    virtual void RegisterEventHandlers();
    // Ends the subscriptions.
    virtual void UnRegisterEventHandlers();
    // The singleton's teardown (the shutdown flag), then UnRegisterEventHandlers.
    void OnTeardown() override;

private:
    // The level number to report, or nothing when a collaborator is missing.
    tev::ITevAnalytics* ReportTarget(std::int32_t& levelIndex) const;

    eng::rx::CompositeDisposable disposables;
    eng::Ref<tev::ITevAnalytics> analytics_;
    eng::Ref<ITukLevelInfoService> levelInfoService_;
};

}  // namespace tuk
