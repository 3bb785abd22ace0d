// Inspector attributes carried by the type registry's fields: what each one
// holds, and that a scene file sets a marked field like any other.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/data/registry.h"
#include "engine/data/scene_file.h"
#include "foundation/inspector_attributes.h"

namespace inspector_fixtures {

// Attaches inspector attributes to the fields of a fixture component and checks them along two
// paths. The first goes through the type registry: Bind pairs fields with attributes, and FieldOf
// finds a field again by type name and field name. The second writes a scene file, loads it
// through the engine and reads the values from the component that results. Both paths depend on
// the registered name "FixtureInspected", which is the string the lookups and the scene file use
// in place of the C++ class name.
class Inspected : public eng::Component {
public:
    bool fireStarted = false;
    float spread = 0.5f;
    bool sound = true;
    std::vector<float> weights;
    std::vector<std::string> options;

    static void Bind(eng::TypeBinder<Inspected>& b) {
        // Each Attribute call applies to the field named just before it, so moving a line in this
        // chain moves the attribute to another field. "options" is last and gets none, which the
        // first test relies on.
        b.Field("fireStarted", &Inspected::fireStarted)
            .Attribute(tev::TevReadonlyAttribute{})
            .Field("spread", &Inspected::spread)
            .Attribute(tev::TevMinMaxSliderAttribute(0.25f, 2.0f))
            .Field("sound", &Inspected::sound)
            .Attribute(tev::TevToggleButtonsAttribute("On", "Off", true))
            .Field("weights", &Inspected::weights)
            .Attribute(tev::TevProbabilityAttribute("options"))
            .Field("options", &Inspected::options);
    }
};

}  // namespace inspector_fixtures

ENG_REGISTER_COMPONENT(inspector_fixtures::Inspected, "FixtureInspected");

namespace {

using inspector_fixtures::Inspected;

const eng::FieldInfo& FieldOf(const std::string& type, const std::string& field) {
    const eng::TypeInfo* info = eng::TypeRegistry::Instance().Find(type);
    EXPECT_NE(info, nullptr) << type;
    // EXPECT records a failure and carries on, so a missing type must not be dereferenced here.
    const eng::FieldInfo* f = info ? info->FindField(field) : nullptr;
    EXPECT_NE(f, nullptr) << field;
    // The function returns a reference, so the fallback for a failed lookup has to outlive the
    // call.
    static const eng::FieldInfo none;
    return f ? *f : none;
}

TEST(InspectorAttributes, EachMarkedFieldCarriesItsAttributeAndNoOther) {
    const eng::FieldInfo& fire = FieldOf("FixtureInspected", "fireStarted");
    EXPECT_NE(fire.FindAttribute<tev::TevReadonlyAttribute>(), nullptr);
    EXPECT_EQ(fire.FindAttribute<tev::TevMinMaxSliderAttribute>(), nullptr);
    // The count also catches a stray attribute of a kind that the lookups above do not ask for.
    EXPECT_EQ(fire.attributes.size(), 1u);

    const auto* slider = FieldOf("FixtureInspected", "spread").FindAttribute<tev::TevMinMaxSliderAttribute>();
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->min, 0.25f);
    EXPECT_EQ(slider->max, 2.0f);

    const auto* toggle = FieldOf("FixtureInspected", "sound").FindAttribute<tev::TevToggleButtonsAttribute>();
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->m_trueText, "On");
    EXPECT_EQ(toggle->m_falseText, "Off");
    EXPECT_TRUE(toggle->m_singleButton);
    // Bind passes only three arguments, so this is the constructor's default, as is the colour
    // name "Fall" below.
    EXPECT_EQ(toggle->m_sizeCompensationCompensation, 1.0f);

    const auto* probability = FieldOf("FixtureInspected", "weights").FindAttribute<tev::TevProbabilityAttribute>();
    ASSERT_NE(probability, nullptr);
    EXPECT_EQ(probability->DataMember, "options");
    EXPECT_EQ(probability->ColorName, "Fall");

    EXPECT_TRUE(FieldOf("FixtureInspected", "options").attributes.empty());
}

TEST(InspectorAttributes, ToggleButtonsDefaultsAndArgumentOrder) {
    const tev::TevToggleButtonsAttribute defaults;
    EXPECT_EQ(defaults.m_trueText, "Yes");
    EXPECT_EQ(defaults.m_falseText, "No");
    EXPECT_FALSE(defaults.m_singleButton);
    EXPECT_EQ(defaults.m_sizeCompensationCompensation, 1.0f);
    for (const std::string* empty : {&defaults.m_trueTooltip, &defaults.m_falseTooltip, &defaults.m_trueColor,
                                     &defaults.m_falseColor, &defaults.m_trueIcon, &defaults.m_falseIcon})
        EXPECT_EQ(*empty, "");

    // Every text is different, so two swapped constructor parameters would show up as a mismatch.
    const tev::TevToggleButtonsAttribute all("T", "F", true, 2.5f, "tt", "ft", "tc", "fc", "ti", "fi");
    EXPECT_EQ(all.m_sizeCompensationCompensation, 2.5f);
    EXPECT_EQ(all.m_trueTooltip, "tt");
    EXPECT_EQ(all.m_falseTooltip, "ft");
    EXPECT_EQ(all.m_trueColor, "tc");
    EXPECT_EQ(all.m_falseColor, "fc");
    EXPECT_EQ(all.m_trueIcon, "ti");
    EXPECT_EQ(all.m_falseIcon, "fi");

    const tev::TevProbabilityAttribute palette("OriginObj", "Spring");
    EXPECT_EQ(palette.ColorName, "Spring");
}

TEST(InspectorAttributes, SceneFilesSetMarkedFieldsLikeAnyOther) {
    // The process id keeps test processes that run at the same time out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("foundation-inspector-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "Scenes");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the engine reads it.
    std::ofstream(dir / "Scenes/Grid.json")
        << R"({"objects": [{"name": "Grid", "components": [{"type": "FixtureInspected", "fireStarted": true,)"
           R"( "spread": 1.5, "weights": [0.2], "options": ["a", "b"]}]}]})";
    {
        // The inner scope destroys the engine before the directory is removed.
        eng::EngineConfig config;
        config.assetsDir = dir;
        eng::Engine engine(config);
        eng::InstallDataModule(engine);
        eng::ScopedLogCapture log;
        // Index 0 in the load below refers to this list, so it has to be set first.
        engine.SetBuildScenes({"Scenes/Grid.json"});
        ASSERT_TRUE(engine.LoadSceneNow(0, eng::LoadSceneMode::Single));
        auto* inspected = eng::Object::FindObjectOfType<Inspected>();
        ASSERT_NE(inspected, nullptr);
        // The file's values differ from the member initialisers (false and 0.5), so a match proves
        // that loading set them.
        EXPECT_TRUE(inspected->fireStarted);
        EXPECT_EQ(inspected->spread, 1.5f);
        EXPECT_EQ(inspected->options, (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(log->Count(eng::LogLevel::Error), 0u);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
