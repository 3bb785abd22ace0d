// The social network SDK: the four calls the game's social SDK initializer
// makes.
//
// Initialize does not finish inside the call: the SDK reports completion,
// successful or not, through the callback, on the main thread in a later
// frame; IsInitialized then tells which. A callback never runs inside
// Initialize itself (unless a test fake is told to).
//
// Two backends: LocalSocialSdk, which the game ships with and which writes
// every call to <data dir>/social-events.jsonl, and RecordingSocialSdk, the
// test fake that keeps the calls in memory and can be told to fail. Both
// describe a call with the same JSON object (see README.md). Main thread only.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/rx/disposable.h"
#include "engine/sdk/event_file.h"

namespace eng {

class ISocialSdk {
public:
    virtual ~ISocialSdk() = default;

    virtual bool IsInitialized() = 0;
    // Starts the SDK; `onInitComplete` runs once when it has finished trying.
    virtual void Initialize(std::function<void()> onInitComplete) = 0;
    // Tells the social network that the app has become active.
    virtual void ActivateApp() = 0;
    virtual void SetAutoLogAppEventsEnabled(bool enabled) = 0;
};

// The shared behaviour of both backends: the state, the call descriptions
// and the completion of Initialize in the Frame phase of the next frame.
class SocialCallRecorder : public ISocialSdk {
public:
    bool IsInitialized() override;
    void Initialize(std::function<void()> onInitComplete) override;
    void ActivateApp() override;
    void SetAutoLogAppEventsEnabled(bool enabled) override;

    bool autoLogAppEventsEnabled() const { return autoLog_; }
    // Initialisations started and not yet finished.
    std::size_t pendingInitializations() const { return pending_; }

protected:
    virtual void Record(nlohmann::ordered_json call) = 0;
    virtual void DescribeInitialize(nlohmann::ordered_json& /*call*/) {}
    // Whether an initialisation that finishes now succeeds.
    virtual bool InitializationSucceeds() = 0;
    // Queues the completion (the next frame by default).
    virtual void ScheduleCompletion(std::function<void()> onInitComplete);
    // Finishes one initialisation: sets the state, records
    // "initializeCompleted" and runs the callback.
    void Complete(const std::function<void()>& onInitComplete);

    bool initialized_ = false;

private:
    bool autoLog_ = false;
    std::size_t pending_ = 0;
    std::vector<rx::Disposable> scheduled_;
};

// The shipped backend: every call (the is-initialised query with its answer,
// and the completion of an initialisation too) becomes one line of
// <dataDir>/social-events.jsonl, appended and flushed at once. An
// initialisation succeeds when an app id is set; the app id and client token
// are never written.
class LocalSocialSdk : public SocialCallRecorder {
public:
    static constexpr const char* kFileName = "social-events.jsonl";

    LocalSocialSdk(const std::filesystem::path& dataDir, std::string sessionId, std::string appId = "",
                   std::string clientToken = "");

    const std::filesystem::path& path() const { return file_.path(); }

protected:
    void Record(nlohmann::ordered_json call) override;
    void DescribeInitialize(nlohmann::ordered_json& call) override;
    bool InitializationSucceeds() override;

private:
    JsonLinesFile file_;
    std::string sessionId_;
    std::string appId_;
    std::string clientToken_;
};

// The test fake.
class RecordingSocialSdk : public SocialCallRecorder {
public:
    enum class Completion {
        NextFrame,    // as the real SDK: in the Frame phase of the next frame
        Immediately,  // inside Initialize
        Manual,       // when the test calls CompletePending
    };

    // The SDK counts as initialised already (another part of the app started it).
    void SetInitialized(bool initialized) { initialized_ = initialized; }
    // Initialisations that finish from now on fail (or succeed again).
    void SetFailInitialization(bool fail) { fail_ = fail; }
    void SetCompletion(Completion completion) { completion_ = completion; }
    // Finishes every initialisation waiting under Completion::Manual, in order.
    void CompletePending();

    const std::vector<nlohmann::ordered_json>& calls() const { return calls_; }
    std::vector<std::string> callNames() const;
    std::size_t Count(const std::string& callName) const;
    void Clear() { calls_.clear(); }

protected:
    void Record(nlohmann::ordered_json call) override { calls_.push_back(std::move(call)); }
    bool InitializationSucceeds() override { return !fail_; }
    void ScheduleCompletion(std::function<void()> onInitComplete) override;

private:
    bool fail_ = false;
    Completion completion_ = Completion::NextFrame;
    std::vector<std::function<void()>> manual_;
    std::vector<nlohmann::ordered_json> calls_;
};

}  // namespace eng
