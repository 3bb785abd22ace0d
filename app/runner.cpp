#include "app/runner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/core/core.h"
#include "engine/data/data_folder_lock.h"
#include "engine/data/preferences.h"
#include "engine/data/scene_file.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input_driver.h"
#include "engine/media/audio_output.h"
#include "engine/render/render.h"
#include "engine/sdk/sdk.h"

namespace app {
namespace {

std::atomic<bool> g_stopSignal{false};

extern "C" void OnStopSignal(int) { g_stopSignal = true; }

// Boots into the scene Scenes/<name>.json in place of the boot scene, for
// development: the build settings and layer names are read as a normal boot
// reads them, the scene is added to the end of the build list when it is not
// in it, and it is the one scene loaded. Throws std::runtime_error naming
// the file that is missing or broken.
void BootScene(eng::Engine& engine, const std::filesystem::path& assets, const std::string& name) {
    const std::string path = "Scenes/" + name + ".json";
    if (!std::filesystem::exists(assets / path))
        throw std::runtime_error("--scene " + name + ": no scene file " + (assets / path).string());
    std::vector<std::string> scenes = eng::ReadBuildSettings((assets / "build.json").string());
    const std::filesystem::path layers = assets / "layers.json";
    if (std::filesystem::exists(layers)) eng::LayerMask::SetLayerNames(eng::ReadLayerSettings(layers.string()));
    auto it = std::find(scenes.begin(), scenes.end(), path);
    if (it == scenes.end()) it = scenes.insert(scenes.end(), path);
    const int index = static_cast<int>(it - scenes.begin());
    engine.SetBuildScenes(std::move(scenes));
    if (!engine.LoadSceneNow(index, eng::LoadSceneMode::Single))
        throw std::runtime_error("the scene \"" + path + "\" could not be loaded");
}

// Sound: window runs play through SDL's own choice of driver (SDL_AUDIODRIVER
// when set); headless runs through SDL_AUDIODRIVER when set (the disk driver
// records what would be heard), else they open no device: there is nothing to
// hear, and SDL's dummy driver's thread would hold the exit for up to two of
// its sleeps (about 70 ms). The sources keep their play state either way. A
// device that cannot be opened leaves the game silent after one warning.
void OpenSound(bool headless) {
    eng::AudioOutputSettings settings;
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    if (headless) {
        if (!driver || !*driver) {
            eng::Log::Info("No sound device in a headless run (SDL_AUDIODRIVER names none)");
            return;
        }
        settings.driver = driver;
    }
    std::string error;
    if (!eng::AudioOutput::Open(settings, error)) eng::Log::Warning("no sound: " + error);
}

}  // namespace

int Run(const Options& options, const std::string& executablePath) {
    eng::LogLevel level = eng::LogLevel::Warning;
    eng::ParseLogLevel(options.logLevel, level);
    eng::Log::SetMinLevel(level);

    // Without a display there is no game to show: say so before touching anything.
    if (!options.headless) {
        const std::string problem = eng::Window::DisplayProblem();
        if (!problem.empty()) {
            std::fprintf(stderr, "snakehunt: no display available (%s); run with --headless to play without a window\n",
                         problem.c_str());
            return kStatusCannotRun;
        }
    }

    const std::string assets = ResolveAssetsDir(options.assetsDir, executablePath);
    if (assets.empty()) {
        std::fprintf(stderr,
                     "error: no assets folder found (looked in the executable's folder, the folders above it "
                     "and the source tree); pass --assets DIR\n");
        return kStatusCannotRun;
    }
    const std::string dataDir = ResolveDataDir(options.dataDir);
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec) {
        std::fprintf(stderr, "error: cannot create the data folder %s: %s\n", dataDir.c_str(), ec.message().c_str());
        return kStatusCannotRun;
    }
    // The folder is this run's until it ends (declared before the engine, so
    // it is released after the last save).
    std::string lockError;
    const std::unique_ptr<eng::DataFolderLock> lock = eng::DataFolderLock::Acquire(dataDir, lockError);
    if (!lock) {
        std::fprintf(stderr, "snakehunt: %s\n", lockError.c_str());
        return kStatusCannotRun;
    }
    if (options.seed) eng::Random::InitState(*options.seed);

    eng::EngineConfig config;
    config.assetsDir = assets;
    config.dataDir = dataDir;
    config.headless = options.headless;
    // Progress lives in the data folder; a broken file is moved aside here.
    eng::Preferences::UseFileBackend((std::filesystem::path(dataDir) / "prefs.json").string());
    eng::Engine engine(config);
    // Scene files, object copies and the end-of-frame preferences flush.
    eng::InstallDataModule(engine);
    // The analytics and social SDK backends named by the SDK settings asset.
    eng::Sdk::UseBackendFromSettings();
    // The window, declared after the engine so that it goes first and
    // detaches from a live engine. It feeds input and draws each frame.
    std::unique_ptr<eng::Window> window;
    if (!options.headless) {
        eng::WindowSettings settings;
        settings.fontFile = options.fontFile;
        settings.debugDraw = options.debugDraw;
        std::string error;
        window = eng::Window::Open(settings, error);
        if (!window) {
            std::fprintf(stderr, "snakehunt: %s; run with --headless to play without a window\n", error.c_str());
            return kStatusCannotRun;
        }
        window->Attach(engine);
    }
    if (!options.inputScript.empty()) {
        auto script = eng::ScriptedInputDriver::Load(options.inputScript);
        if (!script) return kStatusCannotRun;  // the driver has logged the bad line
        eng::Input::AddDriver(script);
    }

    OpenSound(options.headless);

    try {
        if (options.scene.empty()) engine.Boot();
        else BootScene(engine, assets, options.scene);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return kStatusCannotRun;
    }

    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);

    // Headless runs step with a fixed frame time; with a frame or time limit
    // they run as fast as they can, without one they keep the pace of a clock.
    // The window steps with the real clock (clamped), capped at the
    // application's target frame rate; closing it quits like Application::Quit.
    const bool limited = options.frames || options.seconds;
    const auto frameTime = static_cast<float>(options.frameTime);
    auto next = std::chrono::steady_clock::now();
    eng::FramePacer pacer;
    while (!engine.quitRequested() && !g_stopSignal) {
        // A level that cannot be loaded leaves nothing to play (a black
        // window): its error line has been logged; the run ends, saving the
        // progress as it was.
        if (eng::FailedSceneLoads() > 0) break;
        if (options.frames && eng::Time::frameCount() >= *options.frames) break;
        if (options.seconds && eng::Time::time() >= *options.seconds - 1e-6) break;
        if (window) {
            engine.Step(pacer.NextFrame(eng::Application::targetFrameRate()));
            continue;
        }
        engine.Step(frameTime);
        if (!limited) {
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(frameTime));
            std::this_thread::sleep_until(next);
        }
    }
    int status = eng::FailedSceneLoads() > 0 ? kStatusCannotRun : 0;
    if (window && !options.screenshot.empty()) {
        std::string error;
        if (!window->SaveScreenshot(options.screenshot, error)) {
            std::fprintf(stderr, "snakehunt: %s\n", error.c_str());
            if (status == 0) status = kStatusNoScreenshot;
        }
    }
    engine.Shutdown();
    // The quit save has run: a run whose last save failed has lost progress,
    // which its status says (the store's error line said why).
    if (status != kStatusCannotRun && eng::Preferences::lastWriteFailed()) status = kStatusNotSaved;
    return status;
}

}  // namespace app
