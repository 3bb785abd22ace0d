// A run with recording SDKs and an in-memory preferences store.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/core.h"
#include "engine/data/preferences.h"
#include "engine/data/scene_file.h"
#include "engine/sdk/sdk.h"

namespace monetest {

// Members are built in declaration order, so the log capture exists before the engine and outlives
// it, and both recording SDKs are ready when the constructor body hands them out.
class MonetizationTest : public ::testing::Test {
protected:
    MonetizationTest() {
        eng::Preferences::ResetForTest();
        eng::Preferences::UseMemoryBackend();
        eng::InstallDataModule(engine);
        eng::Sdk::UseAnalytics(analytics);
        eng::Sdk::UseSocial(social);
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine.Step(0.02f);
    }

    std::string LogText() const {
        std::string out;
        // The cast only lets this const method use the capture's arrow operator; the entries are
        // read, not changed.
        for (const auto& e : const_cast<eng::ScopedLogCapture&>(log)->entries())
            out += std::string(eng::LogLevelName(e.level)) + ": " + e.message + "\n";
        return out;
    }

    eng::ScopedLogCapture log;
    eng::Engine engine;
    // The fixture keeps its own shared pointer, so a test scripts and inspects the very object
    // that was given to the SDK layer.
    std::shared_ptr<eng::RecordingAnalyticsSdk> analytics = std::make_shared<eng::RecordingAnalyticsSdk>();
    std::shared_ptr<eng::RecordingSocialSdk> social = std::make_shared<eng::RecordingSocialSdk>();
};

using Progressions = std::vector<std::pair<int, std::string>>;
using Names = std::vector<std::string>;

}  // namespace monetest
