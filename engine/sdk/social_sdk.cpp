/*
 * Turns each social SDK call into a JSON object and passes it to Record, which a backend
 * implements as a file line or an entry in memory. Initialize only records the request and hands
 * its callback to ScheduleCompletion; Complete later decides the outcome, stores it, records it
 * and runs the callback. The backends differ only in the hooks they override, so the order of
 * these steps is the same for both.
 */
#include "engine/sdk/social_sdk.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/rx/scheduling.h"
#include "engine/sdk/sdk.h"

namespace eng {

using Json = nlohmann::ordered_json;

bool SocialCallRecorder::IsInitialized() {
    Json call = detail::NewCall("isInitialized");
    call["result"] = initialized_;
    Record(std::move(call));
    return initialized_;
}

void SocialCallRecorder::Initialize(std::function<void()> onInitComplete) {
    Json call = detail::NewCall("initialize");
    DescribeInitialize(call);
    Record(std::move(call));
    // Counted before scheduling, because a fake set to Immediately completes inside the next call
    // and lowers the count there.
    ++pending_;
    ScheduleCompletion(std::move(onInitComplete));
}

void SocialCallRecorder::ActivateApp() { Record(detail::NewCall("activateApp")); }

void SocialCallRecorder::SetAutoLogAppEventsEnabled(bool enabled) {
    autoLog_ = enabled;
    Json call = detail::NewCall("setAutoLogAppEventsEnabled");
    call["enabled"] = enabled;
    Record(std::move(call));
}

void SocialCallRecorder::ScheduleCompletion(std::function<void()> onInitComplete) {
    // Disposed handles of finished completions are dropped on the way.
    std::erase_if(scheduled_, [](const rx::Disposable& d) { return d.isDisposed(); });
    scheduled_.push_back(rx::NextFrame().Subscribe(
        [this, callback = std::move(onInitComplete)](const rx::Unit&) { Complete(callback); }));
}

void SocialCallRecorder::Complete(const std::function<void()>& onInitComplete) {
    // The test keeps the unsigned count from wrapping below zero.
    if (pending_ > 0) --pending_;
    // The outcome is decided now, not when Initialize was called, so a SetFailInitialization made
    // in between still counts. A failed second attempt also clears an earlier success.
    initialized_ = InitializationSucceeds();
    Json call = detail::NewCall("initializeCompleted");
    call["initialized"] = initialized_;
    Record(std::move(call));
    // Run last, so the callback already sees the new state and may call Initialize again.
    if (onInitComplete) onInitComplete();
}

// ---- local backend ----------------------------------------------------------

LocalSocialSdk::LocalSocialSdk(const std::filesystem::path& dataDir, std::string sessionId, std::string appId,
                               std::string clientToken)
    : file_(dataDir.empty() ? std::filesystem::path() : dataDir / kFileName, "the social SDK"),
      sessionId_(std::move(sessionId)),
      appId_(std::move(appId)),
      clientToken_(std::move(clientToken)) {}

// The stamp is taken when the call is recorded, so a completion line carries the frame in which it
// completed.
void LocalSocialSdk::Record(Json call) { file_.Append(detail::StampCall(sessionId_, std::move(call))); }

void LocalSocialSdk::DescribeInitialize(Json& call) {
    // Whether an app id and token were given, never the values.
    call["configured"] = !appId_.empty() && !clientToken_.empty();
}

bool LocalSocialSdk::InitializationSucceeds() {
    if (appId_.empty()) {
        Log::Warning(std::string("the social SDK has no app id (") + Sdk::kSettingsPath +
                     ": socialAppId); its initialisation fails");
        return false;
    }
    return true;
}

// ---- recording fake ---------------------------------------------------------

void RecordingSocialSdk::ScheduleCompletion(std::function<void()> onInitComplete) {
    switch (completion_) {
        case Completion::NextFrame: SocialCallRecorder::ScheduleCompletion(std::move(onInitComplete)); break;
        case Completion::Immediately: Complete(onInitComplete); break;
        // An empty callback is queued too, since its initialisation still has to be completed.
        case Completion::Manual: manual_.push_back(std::move(onInitComplete)); break;
    }
}

void RecordingSocialSdk::CompletePending() {
    // The list is taken out first, so a callback that calls Initialize again queues for the next
    // CompletePending and does not disturb this loop.
    auto waiting = std::move(manual_);
    manual_.clear();
    for (const auto& callback : waiting) Complete(callback);
}

std::vector<std::string> RecordingSocialSdk::callNames() const {
    std::vector<std::string> names;
    // Reading a const JSON object needs the key to exist; NewCall sets "call" on each recorded
    // object.
    for (const Json& c : calls_) names.push_back(c["call"].get<std::string>());
    return names;
}

std::size_t RecordingSocialSdk::Count(const std::string& callName) const {
    std::size_t n = 0;
    for (const Json& c : calls_) n += c["call"] == callName ? 1 : 0;
    return n;
}

}  // namespace eng
