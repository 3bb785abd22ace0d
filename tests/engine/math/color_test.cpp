/*
 * Checks colour parsing, hex formatting and channel arithmetic against fixed tables. Parsing and
 * formatting are also tied together: formatted text is parsed, formatted again and must give the
 * same digits. That loop compares text, not colours, because eight bits per channel cannot hold a
 * value such as 0.5 exactly.
 */
#include <gtest/gtest.h>

#include "math_test_util.h"

using namespace eng;

TEST(ColorUtility, ParsesHtmlStrings) {
    struct Case {
        const char* text;
        Color expected;
    } good[] = {
        {"#FF0000", Color::Red()},
        {"#f00", Color::Red()},
        {"#00ff00", Color::Green()},
        {"#FF000080", {1, 0, 0, 128 / 255.0f}},
        {"#F008", {1, 0, 0, 136 / 255.0f}},
        {"#123456", {0x12 / 255.0f, 0x34 / 255.0f, 0x56 / 255.0f, 1}},
        {"red", Color::Red()},
        {"WHITE", Color::White()},
        {"black", Color::Black()},
        {"gray", {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1}},
    };
    for (const Case& c : good) {
        // Starting from alpha 0 proves that the parser writes alpha 1 for forms without it; a
        // default Color already has alpha 1 and would hide a missing write.
        Color out = Color::Clear();
        EXPECT_TRUE(ColorUtility::TryParseHtmlString(c.text, out)) << c.text;
        EXPECT_EQ(out, c.expected) << c.text << ": " << out;
    }
    const char* bad[] = {"", "#", "FF0000", "#12345", "#GG0000", "#1234567", "#FF00001", "reddish", " #FF0000"};
    for (const char* text : bad) {
        // Four distinct values, so that a partial write to any channel shows up.
        Color out{0.1f, 0.2f, 0.3f, 0.4f};
        EXPECT_FALSE(ColorUtility::TryParseHtmlString(text, out)) << '"' << text << '"';
        EXPECT_EQ(out, (Color{0.1f, 0.2f, 0.3f, 0.4f})) << "left untouched on failure";
    }
}

TEST(ColorUtility, FormatsUppercaseHex) {
    struct Case {
        Color c;
        const char* rgb;
        const char* rgba;
    } cases[] = {
        {Color::Red(), "FF0000", "FF0000FF"},
        {Color::Clear(), "000000", "00000000"},
        {{1, 0.5f, 0, 0.2f}, "FF8000", "FF800033"},
        {{2, -1, 0.2f, 5}, "FF0033", "FF0033FF"},  // channels clamped
        {{0x12 / 255.0f, 0xAB / 255.0f, 0xCD / 255.0f, 1}, "12ABCD", "12ABCDFF"},
    };
    // Channels round to the nearest byte: 0.5 * 255 = 127.5 becomes 128, or 80 in hex, and 0.2 *
    // 255 = 51 becomes 33.
    for (const Case& c : cases) {
        EXPECT_EQ(ColorUtility::ToHtmlStringRGB(c.c), c.rgb);
        EXPECT_EQ(ColorUtility::ToHtmlStringRGBA(c.c), c.rgba);
        Color back;
        ASSERT_TRUE(ColorUtility::TryParseHtmlString(std::string("#") + c.rgba, back));
        EXPECT_EQ(ColorUtility::ToHtmlStringRGBA(back), c.rgba) << "round trip";
    }
}

TEST(Color, ArithmeticAndLerp) {
    EXPECT_EQ(Color::Lerp(Color::Black(), Color::White(), 0.5f), (Color{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(Color::Lerp(Color::Black(), Color::White(), 7), Color::White());
    EXPECT_EQ(Color::Red() * Color::Yellow(), Color::Red());
    // Scaling by a number includes alpha.
    EXPECT_EQ(Color::White() * 0.5f, (Color{0.5f, 0.5f, 0.5f, 0.5f}));
    // Addition does not clamp, so two opaque colours sum to alpha 2.
    EXPECT_EQ(Color::Red() + Color::Blue(), (Color{1, 0, 1, 2}));
    EXPECT_EQ(Color{}.a, 1.0f);
    EXPECT_EQ(Color32::FromColor({1, 0.5f, 0, 1}), (Color32{255, 128, 0, 255}));
}
