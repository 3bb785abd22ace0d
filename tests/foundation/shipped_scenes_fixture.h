// An engine on the shipped assets (assets/build.json and its scenes). This
// program links the foundation only; the shipped scenes also hold the
// components of the level flow, the game and the SDK services. The scene
// loader installed here leaves out those parts (components of unregistered
// types, templates that hold any) and loads the rest of the real files
// through the engine's scene manager.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/core.h"
#include "engine/data/registry.h"
#include "engine/data/scene_file.h"

namespace foundation_test {

inline const std::filesystem::path& ShippedAssets() {
    static const std::filesystem::path dir =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "assets";
    return dir;
}

// True when every component of the tree and of the templates it places is registered here.
inline bool OnlyKnownParts(const eng::Json& node) {
    if (node.contains("template")) {
        std::ifstream in(ShippedAssets() / "Resources" / (node["template"].get<std::string>() + ".json"));
        const eng::Json prefab = eng::Json::parse(in, nullptr, false);
        if (prefab.is_discarded() || !OnlyKnownParts(prefab)) return false;
    }
    if (node.contains("components") && node["components"].is_array())
        for (const auto& entry : node["components"])
            if (!eng::TypeRegistry::Instance().Find(entry.value("type", ""))) return false;
    if (node.contains("children") && node["children"].is_array())
        for (const auto& child : node["children"])
            if (!OnlyKnownParts(child)) return false;
    return true;
}

inline void LeaveOutForeignParts(eng::Json& node) {
    if (node.contains("components") && node["components"].is_array()) {
        eng::Json kept = eng::Json::array();
        for (auto& entry : node["components"])
            if (eng::TypeRegistry::Instance().Find(entry.value("type", ""))) kept.push_back(entry);
        node["components"] = kept;
    }
    if (node.contains("children") && node["children"].is_array()) {
        eng::Json kept = eng::Json::array();
        for (auto& child : node["children"]) {
            if (child.contains("template") && !OnlyKnownParts(child)) continue;
            if (!child.contains("template")) LeaveOutForeignParts(child);
            kept.push_back(child);
        }
        node["children"] = kept;
    }
}

inline bool LoadFoundationPartOfScene(const std::string& file, eng::SceneData& scene, std::string& error) {
    std::ifstream in(file);
    eng::Json document = eng::Json::parse(in, nullptr, false);
    if (document.is_discarded() || !document.contains("objects")) {
        error = file + ": not a scene file";
        return false;
    }
    eng::Json root = {{"name", ""}, {"children", document["objects"]}};
    LeaveOutForeignParts(root);
    document["objects"] = root["children"];
    return eng::LoadSceneJson(document, file, scene, error);
}

// One engine per test on the shipped build settings, booted into scene 0.
class ShippedScenesFixture : public ::testing::Test {
protected:
    ShippedScenesFixture() {
        eng::EngineConfig config;
        config.assetsDir = ShippedAssets();
        engine = std::make_unique<eng::Engine>(config);
        eng::InstallDataModule(*engine);
        engine->SetSceneFileLoader(&LoadFoundationPartOfScene);
        engine->Boot();
        engine->Step(kFrame);
    }
    ~ShippedScenesFixture() override {
        if (HasFailure())
            for (const eng::LogEntry& e : log->entries())
                std::fprintf(stderr, "  log %s: %s\n", eng::LogLevelName(e.level), e.message.c_str());
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine->Step(kFrame);
    }
    static std::string ActiveScene() { return eng::SceneManager::GetActiveScene().name(); }

    static constexpr float kFrame = 0.1f;
    eng::ScopedLogCapture log;
    std::unique_ptr<eng::Engine> engine;
};

}  // namespace foundation_test
