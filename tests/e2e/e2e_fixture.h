// Shared pieces of the end-to-end tests: the shipped assets, a fresh data
// folder per test, and the level record stored in it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "app/options.h"
#include "engine/core/log.h"
#include "engine/data/preferences.h"

namespace e2e {

// The repository's assets folder, found from the test program's place.
inline std::string AssetsDir() { return app::ResolveAssetsDir("", "/proc/self/exe"); }

// A new empty folder, removed with the object.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("snakehunt-e2e-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

struct LevelRecord {
    int current = -1;
    int fake = -1;
};

// The level record in <dir>/prefs.json ({-1, -1} when there is none).
inline LevelRecord ReadLevelRecord(const std::filesystem::path& dir) {
    LevelRecord record;
    std::ifstream in(dir / "prefs.json");
    if (!in) return record;
    const nlohmann::json prefs = nlohmann::json::parse(in, nullptr, false);
    if (!prefs.is_object() || !prefs.contains("LevelInfo")) return record;
    const nlohmann::json info = nlohmann::json::parse(prefs["LevelInfo"].value("string", ""), nullptr, false);
    if (!info.is_object()) return record;
    record.current = info.value("CurrentLevelIndex", -1);
    record.fake = info.value("FakeLevelIndex", -1);
    return record;
}

// Stores a level record as the game would, so that a run starts at that level.
inline void WriteLevelRecord(const std::filesystem::path& dir, int current, int fake) {
    const nlohmann::json info = {{"CurrentLevelIndex", current}, {"FakeLevelIndex", fake}};
    const nlohmann::json prefs = {{"LevelInfo", {{"string", info.dump()}}}};
    std::ofstream(dir / "prefs.json") << prefs.dump(2);
}

// Every test runs with the game's log above info (the humans' wall lines are
// many) and leaves the preferences store as it found it.
class E2eTest : public ::testing::Test {
protected:
    E2eTest() { eng::Log::SetMinLevel(eng::LogLevel::Warning); }
    ~E2eTest() override { eng::Preferences::ResetForTest(); }

    const std::string assets = AssetsDir();
    TempDir data;
};

}  // namespace e2e
