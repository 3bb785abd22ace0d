/*
 * Gives the data tests their registered component and asset types, temp-file helpers and a common
 * fixture. The fixture builds an engine on the fixture assets, installs the data module, then
 * resets static state before each test body. From there a test loads a scene, looks objects up by
 * path and reads back the captured log or the lines Food's creation hook recorded.
 */
#include "test_types.h"

#include "engine/data/preferences.h"
#include "engine/data/scene_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace datatest {

// One list for the whole process, built on first use; the reference lets hooks append and SetUp
// clear it.
std::vector<std::string>& HookLog::lines() {
    static std::vector<std::string> l;
    return l;
}

// With two children and calories 25, an object named Box logs "Box.Food.OnCreated children=2
// calories=25"; 10 is the member default.
void Food::OnCreated() {
    // What the hook sees tells whether the whole tree was built before hooks ran.
    const auto& t = transform();
    std::string line = sceneObject().name() + ".Food.OnCreated children=" + std::to_string(t.childCount());
    line += " calories=" + std::to_string(calories);
    HookLog::lines().push_back(line);
}

// The speed property goes through its accessors, so a write by SetSpeed also raises speedSets,
// which is not bound itself.
void Everything::Bind(eng::TypeBinder<Everything>& b) {
    b.Base<Base>()
        .Field("b", &Everything::b)
        .Field("i", &Everything::i)
        .Field("u", &Everything::u)
        .Field("f", &Everything::f)
        .Field("d", &Everything::d)
        .Field("s", &Everything::s)
        .Field("mood", &Everything::mood)
        .Field("bits", &Everything::bits)
        .Field("v2", &Everything::v2)
        .Field("v3", &Everything::v3)
        .Field("v4", &Everything::v4)
        .Field("v2i", &Everything::v2i)
        .Field("v3i", &Everything::v3i)
        .Field("q", &Everything::q)
        .Field("c", &Everything::c)
        .Field("mask", &Everything::mask)
        .Field("obj", &Everything::obj)
        .Field("xf", &Everything::xf)
        .Field("food", &Everything::food)
        .Field("edible", &Everything::edible)
        .Field("any", &Everything::any)
        .Field("prefab", &Everything::prefab)
        .Field("settings", &Everything::settings)
        .Field("floats", &Everything::floats)
        .Field("xfs", &Everything::xfs)
        .Field("moods", &Everything::moods)
        .Field("stats", &Everything::stats)
        .Field("statsList", &Everything::statsList)
        .Property("speed", &Everything::speed, &Everything::SetSpeed);
}

// A second call with the same name in one test wipes what the first left. Inst/Suite.Works/0
// becomes Inst_Suite.Works_0, a single folder level.
std::filesystem::path FreshDir(const std::string& name) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string test = info ? std::string(info->test_suite_name()) + "." + info->name() : "none";
    for (char& ch : test)
        if (ch == '/') ch = '_';
    auto dir = std::filesystem::path(::testing::TempDir()) / "eng_data_tests" / test / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

void WriteText(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    // Binary mode keeps line ends byte for byte.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

// A file that cannot be opened reads as an empty string.
std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace datatest

ENG_REGISTER_COMPONENT(datatest::Food, "Food");
ENG_REGISTER_COMPONENT(datatest::Base, "Base");
ENG_REGISTER_COMPONENT(datatest::Everything, "Everything");
ENG_REGISTER_COMPONENT(datatest::Needy, "Needy");
ENG_REGISTER_ASSET(datatest::Settings, "Settings");

namespace datatest {

namespace {
eng::EngineConfig FixtureConfig() {
    eng::EngineConfig config;
    config.assetsDir = FixtureAssets();
    return config;
}
}  // namespace

// The class declares log before engine, so capture starts ahead of the engine's construction and
// ends after its destruction.
DataTest::DataTest() : engine(FixtureConfig()) { eng::InstallDataModule(engine); }

void DataTest::SetUp() {
    HookLog::lines().clear();
    eng::LayerMask::SetLayerNames({{"Default", 0}, {"UI", 5}, {"Wall", 8}, {"Zone", 12}});
    eng::Preferences::ResetForTest();
}

eng::SceneData* DataTest::LoadScene(const std::string& path) {
    // The build list shrinks to this one path, so index 0 below names it.
    engine.SetBuildScenes({path});
    if (!engine.LoadSceneNow(0, eng::LoadSceneMode::Single)) return nullptr;
    return engine.activeScene();
}

// For Room/Table/Cup the root is Room and the child path Table/Cup. The first root of that name
// decides, even when the child is missing there.
eng::SceneObject* DataTest::Find(const eng::SceneData& scene, const std::string& path) {
    const auto slash = path.find('/');
    const std::string rootName = path.substr(0, slash);
    for (eng::SceneObject* root : scene.roots()) {
        if (root->name() != rootName) continue;
        if (slash == std::string::npos) return root;
        eng::Transform* t = root->transform().Find(path.substr(slash + 1));
        return t ? &t->sceneObject() : nullptr;
    }
    return nullptr;
}

std::string DataTest::LogText() const {
    std::string out;
    for (const auto& e : const_cast<eng::ScopedLogCapture&>(log)->entries())
        out += std::string(eng::LogLevelName(e.level)) + ": " + e.message + "\n";
    return out;
}

}  // namespace datatest
