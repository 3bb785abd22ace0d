// Component and asset types of the data tests: one of every field kind, an
// interface, a required component and a hook recorder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/data/asset.h"
#include "engine/data/prefab.h"
#include "engine/data/registry.h"

namespace datatest {

enum class Mood { Calm, Angry, Scared };
enum class Bits { None = 0, A = 1, B = 2, C = 8, AB = 3 };

struct Stats {
    int hp = 1;
    float armor = 0.0f;
    std::vector<std::string> tags;
    static void Bind(eng::TypeBinder<Stats>& b) {
        b.Field("hp", &Stats::hp).Field("armor", &Stats::armor).Field("tags", &Stats::tags);
    }
};

class IEdible {
public:
    virtual ~IEdible() = default;
    virtual int Calories() const = 0;
};

// Records the hooks it gets, with what it could see of its tree then.
struct HookLog {
    static std::vector<std::string>& lines();
};

class Food : public eng::Component, public IEdible {
public:
    int calories = 10;
    int Calories() const override { return calories; }
    void OnCreated() override;
    static void Bind(eng::TypeBinder<Food>& b) { b.Field("calories", &Food::calories); }
};

class Settings : public eng::DataAsset {
public:
    float speed = 1.0f;
    std::vector<int> levels;
    eng::Ref<Settings> next;
    static void Bind(eng::TypeBinder<Settings>& b) {
        b.Field("speed", &Settings::speed).Field("levels", &Settings::levels).Field("next", &Settings::next);
    }
};

class Base : public eng::Component {
public:
    int baseValue = 0;
    static void Bind(eng::TypeBinder<Base>& b) { b.Field("baseValue", &Base::baseValue); }
};

class Everything : public Base {
public:
    bool b = false;
    int i = 0;
    unsigned u = 0;
    float f = 0.0f;
    double d = 0.0;
    std::string s;
    Mood mood = Mood::Calm;
    Bits bits = Bits::None;
    eng::Vector2 v2;
    eng::Vector3 v3;
    eng::Vector4 v4;
    eng::Vector2Int v2i;
    eng::Vector3Int v3i;
    eng::Quaternion q;
    eng::Color c;
    eng::LayerMask mask;
    eng::Ref<eng::SceneObject> obj;
    eng::Ref<eng::Transform> xf;
    eng::Ref<Food> food;
    eng::Ref<IEdible> edible;
    eng::Ref<eng::Component> any;
    eng::Ref<eng::Prefab> prefab;
    eng::Ref<Settings> settings;
    std::vector<float> floats;
    std::vector<eng::Ref<eng::Transform>> xfs;
    std::vector<Mood> moods;
    Stats stats;
    std::vector<Stats> statsList;

    float speed() const { return speed_; }
    void SetSpeed(float v) {
        speed_ = v;
        ++speedSets;
    }
    int speedSets = 0;

    static void Bind(eng::TypeBinder<Everything>& b);

private:
    float speed_ = 1.0f;
};

// Requires a Food: adding it adds one first.
class Needy : public eng::Component {
public:
    using RequiredComponents = eng::Requires<Food>;
    int x = 0;
    static void Bind(eng::TypeBinder<Needy>& b) { b.Field("x", &Needy::x); }
};

// A type that is not registered.
class Unregistered : public eng::Component {};

inline std::filesystem::path FixtureAssets() { return std::filesystem::path(__FILE__).parent_path() / "fixtures"; }

// A fresh empty folder below the test temp folder.
std::filesystem::path FreshDir(const std::string& name);
void WriteText(const std::filesystem::path& file, const std::string& text);
std::string ReadText(const std::filesystem::path& file);

}  // namespace datatest

ENG_ENUM_NAMES(datatest::Mood, "Calm", "Angry", "Scared");
ENG_ENUM_VALUES(datatest::Bits, {"None", 0}, {"A", 1}, {"B", 2}, {"C", 8}, {"AB", 3});

namespace datatest {

// An engine on the fixture assets with the data module installed, a log
// capture, the test layer names and an empty memory preferences store.
class DataTest : public ::testing::Test {
public:
    // A root by name, then a child path below it.
    static eng::SceneObject* Find(const eng::SceneData& scene, const std::string& path);

protected:
    DataTest();
    void SetUp() override;
    // Loads a scene file of the fixture assets through the engine; null on failure.
    eng::SceneData* LoadScene(const std::string& path);
    std::string LogText() const;

    eng::ScopedLogCapture log;
    eng::Engine engine;
};

}  // namespace datatest
