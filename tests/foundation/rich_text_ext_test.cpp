// Markup texts and the punch-scale tween.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <locale>
#include <string>

#include "engine/core/core.h"
#include "engine/tween/tween.h"
#include "foundation/errors.h"
#include "foundation/rich_text_ext.h"

namespace {

using R = tev::TevRichTextStringExt;

// Compares the markup builders with expected strings row by row, and drives the punch-scale tween
// through a real engine one frame at a time. The text tests need no engine, and the locale test
// changes process-wide state that it puts back itself. The tween tests construct an engine first,
// create an object in it, start the tween on its transform and then step time, because the scale
// and the completion action are only seen to change as frames pass.
TEST(TevRichTextStringExt, MarkupTexts) {
    const eng::Color red{1, 0, 0, 1};
    // Differs from red in alpha alone. Both must give #FF0000, so alpha never reaches the tag.
    const eng::Color halfRed{1, 0, 0, 0.5f};
    // Missing text counts as empty text, so the tags are still written around nothing. In the
    // mixed colour row 0.2 * 255 = 51 is 33 in hex, 0.5 * 255 = 127.5 rounds up to 128 or 80, and
    // 1.2 is clamped to FF. A signed size step keeps its own sign after the prefix, which is how
    // +-2 and --2 arise.
    const struct {
        std::string got, expected;
    } cases[] = {
        {R::ToBold("Hi"), "<b>Hi</b>"},
        {R::ToBold(std::nullopt), "<b></b>"},
        {R::ToItalic("Hi"), "<i>Hi</i>"},
        {R::ToUnderline("Hi"), "<u>Hi</u>"},
        {R::ToSubscript("2"), "<sub>2</sub>"},
        {R::ToSuperscript(std::nullopt), "<sup></sup>"},
        {R::ToColor("x", red), "<color=#FF0000>x</color>"},
        {R::ToColor("x", halfRed), "<color=#FF0000>x</color>"},
        {R::ToColor("x", eng::Color{0.2f, 0.5f, 1.2f, 1}), "<color=#3380FF>x</color>"},  // rounded, clamped
        {R::ToColor("x", tev::TevText("red")), "<color=red>x</color>"},
        {R::ToColor(std::nullopt, tev::TevText(std::nullopt)), "<color=></color>"},
        {R::ToPosition("Hi", 12.5f), "<pos=12.5>Hi</pos>"},
        {R::ToPosition("Hi", "40%"), "<pos=40%>Hi</pos>"},
        {R::ToSize("Hi", 1.5f), "<size=1.5>Hi</size>"},
        {R::ToSize("Hi", 1.0f / 3.0f), "<size=0.33333334>Hi</size>"},  // shortest round-trip form
        {R::ToSize("Hi", 24), "<size=24>Hi</size>"},
        {R::ToSize("Hi", "2em"), "<size=2em>Hi</size>"},
        {R::ToSizeIncrement("x", 2), "<size=+2>x</size>"},
        {R::ToSizeIncrement("x", -2), "<size=+-2>x</size>"},
        {R::ToSizeIncrement("x", 0.5f), "<size=+0.5>x</size>"},
        {R::ToSizeIncrement("x", "3"), "<size=+3>x</size>"},
        {R::ToSizeDecrement("x", 2), "<size=-2>x</size>"},
        {R::ToSizeDecrement("x", -2), "<size=--2>x</size>"},
        {R::ToSizeDecrement("x", 0.5f), "<size=-0.5>x</size>"},
        {R::ToSizeDecrement("x", "3"), "<size=-3>x</size>"},
        {R::ToSizePercent("Hi", 150), "<size=150%>Hi</size>"},
        {R::ToSizePercent("Hi", "150"), "<size=150%>Hi</size>"},
        {R::ToSizePercent("Hi", 87.5f), "<size=87.5%>Hi</size>"},
        {R::ToLineFeed("a"), "a\n"},
        {R::ToLineFeed(std::nullopt), "\n"},
        {R::ToTab("a"), "a\t"},
        {R::ToBold(R::ToSize("Hi", 2)), "<b><size=2>Hi</size></b>"},
    };
    // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run reports all
    // failing rows.
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
}

// A decimal comma, as several cultures write numbers.
struct CommaDecimals : std::numpunct<char> {
    // Streams that use this facet print 1.5 as 1,5, which would break a size or position tag.
    char do_decimal_point() const override { return ','; }
};

TEST(TevRichTextStringExt, NumbersUseAPointWhateverTheLocale) {
    // The locale owns the facet and deletes it, so the bare new needs no matching delete. The call
    // returns the previous global locale, which is kept for the restore.
    const std::locale savedGlobal = std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
    // A null name only queries. The result is copied because a later setlocale call may overwrite
    // the returned buffer.
    const std::string savedC = std::setlocale(LC_ALL, nullptr);
    // The C library's locale too, where one with a decimal comma is installed.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) std::setlocale(LC_ALL, "fr_FR.UTF-8");
    // The strings are built while the comma locales are in force and compared after the restore,
    // so the checks themselves run under the normal locale.
    const std::string size = R::ToSize("Hi", 1.5f);
    const std::string position = R::ToPosition("Hi", -0.25f);
    const std::string percent = R::ToSizePercent("Hi", 87.5f);
    // Both locales are process-wide. Leaving either one changed would affect the tests that run
    // later in this program.
    std::setlocale(LC_ALL, savedC.c_str());
    std::locale::global(savedGlobal);
    EXPECT_EQ(size, "<size=1.5>Hi</size>");
    EXPECT_EQ(position, "<pos=-0.25>Hi</pos>");
    EXPECT_EQ(percent, "<size=87.5%>Hi</size>");
}

TEST(TevTweenTransformExt, PunchScaleSwingsBackAndCallsTheActionOnce) {
    eng::Engine engine;
    eng::Transform& t = eng::SceneObject::Create("Button")->transform();
    // A start scale other than one shows that the punch is relative: a tenth of 2 is 0.2, hence
    // the upper limit of 2.2 below.
    t.SetLocalScale({2, 2, 2});
    int calls = 0;
    eng::Tween tween = tev::TevTweenTransformExt::DoPunchScale(&t, [&] { ++calls; });
    EXPECT_TRUE(tween.IsPlaying());
    EXPECT_FLOAT_EQ(tween.Duration(), 0.25f);
    float largest = 0;
    for (int frame = 0; frame < 30; ++frame) {  // 0.3 s at 100 frames a second: past the end
        engine.Step(0.01f);
        // The peak falls somewhere inside the run and the scale is back at 2 by the end, so the
        // largest value has to be gathered frame by frame.
        largest = std::max(largest, t.localScale().x);
        EXPECT_FLOAT_EQ(t.localScale().x, t.localScale().z);
    }
    // Frames sample the swing every 0.01 s and may miss the exact peak, so the lower bound is well
    // under 2.2.
    EXPECT_GT(largest, 2.05f);
    EXPECT_LE(largest, 2.2f + 1e-4f);  // the punch is a tenth of the scale
    // The loop runs five frames beyond the 0.25 s duration, so an action repeated after completion
    // would show up as a higher count.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(tween.IsComplete());
    EXPECT_EQ(t.localScale(), (eng::Vector3{2, 2, 2}));

    // Killed after one frame and followed by 60 frames of 0.02 s, or 1.2 s. The count stays at the
    // 1 left by the first tween, so killing does not run the action.
    eng::Tween killed = tev::TevTweenTransformExt::DoPunchScale(
        &t, [&] { ++calls; }, 0.5f, 0.5f, eng::Ease::Linear);
    engine.Step(0.01f);
    killed.Kill();
    engine.Run(60, 0.02f);
    EXPECT_EQ(calls, 1);
}

TEST(TevTweenTransformExt, MissingTransformFailsAtOnceMissingActionAtCompletion) {
    eng::Engine engine;
    EXPECT_THROW(tev::TevTweenTransformExt::DoPunchScale(nullptr, [] {}), tev::NullReferenceException);
    // The exception comes before a tween is registered, so nothing is left running without a
    // target.
    EXPECT_EQ(eng::Tweens::ActiveCount(), 0);

    eng::Transform& t = eng::SceneObject::Create("Button")->transform();
    eng::ScopedLogCapture log;
    eng::Tween tween = tev::TevTweenTransformExt::DoPunchScale(&t, nullptr, 0.1f);
    engine.Run(10, 0.02f);
    // A missing action does not throw out of Run. It surfaces as one logged exception at
    // completion, and the scale has still returned to its start value.
    EXPECT_EQ(log->Count(eng::LogLevel::Exception), 1u);
    EXPECT_EQ(t.localScale(), eng::Vector3::One());
}

}  // namespace
