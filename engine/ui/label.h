// Text labels, plain or rich.
//
// With richText on (the default) the text may hold markup tags:
//   <b>..</b> bold, <i>..</i> italic, <u>..</u> underline, <sub>..</sub>,
//   <sup>..</sup>, <color=#RRGGBB>..</color> (also #RGB, #RRGGBBAA, a colour
//   name, optionally in quotes), <size=N>, <size=+N>, <size=-N>, <size=N%>
//   ..</size>, <pos=N>..</pos> (horizontal position in canvas units).
// Tags nest; a closing tag ends the innermost open tag of its kind. Anything
// that is not a well-formed tag of this list (an unknown tag, a colour that
// does not parse, a closing tag with nothing open) is ordinary text. Tags
// left open run to the end of the text.
// PlainText() is the text without its tags (for measuring and tests); Runs()
// splits it into stretches of one style for a renderer.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/data/enum_names.h"
#include "engine/ui/graphic.h"

namespace eng {

enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// A stretch of text with one style.
struct TextRun {
    std::string text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool subscript = false;
    bool superscript = false;
    Color color;                    // the label's colour unless a <color> tag set it
    float fontSize = 0.0f;          // in canvas units
    std::optional<float> position;  // set by <pos=..>: x from the left edge
};

struct RichText {
    // Splits `text` into runs, starting from the given colour and size.
    static std::vector<TextRun> Parse(const std::string& text, const Color& color, float fontSize);
    // `text` without its tags.
    static std::string Strip(const std::string& text);
};

class Label : public UiGraphic {
public:
    Label() : UiGraphic(Color::Black(), false) {}

    const std::string& text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    bool richText() const { return richText_; }
    void SetRichText(bool value) { richText_ = value; }
    int fontSize() const { return fontSize_; }
    void SetFontSize(int size) { fontSize_ = size; }
    TextAlignment alignment() const { return alignment_; }
    void SetAlignment(TextAlignment a) { alignment_ = a; }

    // The text as shown: tags removed when richText is on.
    std::string PlainText() const;
    // Runs for drawing (one run with the whole text when richText is off);
    // colours are the runs' own, without tint or group alpha.
    std::vector<TextRun> Runs() const;

    std::string TypeName() const override { return "eng::Label"; }
    static void Bind(TypeBinder<Label>& b);

private:
    std::string text_;
    bool richText_ = true;
    int fontSize_ = 32;
    TextAlignment alignment_ = TextAlignment::MiddleCenter;
};

}  // namespace eng

ENG_ENUM_NAMES(eng::TextAlignment, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
               "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight")
