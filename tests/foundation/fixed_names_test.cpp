// The fixed names: resource folders, built-in layers, masks and tags, the boot
// scene and the data-file places.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/core.h"
#include "fixed_names_early_reader.h"
#include "foundation/enum_text.h"
#include "foundation/fixed_names.h"

namespace {

// Compares the fixed names and numbers with literals and, for layers and the default tag, with
// what the engine itself reports. Tables carry the repeated cases: a folder row holds the three
// strings one asset kind returns plus the folder name they must be built from, and a layer row
// ties a layer to its mask and engine name. One test instead reads strings that static
// initialisers of another translation unit filled in before its body ran.
struct FolderCase {
    std::string path, path_, got;
    std::string expected;
};

TEST(TevAssets, EachKindNamesItsFolderAndJoinsResourcesBelowIt) {
    using A = tev::TevAssets;
    // The folder name is spelled out in each row, so a kind wired to another kind's folder fails.
    // For Fonts the three strings must be "Fonts", "Fonts/" and "Fonts/Run".
    const std::vector<FolderCase> cases = {
        {A::Animations::Path(), A::Animations::Path_(), A::Animations::Get("Run"), "Animations"},
        {A::Animators::Path(), A::Animators::Path_(), A::Animators::Get("Run"), "Animators"},
        {A::Data::Path(), A::Data::Path_(), A::Data::Get("Run"), "Data"},
        {A::Fonts::Path(), A::Fonts::Path_(), A::Fonts::Get("Run"), "Fonts"},
        {A::Materials::Path(), A::Materials::Path_(), A::Materials::Get("Run"), "Materials"},
        {A::Models::Path(), A::Models::Path_(), A::Models::Get("Run"), "Models"},
        {A::PhysicMaterials::Path(), A::PhysicMaterials::Path_(), A::PhysicMaterials::Get("Run"), "PhysicMaterials"},
        {A::Prefabs::Path(), A::Prefabs::Path_(), A::Prefabs::Get("Run"), "Prefabs"},
        {A::Shaders::Path(), A::Shaders::Path_(), A::Shaders::Get("Run"), "Shaders"},
        {A::Textures::Path(), A::Textures::Path_(), A::Textures::Get("Run"), "Textures"},
    };
    for (const FolderCase& c : cases) {
        EXPECT_EQ(c.path, c.expected);
        EXPECT_EQ(c.path_, c.expected + "/");
        EXPECT_EQ(c.got, c.expected + "/Run");
    }
    // An empty resource name is no special case: the folder and its slash remain.
    EXPECT_EQ(A::Materials::Get(""), "Materials/");
    EXPECT_EQ(A::Materials::Get("Red"), "Materials/Red");
}

TEST(TevAssets, NamesAreReadyForStaticInitialisersOfOtherFiles) {
    // C++ sets no order between the static initialisers of different translation units, so a name
    // kept as an ordinary static object could be read before its construction.
    EXPECT_EQ(fixed_names_early::kBouncy, "PhysicMaterials/Bouncy");
    EXPECT_EQ(fixed_names_early::kMaterialsPath_, "Materials/");
}

TEST(TevLayers, MasksAreOneBitPerLayerAndMatchTheEnginesLayerNames) {
    using L = tev::TevLayers;
    using M = tev::TevLayerMasks;
    const struct {
        int layer, mask;
        // Kept apart from the constant's name because the two can differ: the engine writes
        // "Ignore Raycast" with a space.
        const char* engineName;
    } layers[] = {{L::Default, M::Default, "Default"},
                  {L::TransparentFX, M::TransparentFX, "TransparentFX"},
                  {L::IgnoreRaycast, M::IgnoreRaycast, "Ignore Raycast"},
                  {L::Water, M::Water, "Water"},
                  {L::UI, M::UI, "UI"}};
    // Created before the loop, which asks the engine for its layer numbers.
    eng::Engine engine;
    for (const auto& l : layers) {
        // A mask is the bit at the layer's index, so Water's 16 means layer 4, as 1 << 4 is 16.
        EXPECT_EQ(l.mask, 1 << l.layer) << l.engineName;
        EXPECT_EQ(eng::LayerMask::NameToLayer(l.engineName), l.layer) << l.engineName;
    }
    EXPECT_EQ(M::Water, 16);
    // As a signed integer, -1 has every bit set, so it selects all layers.
    EXPECT_EQ(M::Everything, -1);
    EXPECT_EQ(M::Nothing, 0);
    EXPECT_EQ(tev::TevScenes::Boot, 0);
}

TEST(TevTags, EachTagIsItsOwnNameAndObjectsStartUntagged) {
    using T = tev::TevTags;
    EXPECT_EQ(T::EditorOnly, "EditorOnly");
    EXPECT_EQ(T::Finish, "Finish");
    EXPECT_EQ(T::GameController, "GameController");
    EXPECT_EQ(T::MainCamera, "MainCamera");
    EXPECT_EQ(T::Player, "Player");
    EXPECT_EQ(T::Respawn, "Respawn");
    EXPECT_EQ(T::Untagged, "Untagged");
    eng::Engine engine;
    eng::SceneObject* object = eng::SceneObject::Create("Thing");
    // Converting the constant to std::string makes this a comparison of text.
    EXPECT_EQ(object->tag(), std::string(T::Untagged));
}

TEST(TevAppDataPath, MembersHaveTheirValuesAndNames) {
    using P = tev::TevAppDataPath;
    // The numbers are pinned as well as the names, so reordering the members fails here.
    EXPECT_EQ(static_cast<int>(P::Default), 0);
    EXPECT_EQ(static_cast<int>(P::PersistentDataPath), 1);
    EXPECT_EQ(static_cast<int>(P::Resources), 2);
    // Text conversion and parsing use the member's exact name, not its number.
    EXPECT_EQ(tev::EnumToText(P::PersistentDataPath), "PersistentDataPath");
    EXPECT_EQ(tev::EnumParse<P>("Resources"), P::Resources);
}

}  // namespace
