/*
 * Splits marked-up text into runs of one style, in a single pass from left to right. The parser
 * gathers characters in current_ and keeps the tags in force in open_; when a tag is accepted,
 * Flush turns the gathered text into a run styled by the tags open up to then. A tag that is
 * refused changes no state, so its characters simply join the text. Label feeds its own text,
 * colour and size through this, or builds one plain run.
 */
#include "engine/ui/label.h"

#include <cmath>
#include <cstdlib>

#include "engine/data/registry.h"

namespace eng {

namespace {

enum class TagKind { Bold, Italic, Underline, Sub, Sup, Color, Size, Pos };

struct OpenTag {
    TagKind kind;
    Color color;        // for Color
    float size = 0.0f;  // for Size: the size inside the tag
};

// Accepts the text just when strtof consumes all of it and the result is finite: "12px", "nan" and
// an overflowing "1e99" fail. On failure out is left untouched.
bool ParseNumber(const std::string& text, float& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

std::string Unquote(std::string v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

class Parser {
public:
    Parser(const Color& color, float size) : baseColor_(color), baseSize_(size) {}

    std::vector<TextRun> Run(const std::string& text) {
        std::size_t i = 0;
        while (i < text.size()) {
            if (text[i] == '<') {
                const std::size_t close = text.find('>', i + 1);
                const std::size_t nextOpen = text.find('<', i + 1);
                // The bracket must close before another one opens. In "a < b" followed by a bold
                // tag, the first bracket meets a second opening one before any closing one, so it
                // is kept as a character and the bold tag is still recognised when the loop
                // reaches it.
                if (close != std::string::npos && (nextOpen == std::string::npos || nextOpen > close) &&
                    Tag(text.substr(i + 1, close - i - 1))) {
                    i = close + 1;
                    continue;
                }
            }
            current_ += text[i++];
        }
        Flush();
        return std::move(runs_);
    }

private:
    // Applies a tag; false when it is not one (it is then ordinary text).
    bool Tag(const std::string& body) {
        if (body.empty()) return false;
        if (body[0] == '/') return Close(body.substr(1));
        const auto eq = body.find('=');
        // Without an equals sign eq is npos, and substr then yields the whole body. Names are
        // compared exactly, so a capital B is not a tag.
        const std::string name = body.substr(0, eq);
        const std::string value = eq == std::string::npos ? std::string() : Unquote(body.substr(eq + 1));
        OpenTag tag{TagKind::Bold, {}, 0.0f};
        if (eq == std::string::npos) {
            if (name == "b") tag.kind = TagKind::Bold;
            else if (name == "i") tag.kind = TagKind::Italic;
            else if (name == "u") tag.kind = TagKind::Underline;
            else if (name == "sub") tag.kind = TagKind::Sub;
            else if (name == "sup") tag.kind = TagKind::Sup;
            else return false;
        } else if (name == "color") {
            tag.kind = TagKind::Color;
            // Values are checked before Flush and before the push, so a bad one can still be
            // refused without a trace.
            if (!ColorUtility::TryParseHtmlString(value, tag.color)) return false;
        } else if (name == "size") {
            tag.kind = TagKind::Size;
            if (!SizeValue(value, tag.size)) return false;
        } else if (name == "pos") {
            tag.kind = TagKind::Pos;
            float x = 0.0f;
            if (!ParseNumber(value, x)) return false;
            // The text gathered so far has to leave first, or it would take the new position. The
            // tag itself is pushed so that a closing pos tag finds a partner.
            Flush();
            pendingPos_ = x;
            open_.push_back(tag);
            return true;
        } else {
            return false;
        }
        Flush();
        open_.push_back(tag);
        return true;
    }

    // Relative sizes build on the innermost open size, not on the base: 50% inside a size of 40
    // gives 20, and 50% again inside that gives 10. With 20 in force, +4 gives 24 and -4 gives 16.
    bool SizeValue(const std::string& v, float& out) const {
        float n = 0.0f;
        const float current = Size();
        if (!v.empty() && v.back() == '%') {
            if (!ParseNumber(v.substr(0, v.size() - 1), n)) return false;
            out = current * n / 100.0f;
        } else if (!v.empty() && (v[0] == '+' || v[0] == '-')) {
            if (!ParseNumber(v.substr(1), n)) return false;
            out = v[0] == '+' ? current + n : current - n;
        } else {
            if (!ParseNumber(v, n)) return false;
            out = n;
        }
        return true;
    }

    bool Close(const std::string& name) {
        TagKind kind;
        if (name == "b") kind = TagKind::Bold;
        else if (name == "i") kind = TagKind::Italic;
        else if (name == "u") kind = TagKind::Underline;
        else if (name == "sub") kind = TagKind::Sub;
        else if (name == "sup") kind = TagKind::Sup;
        else if (name == "color") kind = TagKind::Color;
        else if (name == "size") kind = TagKind::Size;
        else if (name == "pos") kind = TagKind::Pos;
        else return false;
        // Searches from the newest tag back and removes just that one, so overlapping tags work:
        // after b, i and a closing b, the text is still italic. Flush runs before the erase
        // because the text gathered so far still has the old style.
        for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
            if (it->kind == kind) {
                Flush();
                // A reverse iterator's base() points one element further on, hence the std::next
                // before it.
                open_.erase(std::next(it).base());
                return true;
            }
        }
        return false;
    }

    bool Has(TagKind k) const {
        for (const OpenTag& t : open_)
            if (t.kind == k) return true;
        return false;
    }
    float Size() const {
        for (auto it = open_.rbegin(); it != open_.rend(); ++it)
            if (it->kind == TagKind::Size) return it->size;
        return baseSize_;
    }
    Color CurrentColor() const {
        for (auto it = open_.rbegin(); it != open_.rend(); ++it)
            if (it->kind == TagKind::Color) return it->color;
        return baseColor_;
    }

    static bool SameStyle(const TextRun& a, const TextRun& b) {
        return a.bold == b.bold && a.italic == b.italic && a.underline == b.underline && a.subscript == b.subscript &&
               a.superscript == b.superscript && a.color == b.color && a.fontSize == b.fontSize;
    }

    // Reads the style from open_, so callers must flush before they change that list. With no text
    // gathered it does nothing, and a pending position waits for the next text.
    void Flush() {
        if (current_.empty()) return;
        TextRun r;
        r.text = std::move(current_);
        current_.clear();
        r.bold = Has(TagKind::Bold);
        r.italic = Has(TagKind::Italic);
        r.underline = Has(TagKind::Underline);
        r.subscript = Has(TagKind::Sub);
        r.superscript = Has(TagKind::Sup);
        r.color = CurrentColor();
        r.fontSize = Size();
        r.position = pendingPos_;
        pendingPos_.reset();
        // Text whose style equals the previous run's is joined to it, so an empty bold pair in the
        // middle of a word leaves one run. A run with its own position has to start separately.
        if (!runs_.empty() && !r.position && SameStyle(runs_.back(), r)) runs_.back().text += r.text;
        else runs_.push_back(std::move(r));
    }

    Color baseColor_;
    float baseSize_;
    std::vector<OpenTag> open_;
    std::vector<TextRun> runs_;
    std::string current_;
    std::optional<float> pendingPos_;
};

}  // namespace

std::vector<TextRun> RichText::Parse(const std::string& text, const Color& color, float fontSize) {
    return Parser(color, fontSize).Run(text);
}

std::string RichText::Strip(const std::string& text) {
    std::string out;
    // The colour and size given here have no influence on which tags are accepted, so any values
    // would yield the same text.
    for (const TextRun& r : Parse(text, Color::White(), 1.0f)) out += r.text;
    return out;
}

std::string Label::PlainText() const { return richText_ ? RichText::Strip(text_) : text_; }

std::vector<TextRun> Label::Runs() const {
    if (richText_) return RichText::Parse(text_, color(), static_cast<float>(fontSize_));
    std::vector<TextRun> runs;
    // Empty text gives no runs, as it does in the rich case.
    if (!text_.empty()) {
        TextRun r;
        r.text = text_;
        r.color = color();
        r.fontSize = static_cast<float>(fontSize_);
        runs.push_back(std::move(r));
    }
    return runs;
}

void Label::Bind(TypeBinder<Label>& b) {
    b.Field("text", &Label::text_)
        .Field("richText", &Label::richText_)
        .Field("fontSize", &Label::fontSize_)
        .Field("alignment", &Label::alignment_)
        .Field("color", &Label::color_)
        .Field("raycastTarget", &Label::raycastTarget_);
}

}  // namespace eng

ENG_REGISTER_COMPONENT(eng::Label, "Label");
