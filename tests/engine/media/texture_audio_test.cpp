// Textures from encoded images, sprites over them, and audio play timing.
#include <gtest/gtest.h>

#include <stb/stb_image_write.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/data/resources.h"
#include "engine/media/audio.h"
#include "engine/media/texture.h"
#include "media_fixture.h"
#include "outgrowing_png.h"

namespace {

using eng::Color;
using eng::Texture2D;
using media_test::MediaTest;

// Checks decoding of images into textures, sprites cut from them, image files loaded as resources,
// and how long an audio source counts as playing. EncodePng turns RGBA rows, top row first, into
// PNG bytes in memory, which the texture tests pass on whole or altered. Tests of failing loads
// look at both the error text and the old pixels, which must survive. The resource test writes
// real files and starts its own engine on them, while the audio test moves time on by running
// frames of 0.1 s.
std::vector<std::uint8_t> EncodePng(int w, int h, const std::vector<std::uint8_t>& rgbaTopRowFirst) {
    std::vector<std::uint8_t> out;
    // The writer takes a plain function pointer, so the lambda captures nothing and gets the
    // output vector as its context. It appends, so the bytes may arrive in several pieces. The
    // last argument is the row stride in bytes, 4 per pixel.
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            auto* bytes = static_cast<std::vector<std::uint8_t>*>(ctx);
            bytes->insert(bytes->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
        },
        &out, w, h, 4, rgbaTopRowFirst.data(), w * 4);
    return out;
}

class TextureTest : public MediaTest {};

TEST_F(TextureTest, LoadImageKeepsTheBottomRowFirst) {
    // 2 x 2: top row red, red; bottom row blue, white.
    const std::vector<std::uint8_t> top_first = {255, 0, 0,   255, 255, 0,   0,   255,  //
                                                 0,   0, 255, 255, 255, 255, 255, 128};
    Texture2D* t = engine.CreateAsset<Texture2D>();
    // Read before the load, so that the last check can see the revision change along with the
    // pixels.
    const auto before = t->revision();
    std::string error;
    ASSERT_TRUE(t->LoadImage(EncodePng(2, 2, top_first), &error)) << error;
    EXPECT_EQ(t->width(), 2);
    EXPECT_EQ(t->height(), 2);
    ASSERT_EQ(t->pixels().size(), 16u);
    // Row 0 is the bottom one, so blue comes from the second encoded row and red, at y = 1, from
    // the first.
    EXPECT_EQ(t->GetPixel(0, 0), Color::Blue());
    EXPECT_NEAR(t->GetPixel(1, 0).a, 128 / 255.0f, 1e-6f);
    EXPECT_EQ(t->GetPixel(0, 1), Color::Red());
    EXPECT_NE(t->revision(), before);
}

TEST_F(TextureTest, UndecodableOrOversizedImagesFailAndKeepTheOldPixels) {
    // 3 x 1 pixels make 12 bytes; finding both numbers unchanged at the end shows that no failed
    // load touched the texture.
    Texture2D* t = engine.CreateAsset<Texture2D>(3, 1);
    std::string error;
    EXPECT_FALSE(t->LoadImage(std::vector<std::uint8_t>{'n', 'o', 't', ' ', 'p', 'n', 'g'}, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(t->LoadImage(std::vector<std::uint8_t>{}, &error));
    // A PNG header that claims 20000 x 1 pixels.
    std::vector<std::uint8_t> wide = EncodePng(1, 1, {1, 2, 3, 4});
    // The width follows the 8-byte signature and the chunk's 4-byte length and 4-byte type, so it
    // starts at byte 16. It is big-endian: 0x4E20 is 20000.
    wide[16] = 0, wide[17] = 0, wide[18] = 0x4E, wide[19] = 0x20;  // IHDR width
    EXPECT_FALSE(t->LoadImage(wide, &error));
    // The number in the message shows that the load failed over the claimed size and not for some
    // other reason.
    EXPECT_NE(error.find("20000"), std::string::npos) << error;
    EXPECT_EQ(t->width(), 3);
    EXPECT_EQ(t->pixels().size(), 12u);
    EXPECT_FALSE(t->LoadImageFile("no/such/file.png", &error));
    EXPECT_NE(error.find("no/such/file.png"), std::string::npos);
}

// The data is inflated into a buffer sized from the header before the
// decoder, which would grow its own buffer with the stream, sees it.
TEST_F(TextureTest, APngWhoseDataOutgrowsItsSizeIsRefusedAndTheOldPixelsKept) {
    Texture2D* t = engine.CreateAsset<Texture2D>(3, 1);
    std::string error;
    EXPECT_FALSE(t->LoadImage(media_test::kOutgrowingPng, &error));
    EXPECT_EQ(error, "its image data does not fit its size");
    EXPECT_EQ(t->width(), 3);
    EXPECT_EQ(t->pixels().size(), 12u);
    // The same header with data that fits decodes.
    ASSERT_TRUE(t->LoadImage(EncodePng(3, 2, std::vector<std::uint8_t>(24, 7)), &error)) << error;
    EXPECT_EQ(t->height(), 2);
}

TEST_F(TextureTest, SpriteOverTheWholeTextureIsSizedByPixelsPerUnit) {
    Texture2D* t = engine.CreateAsset<Texture2D>(256, 128);
    eng::Sprite* s = eng::Sprite::Create(t, eng::Rect(0, 0, 256, 128), {0.5f, 0.5f}, 100.0f);
    ASSERT_NE(s, nullptr);
    // 256 / 100 = 2.56 and 128 / 100 = 1.28; the pivot in the middle puts the centre at zero.
    EXPECT_EQ(s->bounds().size(), eng::Vector3(2.56f, 1.28f, 0));
    EXPECT_EQ(s->bounds().center, eng::Vector3::Zero());
    EXPECT_EQ(s->texture(), t);
    eng::ScopedLogCapture log;
    // The rect would reach x = 200 + 100 = 300 in a texture 256 wide. This call and the null
    // texture below log one error each.
    EXPECT_EQ(eng::Sprite::Create(t, eng::Rect(200, 0, 100, 10)), nullptr);
    EXPECT_EQ(eng::Sprite::Create(nullptr, eng::Rect(0, 0, 1, 1)), nullptr);
    EXPECT_EQ(log->Count(eng::LogLevel::Error), 2u);
}

// Does without the fixture, because the engine here needs its assets directory set before it is
// built.
TEST(TextureResources, ImageFilesInTheResourcesLoadAsTextures) {
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("media_test_" + std::to_string(::getpid()));
    fs::create_directories(dir / "Resources" / "Textures");
    const std::vector<std::uint8_t> png = EncodePng(1, 1, {10, 20, 30, 255});
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // engine reads it.
    std::ofstream(dir / "Resources" / "Textures" / "Avatar.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    std::ofstream(dir / "Resources" / "Textures" / "Broken.png") << "not an image";
    {
        // The inner scope ends the log capture and the engine before the directory is removed.
        eng::EngineConfig config;
        config.assetsDir = dir;
        eng::Engine engine(config);
        eng::ScopedLogCapture log;
        // The name leaves out both the Resources folder and the file extension.
        Texture2D* t = eng::Resources::Load<Texture2D>("Textures/Avatar");
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->name(), "Avatar");
        EXPECT_EQ(t->width(), 1);
        // Byte 1 is the green channel of the single pixel.
        EXPECT_EQ(t->pixels()[1], 20);
        EXPECT_EQ(eng::Resources::Load<Texture2D>("Textures/Broken"), nullptr);
        EXPECT_TRUE(log->Contains(eng::LogLevel::Error, "Broken.png"));
    }
    fs::remove_all(dir);
}

class AudioTest : public MediaTest {};

TEST_F(AudioTest, PlaysForTheClipLengthLoopsAndPauses) {
    eng::AudioClip* clip = engine.CreateAsset<eng::AudioClip>(0.5f);
    eng::AudioSource& src = eng::SceneObject::Create("Fire")->AddComponent<eng::AudioSource>();
    src.playOnAwake = false;
    src.Play();
    EXPECT_FALSE(src.isPlaying()) << "nothing to play without a clip";
    src.SetClip(clip);
    src.Play();
    // 0.4 s of a 0.5 s clip. The next two frames go on to 0.6 s, clear of the exact end, where
    // rounding could decide.
    engine.Run(4, 0.1f);
    EXPECT_TRUE(src.isPlaying());
    engine.Run(2, 0.1f);
    EXPECT_FALSE(src.isPlaying());

    src.loop = true;
    src.Play();
    // 1.2 s is more than two clip lengths, so the source must have started over.
    engine.Run(12, 0.1f);
    EXPECT_TRUE(src.isPlaying());
    src.Pause();
    EXPECT_FALSE(src.isPlaying());
    const float at = src.time();
    engine.Run(3, 0.1f);
    EXPECT_FLOAT_EQ(src.time(), at);
    src.UnPause();
    EXPECT_TRUE(src.isPlaying());
    // Deactivating the object ends playing without a call to Stop or Pause.
    src.sceneObject().SetActive(false);
    EXPECT_FALSE(src.isPlaying());
}

}  // namespace
