// How the fire component shows its fire: burn materials, flame and smoke
// particles, the sound's volume, pitch and place, missing templates, and what
// disabling and tearing down stop.
#include <chrono>
#include <cmath>
#include <fstream>
#include <thread>

#include "engine/core/log.h"
#include "engine/media/audio_output.h"
#include "fire/fire_start_setters.h"
#include "tests/fire/component_fixture.h"

namespace fire_test {
namespace {

using eng::Vector3;
using tev::TevFireCreator;
using tev::TevGridInfo;

// An engine over an assets folder of its own: the fire system's resources
// copied, without the files named in `leaveOut`, and `extra` files written.
class OwnFireAssets : public ::testing::Test {
protected:
    // The files must be complete before the engine is constructed over them, so copying, removing
    // and writing all come first. Work is done on a temporary copy, so the source assets are never
    // altered.
    void MakeAssets(const std::vector<std::string>& leaveOut,
                    const std::vector<std::pair<std::string, std::string>>& extra = {}) {
        folder = std::make_unique<TempFolder>();
        const fs::path to = folder->path() / "assets" / "Resources" / "FireSystem";
        // Creates just the parent; the recursive copy makes the FireSystem folder itself.
        fs::create_directories(to.parent_path());
        fs::copy(SourceAssets() / "Resources" / "FireSystem", to, fs::copy_options::recursive);
        // fs::remove merely returns false for a name that doesn't exist, so a misspelt entry would
        // leave its template in place and the case would fail further on.
        for (const std::string& f : leaveOut) fs::remove(to / f);
        // Truncation lets an extra file replace a copied one of the same name. The stream is a
        // temporary, closed at the end of the statement, so the text is on disk before the engine
        // starts.
        for (const auto& [f, text] : extra) std::ofstream(to / f, std::ios::trunc) << text;
        engine = std::make_unique<eng::Engine>(FireConfig(folder->path() / "assets", folder->path() / "data"));
        eng::InstallDataModule(*engine);
    }
    TevFireCreator& FireWithCubeAndSetter() {
        eng::SceneObject* root = eng::SceneObject::Create("Fire");
        eng::SceneObject* cube = eng::SceneObject::Create("Crate", &root->transform());
        // Centred at height 1 with scale 2, the crate covers y from 0 to 2. The start object at y
        // 3 stands one unit above its top.
        cube->transform().SetPosition({0, 1, 0});
        cube->transform().SetLocalScale(Vector3::One() * 2.0f);
        cube->AddComponent<eng::MeshFilter>().SetSharedMesh(eng::Mesh::Primitive(eng::PrimitiveType::Cube));
        cube->AddComponent<eng::MeshRenderer>().SetSharedMaterial(engine->CreateAsset<eng::Material>());
        eng::SceneObject* start = eng::SceneObject::Create("Start", &root->transform());
        start->transform().SetPosition({0, 3, 0});
        // The crate is given no collider here. The one this setter has to find is the mesh
        // collider that the fire's set-up adds, so the set-up must add colliders before it runs
        // the setters.
        start->AddComponent<tev::TevNearestColliderFireStartPositionSetter>();
        return root->AddComponent<TevFireCreator>();
    }
    // Must be called before the fire has finished starting: the event is raised once, and a
    // listener added later would never hear it. True means the grid is built and the start setters
    // have run.
    bool Started(TevFireCreator& fire) {
        bool started = false;
        fire.OnGridCreated().Add([&] { started = true; });
        return StepUntil(*engine, [&] { return started; });
    }

    // Declared before the engine so that it is destroyed after it: members go in reverse order,
    // and the engine never outlives its assets.
    std::unique_ptr<TempFolder> folder;
    std::unique_ptr<eng::Engine> engine;
};

TEST_F(OwnFireAssets, MissingTemplatesEachLoseOnlyTheirPart) {
    struct Case {
        const char* leaveOut;
        const char* error;  // "" for none
        // Each flag says whether that part must still exist with the one file left out.
        bool flames, puffs, vented, sound, burn;
    };
    // Without the flame template the puffs are lost as well, because they come from a child of the
    // flame effect. The smoke template costs the vented smoke alone. A missing sound is the one
    // case for which no error line is required.
    const Case cases[] = {
        {"Prefabs/FireEffect.json", "Could not found fire effect prefab ", false, false, false, true, true},
        {"Prefabs/SmokeEffect.json", "Could not found smoke effect prefab ", true, true, false, true, true},
        {"Prefabs/FireAudio.json", "", true, true, true, false, true},
        {"Materials/Burn.json", "Could not found burn material FireSystem/Materials/Burn", true, true, true, true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leaveOut);
        // The old engine goes before MakeAssets replaces its folder. Without the reset, the
        // assignment in MakeAssets would construct the new engine while the old one still existed.
        engine.reset();
        MakeAssets({c.leaveOut});
        // Created anew for each case, so an error logged in an earlier case can't satisfy this
        // one.
        eng::ScopedLogCapture log;
        TevFireCreator& fire = FireWithCubeAndSetter();
        ASSERT_TRUE(Started(fire));
        if (*c.error) {
            const auto entries = log->entries();
            // Compares the whole message, so the trailing space and the wording of the texts in
            // the table count too.
            const bool exact = std::any_of(entries.begin(), entries.end(), [&](const eng::LogEntry& e) {
                return e.level == eng::LogLevel::Error && e.message == c.error;
            });
            EXPECT_TRUE(exact) << "no error line \"" << c.error << "\"";
        }
        EXPECT_EQ(fire.FireEffect() != nullptr, c.flames);
        EXPECT_EQ(fire.SmokePuffEffect() != nullptr, c.puffs);
        EXPECT_EQ(fire.SmokeEffect() != nullptr, c.vented);
        EXPECT_EQ(fire.FireAudioSource() != nullptr, c.sound);
        ASSERT_FALSE(fire.MeshRenderers().empty());
        // With the burn template missing, the renderer may show any material without _BurnAmount;
        // a null material also counts as not burning.
        const eng::Material* m = fire.MeshRenderers()[0]->sharedMaterial();
        EXPECT_EQ(m && m->HasProperty("_BurnAmount"), c.burn);
        EXPECT_GT(Burning(*fire.Grid()), 0) << "the fire burns all the same";
        if (c.flames) {
            ASSERT_NE(fire.FireEffect(), nullptr);
            EXPECT_GT(fire.FireEffect()->particleCount(), 0);
        }
    }
}

TEST_F(OwnFireAssets, AFlameTemplateWhoseFirstChildHasNoParticlesGivesNoPuffs) {
    // Replaces the copied flame template. Its first child, Glow, has no particle system while the
    // second has one, so a look-up that searched all children would find Puffs and the test would
    // fail.
    MakeAssets({}, {{"Prefabs/FireEffect.json", R"({"name": "FireEffect",
        "components": [{"type": "ParticleSystem", "emissionRate": 0}],
        "children": [{"name": "Glow"}, {"name": "Puffs", "components": [{"type": "ParticleSystem", "emissionRate": 0}]}]})"}});
    TevFireCreator& fire = FireWithCubeAndSetter();
    ASSERT_TRUE(Started(fire));
    ASSERT_NE(fire.FireEffect(), nullptr);
    EXPECT_EQ(fire.SmokePuffEffect(), nullptr);
    EXPECT_EQ(&fire.FireEffect()->transform().parent()->sceneObject(), &fire.sceneObject())
        << "the flames are parented to the fire component";
}

class FireEffects : public FireSceneTest {
protected:
    // Half the cube's size as height puts its base at y 0 whatever the size. There is no start
    // setter, so nothing burns until a test calls SetBurning.
    TevFireCreator& Ready(float cubeSize = 2.0f) {
        eng::SceneObject* root = eng::SceneObject::Create("Fire");
        Cube("Crate", {0, cubeSize / 2, 0}, &root->transform(), cubeSize);
        TevFireCreator& fire = root->AddComponent<TevFireCreator>();
        fire.spreadInterval = 1000000;  // no spread while the test looks
        EXPECT_TRUE(UntilStarted(fire));
        return fire;
    }
    // Sets exactly the first `n` flammable cells burning (hit point -1).
    static void SetBurning(TevGridInfo& g, int n) {
        const std::vector<int> cells = g.FlammableIndexes();
        // Writes all flammable cells, not just the first n, so a smaller number after a larger one
        // puts the rest out: 100 followed by 50 leaves exactly 50 burning. If n exceeds the number
        // of flammable cells, all of them burn and there are fewer than n.
        g.EditCells([cells, n](const tev::TevGridCellSpan& s) {
            for (std::size_t i = 0; i < cells.size(); ++i)
                s.hitPoint[static_cast<std::size_t>(cells[i])] = static_cast<int>(i) < n ? -1.0f : 50.0f;
        });
    }
};

TEST_F(FireEffects, BurnMaterialsGoOnOpaqueSlotsWithTheirTexturesAndColour) {
    eng::SceneObject* root = eng::SceneObject::Create("Fire");
    eng::SceneObject* box = Cube("Box", {0, 1, 0}, &root->transform(), 2.0f);
    eng::SceneObject* two = Cube("Two opaque", {4, 1, 0}, &root->transform(), 2.0f);
    auto* texture = engine.CreateAsset<eng::Texture2D>(2, 2);
    // Used by both renderers, so a change made to the shared material instead of to a copy would
    // show up in the check below.
    auto* opaqueRed = engine.CreateAsset<eng::Material>();
    opaqueRed->SetFloat("_Mode", 0.0f);
    opaqueRed->SetColor(eng::Color::Red());
    opaqueRed->SetMainTexture(texture);
    // An uneven tiling, so that a lost scale or swapped axes would be noticed.
    opaqueRed->SetTextureScale("_MainTex", {2, 3});
    auto* glass = engine.CreateAsset<eng::Material>();
    glass->SetName("Glass");
    // Mode 3 marks the transparent material and mode 0 the opaque ones; the slot's mode decides
    // whether it gets the burn material.
    glass->SetFloat("_Mode", 3.0f);
    glass->SetColor(eng::Color(0.5f, 0.5f, 1, 0.3f));
    auto* opaqueGreen = engine.CreateAsset<eng::Material>();
    opaqueGreen->SetFloat("_Mode", 0.0f);
    opaqueGreen->SetColor(eng::Color::Green());
    box->GetComponent<eng::MeshRenderer>()->SetSharedMaterials(
        {eng::Ref<eng::Material>(opaqueRed), eng::Ref<eng::Material>(glass)});
    two->GetComponent<eng::MeshRenderer>()->SetSharedMaterials(
        {eng::Ref<eng::Material>(opaqueRed), eng::Ref<eng::Material>(opaqueGreen)});
    TevFireCreator& fire = root->AddComponent<TevFireCreator>();
    ASSERT_TRUE(UntilStarted(fire));

    const auto& boxSlots = box->GetComponent<eng::MeshRenderer>()->sharedMaterials();
    ASSERT_EQ(boxSlots.size(), 2u);
    const eng::Material* burn = boxSlots[0].get();
    ASSERT_TRUE(burn && burn->HasProperty("_BurnAmount"));
    EXPECT_EQ(burn->color(), eng::Color::Red());
    EXPECT_EQ(burn->mainTexture(), texture);
    EXPECT_EQ(burn->GetTextureScale("_MainTex"), eng::Vector2(2, 3));
    ASSERT_TRUE(boxSlots[1]);
    EXPECT_FALSE(boxSlots[1]->HasProperty("_BurnAmount")) << "the transparent slot keeps its material";
    EXPECT_EQ(boxSlots[1]->color(), glass->color());
    EXPECT_EQ(opaqueRed->HasProperty("_BurnAmount"), false) << "the shared material itself is not changed";

    const auto& twoSlots = two->GetComponent<eng::MeshRenderer>()->sharedMaterials();
    ASSERT_EQ(twoSlots.size(), 2u);
    // Both opaque slots point to the same copy, so they can't keep separate colours. The slots are
    // red and then green, and green, written last, is what remains.
    EXPECT_EQ(twoSlots[0].get(), twoSlots[1].get()) << "one copy per renderer";
    EXPECT_EQ(twoSlots[0]->color(), eng::Color::Green()) << "the last opaque slot's colour";
    // Different renderers must not share a copy, or the burn amount of one mesh would show on the
    // other.
    EXPECT_NE(twoSlots[0].get(), burn);
}

TEST_F(FireEffects, FlamesAtEveryBurningCellFourTimesASecondAndBurnFollowsTheFuel) {
    TevFireCreator& fire = Ready();
    ASSERT_NE(fire.Grid(), nullptr);
    TevGridInfo& g = *fire.Grid();
    SetBurning(g, 17);
    eng::ParticleSystem* flames = fire.FireEffect();
    ASSERT_NE(flames, nullptr);
    // Drops earlier particles so that the count starts from the 17 cells just set. No frame runs
    // between SetBurning and this line.
    flames->Clear();
    // The next flame pass within a quarter second emits one particle per burning cell.
    ASSERT_TRUE(FramesUntil([&] { return flames->particleCount() > 0; }, 0.3f));
    EXPECT_EQ(flames->particleCount(), 17);
    for (const eng::Particle& p : flames->particles()) {
        bool nearCell = false;
        // The particles aren't tied to particular cells here; it is enough that each lies near one
        // of the 17 burning cells.
        for (int i = 0; i < 17; ++i) {
            // The cached position is the cell's low corner, and a random offset of up to one cell
            // size is added along each axis. That is why the range below starts near 0 rather than
            // being centred.
            const Vector3 lo = WorldOf(fire, g.FlammableIndexes()[static_cast<std::size_t>(i)]);
            const Vector3 d = p.position - lo;
            // Within a cell of its cached position, allowing for a frame of rise.
            nearCell = nearCell || (d.x >= -0.05f && d.y >= -0.05f && d.z >= -0.05f && d.x <= g.CellSize().x + 0.05f &&
                                    d.y <= g.CellSize().y + 0.1f && d.z <= g.CellSize().z + 0.05f);
        }
        EXPECT_TRUE(nearCell);
    }
    Seconds(0.25f);
    // 17 particles from the first pass are still alive and 17 are new.
    EXPECT_EQ(flames->particleCount(), 34) << "a second pass";
    // Burn: the mesh's burn amount reaches its burn materials at the next pass.
    g.EditCells([](const tev::TevGridCellSpan& s) { s.meshBurnAmount[0] = 0.6f; });
    Seconds(0.3f);
    const eng::Material* burnt = fire.MeshRenderers()[0]->sharedMaterial();
    ASSERT_NE(burnt, nullptr);
    EXPECT_FLOAT_EQ(burnt->GetFloat("_BurnAmount"), 0.6f);
}

TEST_F(FireEffects, VentedCellsGiveOneVentedParticleAndOnePuffThenTheirFlagIsCleared) {
    TevFireCreator& fire = Ready();
    ASSERT_NE(fire.Grid(), nullptr);
    TevGridInfo& g = *fire.Grid();
    // No cell burns, so the smoke counted below comes from the three border cells prepared by
    // hand.
    SetBurning(g, 0);
    const int vent = g.BorderIndexes().front();
    const int exactlyOne = g.BorderIndexes().back();
    const int smoky = g.BorderIndexes()[g.BorderIndexes().size() / 2];
    // Three separate roles: one cell has the vent flag but no smoke, one sits exactly at the smoke
    // threshold of 1 and must not puff, and one lies above it at 1.5.
    g.EditCells([=](const tev::TevGridCellSpan& s) {
        s.borderEmit[static_cast<std::size_t>(vent)] = 1;
        s.smoke[static_cast<std::size_t>(exactlyOne)] = 1.0f;
        s.smoke[static_cast<std::size_t>(smoky)] = 1.5f;
    });
    eng::ParticleSystem* vented = fire.SmokeEffect();
    eng::ParticleSystem* puffs = fire.SmokePuffEffect();
    ASSERT_TRUE(vented && puffs);
    // Smoke passes come about once a second, so 1.2 s is sure to contain one. Waiting for the
    // first particle also stops the clock right after that pass.
    ASSERT_TRUE(FramesUntil([&] { return vented->particleCount() > 0; }, 1.2f)) << "the next smoke pass";
    EXPECT_EQ(vented->particleCount(), 1);
    EXPECT_EQ(puffs->particleCount(), 2) << "one for the vented cell, one for the smoky one";
    {
        std::lock_guard<std::recursive_mutex> lock(g.CellLock());
        // The pass itself has to reset the flag, otherwise the cell would vent again at the next
        // one.
        EXPECT_EQ(g.BorderEmit()[static_cast<std::size_t>(vent)], 0);
    }
    Seconds(1.0f);
    EXPECT_EQ(vented->particleCount(), 1) << "a cleared flag vents no more";
    // The smoke value isn't used up by a puff, so the cell at 1.5 adds one per pass: 2 and then 3.
    EXPECT_EQ(puffs->particleCount(), 3) << "the smoky cell puffs again";
}

TEST_F(FireEffects, TheSoundIsLouderAndHigherTheMoreCellsBurn) {
    // A cube of edge 6 instead of 2, because the largest case needs 300 flammable cells.
    TevFireCreator& fire = Ready(6.0f);
    ASSERT_NE(fire.Grid(), nullptr);
    TevGridInfo& g = *fire.Grid();
    ASSERT_GE(g.FlammableIndexes().size(), 300u);
    eng::AudioSource* audio = fire.FireAudioSource();
    ASSERT_NE(audio, nullptr);
    struct Case {
        int burning;
        float volume, pitch;
    };
    // The volumes fit 0.5 + n / 500 with a limit of 1: 100 cells give 0.7, 250 just reach 1.0, and
    // 300 would give 1.1 but stay at 1.0. The pitch is also the same at 250 and 300. The numbers
    // go up and then down, so the sound must follow in both directions.
    for (const Case& c : {Case{100, 0.7f, 1.1f}, Case{300, 1.0f, 1.2f}, Case{250, 1.0f, 1.2f}, Case{50, 0.6f, 1.0f}}) {
        SetBurning(g, c.burning);
        Seconds(1.05f);  // one audio update
        EXPECT_TRUE(audio->isPlaying()) << c.burning;
        EXPECT_NEAR(audio->volume, c.volume, 1e-5f) << c.burning;
        EXPECT_NEAR(audio->pitch, c.pitch, 1e-5f) << c.burning;
    }
    SetBurning(g, 0);
    Seconds(1.05f);
    EXPECT_FALSE(audio->isPlaying()) << "no burning cell: silent";
}

TEST_F(FireEffects, DisablingStopsFlamesAndSmokeButNotTheSound) {
    TevFireCreator& fire = Ready();
    ASSERT_NE(fire.Grid(), nullptr);
    TevGridInfo& g = *fire.Grid();
    SetBurning(g, 10);
    Seconds(1.1f);
    ASSERT_NE(fire.FireAudioSource(), nullptr);
    ASSERT_TRUE(fire.FireAudioSource()->isPlaying());
    fire.SetEnabled(false);
    Seconds(1.0f);  // the flames alive at disabling die out
    ASSERT_NE(fire.FireEffect(), nullptr);
    EXPECT_EQ(fire.FireEffect()->particleCount(), 0);
    // The number of burning cells changes while the component is disabled, so the sound can only
    // match below if its updates still run.
    SetBurning(g, 40);
    Seconds(1.1f);
    EXPECT_EQ(fire.FireEffect()->particleCount(), 0) << "no flame pass while disabled";
    // 40 cells give 0.5 + 40 / 500 = 0.58. Had the updates stopped at disabling, the volume would
    // still be the 0.52 of 10 cells.
    EXPECT_NEAR(fire.FireAudioSource()->volume, 0.58f, 1e-5f) << "the sound still follows";
}

TEST_F(FireEffects, TearingDownRemovesTheFlamesTheSmokeAndTheSound) {
    TevFireCreator& fire = Ready();
    ASSERT_TRUE(fire.FireEffect() && fire.SmokeEffect() && fire.FireAudioSource() && !fire.MeshRenderers().empty());
    // References to the objects are taken while the component can still be asked for them. They
    // don't keep anything alive, so they tell afterwards what was destroyed.
    eng::Ref<eng::SceneObject> flames(&fire.FireEffect()->sceneObject());
    eng::Ref<eng::SceneObject> smoke(&fire.SmokeEffect()->sceneObject());
    eng::Ref<eng::SceneObject> sound(&fire.FireAudioSource()->sceneObject());
    eng::Ref<eng::SceneObject> crate(&fire.MeshRenderers()[0]->sceneObject());
    eng::Ref<eng::MeshRenderer> renderer(fire.MeshRenderers()[0].get());
    eng::Ref<eng::Material> burn(renderer->sharedMaterial());
    ASSERT_TRUE(burn && burn->HasProperty("_BurnAmount"));
    eng::Object::Destroy(&fire);  // the component only; its object and meshes stay
    // Destruction takes effect as frames run, not inside Destroy, so the references are checked
    // after stepping.
    Frames(2);
    EXPECT_FALSE(flames);
    EXPECT_FALSE(smoke);
    EXPECT_FALSE(sound);
    EXPECT_TRUE(crate);
    // The burn copy goes with the component; the crate shows its own material again.
    EXPECT_FALSE(burn);
    ASSERT_TRUE(renderer && renderer->sharedMaterial());
    EXPECT_FALSE(renderer->sharedMaterial()->HasProperty("_BurnAmount"));
    // The material must be the crate's earlier one, not merely some material without a burn
    // amount.
    EXPECT_EQ(renderer->sharedMaterial()->color(), Opaque()->color());
}

// The fire's sound as SDL's disk driver writes it: heard while the fire
// burns, silent once it is cooled.
TEST_F(FireEffects, TheFireIsHeardWhileItBurnsAndSilentOnceCooled) {
    // SDL's disk driver takes its output path from the environment when the device is opened, so
    // the variable must be set before AudioOutput::Open.
    const fs::path file = data.path() / "fire-sound.raw";
    ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    eng::SceneObject* cam = eng::SceneObject::Create("Camera");
    cam->transform().SetPosition({0, 4, -8});
    cam->AddComponent<eng::Camera>();
    eng::AudioOutputSettings settings;
    settings.driver = "disk";
    // This buffer size is also the 512 frames of grace allowed in the silence check at the end;
    // change both together.
    settings.bufferFrames = 512;
    std::string error;
    ASSERT_TRUE(eng::AudioOutput::Open(settings, error)) << error;
    TevFireCreator& fire = Ready();
    ASSERT_NE(fire.Grid(), nullptr);
    TevGridInfo& g = *fire.Grid();
    // Real time passes with game time here, so the disk driver keeps up.
    const auto pace = [&](float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    };
    SetBurning(g, 60);
    // Long enough for at least one audio update, which is what starts the sound.
    pace(1.6f);
    ASSERT_NE(fire.FireAudioSource(), nullptr);
    ASSERT_TRUE(fire.FireAudioSource()->isPlaying());
    // A position in the recording: what was mixed up to here is searched for sound. The stretch
    // between this mark and silentFrom belongs to neither check, since the sound may end anywhere
    // inside it.
    const long long heardUntil = eng::AudioOutput::framesMixed();
    fire.StopFire();
    // StopFire cools the cells, but the source stops at the next audio update, so time must pass
    // before silence can be demanded.
    pace(1.6f);
    ASSERT_FALSE(fire.FireAudioSource()->isPlaying());
    const long long silentFrom = eng::AudioOutput::framesMixed();
    pace(0.3f);
    // The file is read only after the device is closed, so the driver no longer writes to it.
    eng::AudioOutput::Close();
    ::unsetenv("SDL_DISKAUDIOFILE");

    std::ifstream in(file, std::ios::binary);
    std::vector<float> out;
    float v = 0;
    while (in.read(reinterpret_cast<char*>(&v), sizeof v)) out.push_back(v);
    // The file holds two float samples per frame, hence the factor 2. At least 1024 frames must
    // follow the silent mark, which leaves some after the 512 of grace. It also keeps the loop
    // below within the array.
    ASSERT_GT(out.size(), static_cast<std::size_t>(2 * (silentFrom + 1024)));
    float heard = 0;
    // Takes the peak over the whole first part, because the beginning, before the sound started,
    // is silent anyway.
    for (long long i = 0; i < 2 * heardUntil; ++i) heard = std::max(heard, std::fabs(out[static_cast<std::size_t>(i)]));
    EXPECT_GT(heard, 0.05f) << "the crackle was heard while the fire burned";
    // One buffer's grace: the callback may have been mixing while the sound stopped.
    for (std::size_t i = static_cast<std::size_t>(2 * (silentFrom + 512)); i < out.size(); ++i)
        ASSERT_EQ(out[i], 0.0f) << "heard after the fire was cooled, at frame " << i / 2;
}

}  // namespace
}  // namespace fire_test
