/*
 * Turns level records from the message bus into analytics reports. OnReady finds both
 * collaborators, hands them to Construct and only then subscribes. Each handler asks ReportTarget
 * for the receiver and the level number at delivery time, and teardown disposes the subscriptions.
 */
#include "monetization/level_analytics_service.h"

#include "engine/data/registry.h"
#include "foundation/message_bus.h"
#include "levelflow/level_events.h"
#include "monetization/sdk_analytics.h"

ENG_REGISTER_COMPONENT(tuk::TukLevelAnalyticsService, "TukLevelAnalyticsService");

namespace tuk {

void TukLevelAnalyticsService::Construct(const tev::TevDeps& deps) {
    // Both entries are converted before either is stored, so a throwing conversion leaves the
    // previous collaborators in place.
    tev::ITevAnalytics* analytics = tev::DepAs<tev::ITevAnalytics>(deps, 0);
    ITukLevelInfoService* levelInfo = tev::DepAs<ITukLevelInfoService>(deps, 1);
    SetAnalytics(analytics);
    SetLevelInfoService(levelInfo);
}

void TukLevelAnalyticsService::OnReady() {
    tev::ITevAnalytics* analytics = tev::TevSdkAnalytics::Instance();
    ITukLevelInfoService* levelInfo = TukLevelInfoService::Instance();
    // The order must match the indexes Construct reads: analytics at 0, level info at 1.
    Construct({analytics, levelInfo});
    RegisterEventHandlers();
}

// Writes levelIndex only when it returns non-null, so the handlers' initial 0 is never reported by
// mistake.
tev::ITevAnalytics* TukLevelAnalyticsService::ReportTarget(std::int32_t& levelIndex) const {
    tev::ITevAnalytics* analytics = Analytics();
    ITukLevelInfoService* levelInfoService = LevelInfoService();
    if (!analytics || !levelInfoService) return nullptr;
    const std::shared_ptr<TukLevelInfoEntity> levelInfo = levelInfoService->LevelInfo();
    if (!levelInfo) return nullptr;
    // With FakeLevelIndex 12, a fail record leads to LevelFail(12), which TevAnalyticsBase by
    // default sends as "Level-12".
    levelIndex = levelInfo->FakeLevelIndex;
    return analytics;
}

void TukLevelAnalyticsService::RegisterEventHandlers() {
    // The handlers capture this, so their subscriptions go into Disposables to be ended at
    // teardown. Calling this method twice without disposing would report each record twice.
    Disposables().Add(
        tev::TevMessageBus::OnEvent<TukLevelEvents::OnFail>().Subscribe([this](const TukLevelEvents::OnFail&) {
            std::int32_t levelIndex = 0;
            if (tev::ITevAnalytics* analytics = ReportTarget(levelIndex)) analytics->LevelFail(levelIndex);
        }));
    Disposables().Add(
        tev::TevMessageBus::OnEvent<TukLevelEvents::OnStart>().Subscribe([this](const TukLevelEvents::OnStart&) {
            std::int32_t levelIndex = 0;
            if (tev::ITevAnalytics* analytics = ReportTarget(levelIndex)) analytics->LevelStart(levelIndex);
        }));
    Disposables().Add(
        tev::TevMessageBus::OnEvent<TukLevelEvents::OnSuccess>().Subscribe([this](const TukLevelEvents::OnSuccess&) {
            std::int32_t levelIndex = 0;
            if (tev::ITevAnalytics* analytics = ReportTarget(levelIndex)) analytics->LevelSuccess(levelIndex);
        }));
}

void TukLevelAnalyticsService::UnRegisterEventHandlers() { Disposables().Dispose(); }

void TukLevelAnalyticsService::OnTeardown() {
    Base::OnTeardown();
    UnRegisterEventHandlers();
}

}  // namespace tuk
