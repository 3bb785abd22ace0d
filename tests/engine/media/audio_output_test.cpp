// The sound output: what a listener hears of a source, WAV clips from the
// resources, and the mixed stream as SDL's disk driver writes it.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

#include "engine/core/core.h"
#include "engine/data/resources.h"
#include "engine/media/media.h"

namespace {

namespace fs = std::filesystem;
using eng::AudioOutput;
using eng::AudioSource;
using eng::HeardGains;
using eng::Vector3;

TEST(AudioHeard, VolumeDistanceAndSideMakeTheChannelGains) {
    eng::Engine engine;
    AudioSource& s = eng::SceneObject::Create("Source")->AddComponent<AudioSource>();
    // Heard works from the source's fields and position, so the source needs neither a clip nor to
    // be playing.
    s.playOnAwake = false;
    const Vector3 ear = Vector3::Zero(), right = Vector3::Right();
    struct Case {
        const char* what;
        float volume, blend;
        Vector3 at;
        bool mute;
        float left, right;
    };
    // Volume is clamped to 1, then distance and side act in proportion to the blend. In the last
    // row, distance 2 attenuates to 1/2, which half blended gives 0.75. The right channel gets all
    // of that; the left would get nothing in full 3D, so half blended it gets 0.75 * 0.5 = 0.375.
    // A source straight ahead reaches both channels equally, without a loss for being centred.
    const Case cases[] = {
        {"2D at full volume", 1.0f, 0.0f, {30, 0, 0}, false, 1.0f, 1.0f},
        {"2D volume above 1 is clamped", 1.7f, 0.0f, {0, 0, 0}, false, 1.0f, 1.0f},
        {"muted", 1.0f, 1.0f, {0, 0, 1}, true, 0.0f, 0.0f},
        {"3D ahead within the near distance", 0.5f, 1.0f, {0, 0, 1}, false, 0.5f, 0.5f},
        {"3D ahead at 4 units", 1.0f, 1.0f, {0, 0, 4}, false, 0.25f, 0.25f},
        {"3D to the right", 1.0f, 1.0f, {1, 0, 0}, false, 0.0f, 1.0f},
        {"3D to the left", 1.0f, 1.0f, {-1, 0, 0}, false, 1.0f, 0.0f},
        {"3D beyond the far distance", 1.0f, 1.0f, {0, 0, 501}, false, 0.0f, 0.0f},
        {"half 3D to the right at 2 units", 1.0f, 0.5f, {2, 0, 0}, false, 0.375f, 0.75f},
    };
    // One source serves all rows, so each row has to set every input again.
    for (const Case& c : cases) {
        s.volume = c.volume;
        s.spatialBlend = c.blend;
        s.mute = c.mute;
        s.transform().SetPosition(c.at);
        const HeardGains g = AudioOutput::Heard(s, ear, right);
        EXPECT_NEAR(g.left, c.left, 1e-5f) << c.what;
        EXPECT_NEAR(g.right, c.right, 1e-5f) << c.what;
    }
}

TEST(AudioClipFile, AWavInTheResourcesLoadsWithItsSamples) {
    eng::EngineConfig config;
    config.assetsDir = "assets";  // tests run in the source tree
    eng::Engine engine(config);
    auto* clip = eng::Resources::Load<eng::AudioClip>("FireSystem/Audio/FireCrackle");
    // Both pointers are asserted, because the checks after them dereference the clip and its
    // samples.
    ASSERT_NE(clip, nullptr);
    ASSERT_NE(clip->samples(), nullptr);
    EXPECT_EQ(clip->samples()->channels, 1);
    EXPECT_EQ(clip->samples()->sampleRate, 22050);
    EXPECT_NEAR(clip->length(), 1.5f, 1e-3f);
    float peak = 0;
    for (float v : clip->samples()->data) peak = std::max(peak, std::fabs(v));
    // A peak above 0.5 rules out a clip that decoded to silence or at a far too small scale; the
    // bound below it holds the samples to the -1 to 1 range.
    EXPECT_GT(peak, 0.5f) << "the crackle is audible";
    EXPECT_LE(peak, 1.0f);
}

// Steps the engine (as a slow frame loop would) until the output has mixed
// `frames` more frames, or 10 s have passed.
bool MixFor(eng::Engine& engine, long long frames) {
    // The target counts from the frames already mixed, so calls can follow one another and each
    // waits for its own share.
    const long long until = AudioOutput::framesMixed() + frames;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (AudioOutput::framesMixed() < until) {
        // An output that has stalled makes the caller's assertion fail instead of hanging the test
        // run.
        if (std::chrono::steady_clock::now() > deadline) return false;
        engine.Step(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // One more step after the target is reached lets the engine act on what was mixed in the
    // meantime, before the caller looks at voiceCount.
    engine.Step(1.0f / 60.0f);
    return true;
}

TEST(AudioDiskOutput, ASourceIsHeardWhilePlayingAndSilentOnceStopped) {
    std::random_device rd;
    // The random part keeps test runs at the same time from writing to one file. SDL's disk driver
    // takes the path from the environment, so the variable is set before Open.
    const fs::path file = fs::temp_directory_path() / ("snakehunt-audio-" + std::to_string(rd()) + ".raw");
    ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    {
        // The engine lives in its own block, and the output is closed at the end of it, so the
        // recording is complete before it is read back.
        eng::Engine engine;
        // A 440 Hz tone, half a second, looping.
        eng::AudioSamples tone;
        tone.sampleRate = 22050;
        // 11025 samples at 22050 Hz are half a second and hold 220 whole cycles of 440 Hz, so the
        // loop joins without a jump.
        for (int i = 0; i < 11025; ++i)
            tone.data.push_back(0.5f * std::sin(2.0f * 3.14159265f * 440.0f * i / 22050.0f));
        auto* clip = engine.CreateAsset<eng::AudioClip>();
        clip->SetSamples(std::move(tone));
        AudioSource& s = eng::SceneObject::Create("Tone")->AddComponent<AudioSource>();
        s.playOnAwake = false;
        s.loop = true;
        s.SetClip(clip);

        eng::AudioOutputSettings settings;
        settings.driver = "disk";
        settings.bufferFrames = 512;
        std::string error;
        ASSERT_TRUE(AudioOutput::Open(settings, error)) << error;
        EXPECT_EQ(AudioOutput::driverName(), "disk");
        // These frames are mixed before Play and give the recording the silent start that is
        // checked below.
        ASSERT_TRUE(MixFor(engine, 2048)) << "the disk driver mixes nothing";
        s.Play();
        ASSERT_TRUE(MixFor(engine, 22050)) << "no output while playing";
        EXPECT_EQ(AudioOutput::voiceCount(), 1);
        s.Stop();
        // 8192 frames after the stop leave room for the fade and still keep the last 4096 fully
        // silent.
        ASSERT_TRUE(MixFor(engine, 8192)) << "no output after stopping";
        EXPECT_EQ(AudioOutput::voiceCount(), 0);
        AudioOutput::Close();
    }
    ::unsetenv("SDL_DISKAUDIOFILE");

    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in) << "the disk driver wrote no file";
    // The recording has no header: it is read as plain floats, two per frame for left and right,
    // which is where the factors of 2 below come from.
    std::vector<float> out;
    float v = 0;
    while (in.read(reinterpret_cast<char*>(&v), sizeof v)) out.push_back(v);
    in.close();
    fs::remove(file);
    // Asks for 32290 values, half of what the three waits should have produced. It also keeps
    // out.size() - 2 * 4096 below from wrapping around.
    ASSERT_GT(out.size(), 2u * (2048 + 22050 + 8192) / 2);
    // Heard: a long loud stretch somewhere; silent: the first buffer and the
    // last 4096 frames.
    std::size_t firstLoud = out.size(), lastLoud = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        // 0.25 is half the tone's amplitude. The sine keeps dipping below it, so only the first
        // and last loud values count, not the ones between.
        if (std::fabs(out[i]) > 0.25f) {
            firstLoud = std::min(firstLoud, i);
            lastLoud = i;
        }
    }
    ASSERT_LT(firstLoud, out.size()) << "nothing was heard while the source played";
    EXPECT_GT(lastLoud - firstLoud, 2u * 11025) << "heard for less than half a second";
    for (std::size_t i = 0; i < 2 * 512; ++i) ASSERT_EQ(out[i], 0.0f) << "heard before playing, at " << i;
    for (std::size_t i = out.size() - 2 * 4096; i < out.size(); ++i)
        ASSERT_EQ(out[i], 0.0f) << "still heard after stopping, at " << i;
}

// A source that ends while the mixer plays it fades out over a few
// milliseconds, whether it is stopped, paused, disabled or destroyed: a
// steady level (a clip of constant samples) shows the fade as the recording's
// own shape, and no step between two frames is anywhere near a cut.
TEST(AudioDiskOutput, ASourceThatEndsFadesOutOverAFewMillisecondsInsteadOfCuttingOff) {
    std::random_device rd;
    const fs::path file = fs::temp_directory_path() / ("snakehunt-audio-fade-" + std::to_string(rd()) + ".raw");
    ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    constexpr float kLevel = 0.5f;
    // The rate is set explicitly, because the fade limits in seconds are turned into frames with
    // it: 2 ms is 88 frames and 20 ms is 882.
    constexpr int kRate = 44100;
    // The order matters: the k-th fall found in the recording is matched with the k-th name here.
    const char* const endings[] = {"Stop", "Pause", "disable", "Destroy"};
    {
        eng::Engine engine;
        eng::AudioSamples steady;
        steady.sampleRate = 22050;
        // With constant samples neither the loop point nor resampling to the output rate changes
        // the level, so every change in the recording comes from a voice starting or ending.
        steady.data.assign(11025, kLevel);
        auto* clip = engine.CreateAsset<eng::AudioClip>();
        clip->SetSamples(std::move(steady));

        eng::AudioOutputSettings settings;
        settings.driver = "disk";
        settings.sampleRate = kRate;
        settings.bufferFrames = 512;
        std::string error;
        ASSERT_TRUE(AudioOutput::Open(settings, error)) << error;
        ASSERT_TRUE(MixFor(engine, 2048)) << "the disk driver mixes nothing";
        // Copying each name into a std::string makes the comparisons below compare text, not
        // pointers. Every round uses a new object and ends in silence, which keeps the falls
        // apart.
        for (const std::string ending : endings) {
            eng::SceneObject* object = eng::SceneObject::Create("Level");
            AudioSource& s = object->AddComponent<AudioSource>();
            s.playOnAwake = false;
            s.loop = true;
            s.SetClip(clip);
            s.Play();
            ASSERT_TRUE(MixFor(engine, 4096)) << ending;
            ASSERT_EQ(AudioOutput::voiceCount(), 1) << ending;
            if (ending == "Stop") s.Stop();
            else if (ending == "Pause") s.Pause();
            else if (ending == "disable") s.SetEnabled(false);
            else eng::Object::Destroy(object);
            ASSERT_TRUE(MixFor(engine, 4096)) << ending;
            EXPECT_EQ(AudioOutput::voiceCount(), 0) << "still mixing after " << ending;
            // The last round has already destroyed its object; the others remove theirs here, so
            // no source is left over for the next round.
            if (ending != "Destroy") eng::Object::Destroy(object);
        }
        AudioOutput::Close();
    }
    ::unsetenv("SDL_DISKAUDIOFILE");

    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in) << "the disk driver wrote no file";
    std::vector<float> left;  // the left channel, frame by frame
    float frame[2];
    while (in.read(reinterpret_cast<char*>(frame), sizeof frame)) left.push_back(frame[0]);
    in.close();
    fs::remove(file);

    // Every fall from the full level to silence: its length in frames.
    std::vector<std::size_t> falls;
    // lastFull moves along while the level holds, and the first exact zero after it closes the
    // fall. With the last full frame at 1000 and the first zero at 1100, the fall is 100 frames; a
    // hard cut would give 1. Clearing sawFull keeps the silence that follows, like the silence
    // before the first source, from counting as another fall.
    std::size_t lastFull = 0;
    bool sawFull = false;
    float steepest = 0;
    for (std::size_t i = 0; i < left.size(); ++i) {
        // Measured over the whole recording, so the starts of the sources are held to the same
        // limit as their ends.
        if (i > 0) steepest = std::max(steepest, std::fabs(left[i] - left[i - 1]));
        if (left[i] > kLevel - 1e-3f) {
            lastFull = i;
            sawFull = true;
        } else if (left[i] == 0.0f && sawFull) {
            falls.push_back(i - lastFull);
            sawFull = false;
        }
    }
    // Also guards the indexing of endings in the loop below.
    ASSERT_EQ(falls.size(), std::size(endings)) << "one fall to silence per ending";
    for (std::size_t k = 0; k < falls.size(); ++k) {
        EXPECT_GE(falls[k], static_cast<std::size_t>(0.002 * kRate)) << endings[k] << " cuts off";
        EXPECT_LE(falls[k], static_cast<std::size_t>(0.020 * kRate)) << endings[k] << " fades too slowly";
    }
    // A 2 ms fade of the level moves it by level / 88 a frame at most.
    EXPECT_LT(steepest, kLevel / (0.002f * kRate)) << "a step between two frames clicks";
}

// A pause fades the voice out; the resumed source gets a voice again, even
// when it is resumed as soon as the fade ended.
TEST(AudioOutputVoices, APausedSourceIsMixedAgainOnceResumed) {
    eng::Engine engine;
    eng::AudioSamples steady;
    steady.sampleRate = 22050;
    steady.data.assign(11025, 0.5f);
    auto* clip = engine.CreateAsset<eng::AudioClip>();
    clip->SetSamples(std::move(steady));
    AudioSource& s = eng::SceneObject::Create("Level")->AddComponent<AudioSource>();
    s.playOnAwake = false;
    s.loop = true;
    s.SetClip(clip);
    eng::AudioOutputSettings settings;
    // Only voice counts matter here, so the dummy driver will do and no recording is needed.
    settings.driver = "dummy";
    settings.bufferFrames = 512;
    std::string error;
    ASSERT_TRUE(AudioOutput::Open(settings, error)) << error;
    s.Play();
    ASSERT_TRUE(MixFor(engine, 2048));
    EXPECT_EQ(AudioOutput::voiceCount(), 1);
    // Resumed in the frame right after the fade ended.
    s.Pause();
    // This step comes after the pause and is the last one before UnPause.
    engine.Step(1.0f / 60.0f);
    // Waits for two more buffers without stepping the engine, unlike MixFor. UnPause therefore
    // comes before the engine has run a frame since the fade ended, and the voice count must drop
    // without its help.
    const long long until = AudioOutput::framesMixed() + 1024;
    while (AudioOutput::framesMixed() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(AudioOutput::voiceCount(), 0) << "paused: faded out";
    s.UnPause();
    ASSERT_TRUE(MixFor(engine, 2048));
    EXPECT_EQ(AudioOutput::voiceCount(), 1) << "resumed: mixed again";
    AudioOutput::Close();
}

}  // namespace
