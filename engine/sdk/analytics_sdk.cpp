/*
 * Describes each analytics call as a JSON object and hands it to a backend. The methods of
 * AnalyticsCallRecorder start from detail::NewCall, add their arguments under fixed keys and pass
 * the result to the virtual Record. LocalAnalyticsSdk stamps the object with its session id and
 * appends it to its file, while RecordingAnalyticsSdk keeps it in a vector that its query methods
 * scan by call name.
 */
#include "engine/sdk/analytics_sdk.h"

#include "engine/sdk/sdk.h"

namespace eng {

using Json = nlohmann::ordered_json;

namespace {

// Shared by both AdEvent overloads, so that their objects differ only in the noAdReason key.
Json AdCall(int action, int type, const std::string& adSdkName, const std::string& placement) {
    Json call = detail::NewCall("adEvent");
    call["action"] = action;
    call["type"] = type;
    call["adSdkName"] = adSdkName;
    call["placement"] = placement;
    return call;
}

}  // namespace

void AnalyticsCallRecorder::Initialize() {
    Json call = detail::NewCall("initialize");
    // The backend adds its own members here, before the object is moved into Record.
    DescribeInitialize(call);
    Record(std::move(call));
}

void AnalyticsCallRecorder::SetCustomUserId(const std::optional<std::string>& userId) {
    Json call = detail::NewCall("setCustomUserId");
    // A cleared id is written as an explicit null, so the key is present either way.
    call["userId"] = userId ? Json(*userId) : Json(nullptr);
    Record(std::move(call));
}

void AnalyticsCallRecorder::AdEvent(int action, int type, const std::string& adSdkName, const std::string& placement) {
    Record(AdCall(action, type, adSdkName, placement));
}

void AnalyticsCallRecorder::AdEvent(int action, int type, const std::string& adSdkName, const std::string& placement,
                                    int noAdReason) {
    Json call = AdCall(action, type, adSdkName, placement);
    call["noAdReason"] = noAdReason;
    Record(std::move(call));
}

void AnalyticsCallRecorder::DesignEvent(const std::string& eventId) {
    Json call = detail::NewCall("designEvent");
    call["eventId"] = eventId;
    Record(std::move(call));
}

void AnalyticsCallRecorder::DesignEvent(const std::string& eventId, float value) {
    Json call = detail::NewCall("designEvent");
    call["eventId"] = eventId;
    // JSON numbers are held as double, so a value of 0.1f is written as 0.10000000149011612.
    call["value"] = value;
    Record(std::move(call));
}

void AnalyticsCallRecorder::ProgressionEvent(int status, const std::string& progression01) {
    Json call = detail::NewCall("progressionEvent");
    call["status"] = status;
    call["progression01"] = progression01;
    Record(std::move(call));
}

// Uses the same call name as the overload without a score; only the score key tells them apart.
void AnalyticsCallRecorder::ProgressionEvent(int status, const std::string& progression01, int score) {
    Json call = detail::NewCall("progressionEvent");
    call["status"] = status;
    call["progression01"] = progression01;
    call["score"] = score;
    Record(std::move(call));
}

// ---- local backend ----------------------------------------------------------

LocalAnalyticsSdk::LocalAnalyticsSdk(const std::filesystem::path& dataDir, std::string sessionId, std::string gameKey,
                                     std::string secretKey)
    : file_(dataDir.empty() ? std::filesystem::path() : dataDir / kFileName, "the analytics SDK"),
      sessionId_(std::move(sessionId)),
      gameKey_(std::move(gameKey)),
      secretKey_(std::move(secretKey)) {}

void LocalAnalyticsSdk::DescribeInitialize(Json& call) {
    // Whether keys were given, never the keys themselves.
    call["configured"] = !gameKey_.empty() && !secretKey_.empty();
}

void LocalAnalyticsSdk::Record(Json call) { file_.Append(detail::StampCall(sessionId_, std::move(call))); }

// ---- recording fake ---------------------------------------------------------

std::vector<std::string> RecordingAnalyticsSdk::callNames() const {
    std::vector<std::string> names;
    // The const operator[] requires the key to exist, so every recorded object must carry "call".
    for (const Json& c : calls_) names.push_back(c["call"].get<std::string>());
    return names;
}

std::size_t RecordingAnalyticsSdk::Count(const std::string& callName) const {
    std::size_t n = 0;
    for (const Json& c : calls_) n += c["call"] == callName ? 1 : 0;
    return n;
}

std::vector<std::pair<int, std::string>> RecordingAnalyticsSdk::progressions() const {
    std::vector<std::pair<int, std::string>> out;
    for (const Json& c : calls_) {
        // Matches events with and without a score; the score itself is left out of the result.
        if (c["call"] == "progressionEvent")
            out.emplace_back(c["status"].get<int>(), c["progression01"].get<std::string>());
    }
    return out;
}

}  // namespace eng
