#include "tools/snakehunt-sim/lib/session.h"

#include <filesystem>
#include <stdexcept>

#include "engine/core/random.h"
#include "engine/data/preferences.h"
#include "engine/data/scene_file.h"
#include "engine/input/input.h"

namespace sim {

Session::Session(const SessionConfig& config) : config_(config) {
    eng::Random::InitState(config_.seed);
    eng::EngineConfig engineConfig;
    engineConfig.assetsDir = config_.assetsDir;
    engineConfig.dataDir = config_.dataDir;
    engineConfig.headless = true;
    // The game's own set-up (app/runner.cpp): progress in the data folder's
    // preferences file, scene files, object copies and the end-of-frame flush.
    std::error_code ec;
    std::filesystem::create_directories(config_.dataDir, ec);
    eng::Preferences::UseFileBackend((std::filesystem::path(config_.dataDir) / "prefs.json").string());
    engine_ = std::make_unique<eng::Engine>(engineConfig);
    eng::InstallDataModule(*engine_);
    watch_ = std::make_unique<LevelWatch>(config_.maxSeconds);
    autopilot_ = std::make_shared<Autopilot>(*watch_, config_.goal);
    eng::Input::AddDriver(autopilot_);
}

Session::~Session() {
    Shutdown();
    // The watch's subscriptions go before the engine they live in.
    watch_.reset();
    engine_.reset();
}

bool Session::Boot(std::string& error) {
    try {
        engine_->Boot();
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

void Session::Step() {
    engine_->Step(static_cast<float>(config_.frameTime));
    ++frames_;
    watch_->Update();
}

void Session::Shutdown() {
    if (shutDown_ || !engine_) return;
    shutDown_ = true;
    engine_->Shutdown();
}

}  // namespace sim
