// The analytics service SDK: the calls the game's analytics adapter makes,
// with the SDK's own numeric codes (the adapter maps the framework's
// enumerations to them).
//
//   ad action:           0 undefined, 2 show, 3 failed show, 6 loaded
//   ad type:             0 undefined, 1 video, 2 rewarded video, 4 interstitial, 6 banner
//   no-ad reason:        0 undefined, 1 unknown, 2 offline, 3 no fill,
//                        4 internal error, 5 invalid request, 6 unable to precache
//   progression status:  0 undefined, 1 start, 2 complete, 3 fail
//
// Two backends: LocalAnalyticsSdk, which the game ships with and which writes
// every call to <data dir>/analytics-events.jsonl, and RecordingAnalyticsSdk,
// the test fake that keeps the calls in memory. Both describe a call with
// the same JSON object (see README.md). Main thread only.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/sdk/event_file.h"

namespace eng {

class IAnalyticsSdk {
public:
    virtual ~IAnalyticsSdk() = default;

    // Starts the service; may be called more than once.
    virtual void Initialize() = 0;
    // The id the service files the following events under; null clears it.
    virtual void SetCustomUserId(const std::optional<std::string>& userId) = 0;
    virtual void AdEvent(int action, int type, const std::string& adSdkName, const std::string& placement) = 0;
    virtual void AdEvent(int action, int type, const std::string& adSdkName, const std::string& placement,
                         int noAdReason) = 0;
    virtual void DesignEvent(const std::string& eventId) = 0;
    virtual void DesignEvent(const std::string& eventId, float value) = 0;
    // `progression01` is the first (and here only) progression level.
    virtual void ProgressionEvent(int status, const std::string& progression01) = 0;
    virtual void ProgressionEvent(int status, const std::string& progression01, int score) = 0;
};

// Turns each call into its JSON description and hands it to Record.
class AnalyticsCallRecorder : public IAnalyticsSdk {
public:
    void Initialize() override;
    void SetCustomUserId(const std::optional<std::string>& userId) override;
    void AdEvent(int action, int type, const std::string& adSdkName, const std::string& placement) override;
    void AdEvent(int action, int type, const std::string& adSdkName, const std::string& placement,
                 int noAdReason) override;
    void DesignEvent(const std::string& eventId) override;
    void DesignEvent(const std::string& eventId, float value) override;
    void ProgressionEvent(int status, const std::string& progression01) override;
    void ProgressionEvent(int status, const std::string& progression01, int score) override;

protected:
    // `call` is {"call": name, arguments...}.
    virtual void Record(nlohmann::ordered_json call) = 0;
    // Extra members of the "initialize" description (none by default).
    virtual void DescribeInitialize(nlohmann::ordered_json& /*call*/) {}
};

// The shipped backend: every call becomes one line of
// <dataDir>/analytics-events.jsonl, {"time", "session", "frame", "call", ...},
// appended and flushed at once. The keys it is given are never written.
class LocalAnalyticsSdk : public AnalyticsCallRecorder {
public:
    static constexpr const char* kFileName = "analytics-events.jsonl";

    // An empty `dataDir` writes nothing (reported once, at the first call).
    LocalAnalyticsSdk(const std::filesystem::path& dataDir, std::string sessionId, std::string gameKey = "",
                      std::string secretKey = "");

    const std::filesystem::path& path() const { return file_.path(); }
    const std::string& sessionId() const { return sessionId_; }

protected:
    void Record(nlohmann::ordered_json call) override;
    void DescribeInitialize(nlohmann::ordered_json& call) override;

private:
    JsonLinesFile file_;
    std::string sessionId_;
    std::string gameKey_;
    std::string secretKey_;
};

// The test fake: keeps every call's description in memory, in order.
class RecordingAnalyticsSdk : public AnalyticsCallRecorder {
public:
    const std::vector<nlohmann::ordered_json>& calls() const { return calls_; }
    // The names of the calls in order ("initialize", "progressionEvent"...).
    std::vector<std::string> callNames() const;
    std::size_t Count(const std::string& callName) const;
    // (status, progression01) of every progression event, in order.
    std::vector<std::pair<int, std::string>> progressions() const;
    void Clear() { calls_.clear(); }

protected:
    void Record(nlohmann::ordered_json call) override { calls_.push_back(std::move(call)); }

private:
    std::vector<nlohmann::ordered_json> calls_;
};

}  // namespace eng
