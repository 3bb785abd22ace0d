/*
 * Finds font files, lays styled text runs out as positioned pieces and turns pieces into cached GL
 * textures. FindFontFiles supplies the paths that Open needs; Layout then measures words and
 * returns pieces, and Texture renders one piece on demand. Both go through Font, which shares one
 * handle per size and face and changes its style in place, so a handle's style holds only until
 * the next Font call. Texture stamps images with the frame counter that EndFrame advances, and
 * EndFrame frees the stale ones. Texture, EndFrame and the destructor need the GL context to be
 * current.
 */
#include "engine/render/text.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/core/log.h"

namespace eng::render_detail {
namespace {

constexpr const char* kDebianFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kDebianBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// Images unused for this many frames are freed.
constexpr long long kImageLifetimeFrames = 90;
// Layout and Font both clamp to this, so the size stored in a piece is the size its font is opened
// at.
constexpr int kMaxPixelSize = 400;

bool IsFile(const std::string& path) {
    // With the error code overload a failed lookup gives false instead of throwing.
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// fontconfig's best match for `pattern`; `minWeight` > 0 also asks that the
// match is at least that heavy (so a missing bold face is not replaced by
// the regular one).
std::string Match(FcConfig* config, const char* pattern, int minWeight) {
    FcPattern* query = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (!query) return {};
    // FcFontMatch expects a query that went through both substitutions: the first applies the
    // configuration's rules, the second fills in defaults for what the pattern leaves out.
    FcConfigSubstitute(config, query, FcMatchPattern);
    FcDefaultSubstitute(query);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, query, &result);
    std::string file;
    if (match) {
        FcChar8* path = nullptr;
        int weight = 0;
        const bool heavy = minWeight <= 0 ||
                           (FcPatternGetInteger(match, FC_WEIGHT, 0, &weight) == FcResultMatch && weight >= minWeight);
        // The string belongs to the match, so it is copied into `file` before the pattern is
        // destroyed.
        if (heavy && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
            file = reinterpret_cast<const char*>(path);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(query);
    // A listed path that is no regular file counts as no match, which lets FindFontFiles go on to
    // its next choice.
    return IsFile(file) ? file : std::string();
}

// Splits text into words, runs of spaces and line breaks.
struct Token {
    std::string text;
    enum Kind { Word, Space, Break } kind = Word;
};

// Works byte by byte, which keeps UTF-8 intact: no byte of a multi-byte character equals a space,
// tab or line break. A tab turns into one space and carriage returns vanish, so a, tab, b, CR, LF
// gives a word, a space, a word and a break. Breaks never merge, so two in a row leave an empty
// line.
std::vector<Token> Tokenize(const std::string& text) {
    std::vector<Token> out;
    for (char ch : text) {
        const Token::Kind kind = ch == '\n' ? Token::Break : (ch == ' ' || ch == '\t') ? Token::Space : Token::Word;
        if (ch == '\r') continue;
        if (kind != Token::Break && !out.empty() && out.back().kind == kind) {
            out.back().text += ch == '\t' ? ' ' : ch;
        } else {
            out.push_back({kind == Token::Break ? std::string() : std::string(1, ch == '\t' ? ' ' : ch), kind});
        }
    }
    return out;
}

}  // namespace

FontFiles FindFontFiles(const std::string& setting) {
    FontFiles files;
    if (!setting.empty()) {
        if (IsFile(setting)) {
            // `bold` stays empty here, so Font emboldens the given face by style.
            files.regular = setting;
            return files;
        }
        Log::Warning("font file " + setting + " does not exist; looking for DejaVu Sans instead");
    }
    if (FcInit()) {
        FcConfig* config = FcConfigGetCurrent();
        files.regular = Match(config, "DejaVu Sans", 0);
        if (!files.regular.empty()) files.bold = Match(config, "DejaVu Sans:bold", FC_WEIGHT_BOLD);
    }
    if (files.regular.empty() && IsFile(kDebianFont)) files.regular = kDebianFont;
    // The packaged bold file is used only beside the regular face of the same package. This also
    // covers fontconfig returning that very regular path but no bold match.
    if (files.bold.empty() && files.regular == kDebianFont && IsFile(kDebianBoldFont)) files.bold = kDebianBoldFont;
    return files;
}

TextRenderer::~TextRenderer() {
    // The textures need their GL context current, and the fonts have to be closed before TTF_Quit
    // shuts the library down.
    for (auto& [key, cached] : images_) glDeleteTextures(1, &cached.image.texture);
    for (auto& [key, font] : fonts_) TTF_CloseFont(font);
    if (ttfStarted_) TTF_Quit();
}

bool TextRenderer::Open(const FontFiles& files, std::string& error) {
    if (files.regular.empty()) {
        error = "no font file found (install fonts-dejavu-core)";
        return false;
    }
    if (!ttfStarted_) {
        if (TTF_Init() != 0) {
            error = std::string("SDL_ttf: ") + TTF_GetError();
            return false;
        }
        ttfStarted_ = true;
    }
    // Font reads files_, so the paths go in before the trial opening at 16 pixels. A failure
    // clears them again, which makes available() false and Layout return nothing.
    files_ = files;
    if (!Font(16, false, false, false)) {
        error = "cannot open the font " + files.regular + ": " + TTF_GetError();
        files_ = {};
        return false;
    }
    // A bold file that cannot be opened does not fail Open; it is dropped, and Font emboldens the
    // regular face from then on.
    if (!files_.bold.empty() && !Font(16, true, false, false)) files_.bold.clear();
    return true;
}

// Returns a handle owned by fonts_, opened on first use and kept until destruction. Italic,
// underline and synthetic bold are not part of the key: asking for 20 pixels plain and then 20
// pixels italic returns the same pointer, now italic. Callers therefore ask again right before
// they measure or render. Null when there is no regular face or the file does not open.
TTF_Font* TextRenderer::Font(int pixelSize, bool bold, bool italic, bool underline) {
    if (files_.regular.empty()) return nullptr;
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    const bool ownBoldFace = bold && !files_.bold.empty();
    auto key = std::make_pair(pixelSize, ownBoldFace);
    auto it = fonts_.find(key);
    if (it == fonts_.end()) {
        TTF_Font* font = TTF_OpenFont((ownBoldFace ? files_.bold : files_.regular).c_str(), pixelSize);
        if (!font) return nullptr;
        it = fonts_.emplace(key, font).first;
    }
    int style = TTF_STYLE_NORMAL;
    if (bold && !ownBoldFace) style |= TTF_STYLE_BOLD;
    if (italic) style |= TTF_STYLE_ITALIC;
    if (underline) style |= TTF_STYLE_UNDERLINE;
    // SDL_ttf flushes its glyph cache whenever a style is set, even an unchanged one, hence the
    // comparison first.
    if (TTF_GetFontStyle(it->second) != style) TTF_SetFontStyle(it->second, style);
    return it->second;
}

// Works in two passes. The first walks the runs with a pen `x` measured from the line's left edge,
// breaks lines and records their height and ascent. The second knows the block's size, so it can
// align the lines, put items on a shared baseline and merge neighbours. A run whose font cannot be
// opened is skipped.
std::vector<TextPiece> TextRenderer::Layout(const std::vector<TextRun>& runs, const Rect& rect, TextAlignment alignment,
                                            const Vector2& pixelScale) {
    struct Placed {
        TextPiece piece;
        Token::Kind kind;
        float baselineShift;  // up, as a share of the line's ascent
        int ascent;
    };
    struct Line {
        std::vector<Placed> items;
        int height = 0, ascent = 0;
        float width = 0;
    };
    std::vector<Line> lines(1);
    if (files_.regular.empty()) return {};

    // Half a pixel of slack keeps a word that misses the width by a rounding error from wrapping.
    const float maxWidth = rect.width + 0.5f;
    float x = 0;
    auto newLine = [&] {
        lines.emplace_back();
        x = 0;
    };
    for (const TextRun& run : runs) {
        float sizeScale = 1.0f, shift = 0.0f;
        if (run.subscript) sizeScale = 0.6f, shift = -0.25f;
        // Tested second, so superscript wins when a run sets both.
        if (run.superscript) sizeScale = 0.6f, shift = 0.45f;
        const int pixelSize =
            std::clamp(static_cast<int>(std::lround(run.fontSize * pixelScale.y * sizeScale)), 1, kMaxPixelSize);
        TTF_Font* font = Font(pixelSize, run.bold, run.italic, run.underline);
        if (!font) continue;
        const int ascent = TTF_FontAscent(font);
        int lineHeight = TTF_FontLineSkip(font), lineAscent = ascent;
        if (sizeScale != 1.0f) {
            // A line's height and ascent come from the full-size font even
            // for sub- and superscripts.
            const int fullSize =
                std::clamp(static_cast<int>(std::lround(run.fontSize * pixelScale.y)), 1, kMaxPixelSize);
            if (TTF_Font* full = Font(fullSize, run.bold, run.italic, run.underline)) {
                lineHeight = TTF_FontLineSkip(full);
                lineAscent = TTF_FontAscent(full);
            }
        }
        // Moves the pen to that offset, forwards or backwards, without starting a new line;
        // negative offsets become 0.
        if (run.position) x = std::max(0.0f, *run.position * pixelScale.x);
        auto touch = [&](Line& line) {
            line.height = std::max(line.height, lineHeight);
            line.ascent = std::max(line.ascent, lineAscent);
        };
        // Done before the tokens, so a run with empty text still gives its line a height.
        touch(lines.back());
        for (Token& token : Tokenize(run.text)) {
            if (token.kind == Token::Break) {
                newLine();
                touch(lines.back());
                continue;
            }
            Font(pixelSize, run.bold, run.italic, run.underline);  // the style may have changed since
            int w = 0, h = 0;
            if (TTF_SizeUTF8(font, token.text.c_str(), &w, &h) != 0) continue;
            Line* line = &lines.back();
            const bool lineHasWords = std::any_of(line->items.begin(), line->items.end(),
                                                  [](const Placed& p) { return p.kind == Token::Word; });
            // A word wraps only when the line already holds one, so a word wider than the
            // rectangle is placed whole and sticks out. At width 100, a 60 pixel word, a 5 pixel
            // space and a 50 pixel word reach 115, past 100.5, and the last word moves down.
            if (token.kind == Token::Word && lineHasWords && x + static_cast<float>(w) > maxWidth) {
                newLine();
                touch(lines.back());
                // newLine may have reallocated `lines`, which leaves the old pointer dangling.
                line = &lines.back();
            }
            // Spaces that would open a later line are dropped, while the first line keeps its
            // indentation.
            if (token.kind == Token::Space && x == 0 && lines.size() > 1 && line->items.empty()) continue;
            TextPiece piece;
            piece.text = token.text;
            piece.pixelSize = pixelSize;
            piece.bold = run.bold;
            piece.italic = run.italic;
            piece.underline = run.underline;
            piece.color = run.color;
            piece.x = x;
            piece.width = w;
            piece.height = h;
            line->items.push_back({piece, token.kind, shift, ascent});
            x += static_cast<float>(w);
        }
    }

    // Line widths without trailing spaces, and the block's height.
    int total = 0;
    // The space in front of a wrap stays on the upper line; counting it would push centred and
    // right-aligned text too far left.
    for (Line& line : lines) {
        while (!line.items.empty() && line.items.back().kind == Token::Space) line.items.pop_back();
        line.width =
            line.items.empty() ? 0 : line.items.back().piece.x + static_cast<float>(line.items.back().piece.width);
        total += line.height;
    }
    // Value 5, for example, gives column 2 and row 1: middle right.
    const int column = static_cast<int>(alignment) % 3;  // left, centre, right
    const int row = static_cast<int>(alignment) / 3;     // upper, middle, lower
    // Screen y points up, so the block starts at its top edge and later lines subtract. In a
    // rectangle from y 0 to 100 with 40 pixels of lines, the start is 100, 70 or 40 for upper,
    // middle and lower.
    float top = row == 0 ? rect.yMax() : row == 1 ? rect.center().y + total * 0.5f : rect.yMin() + total;
    top = std::round(top);

    std::vector<TextPiece> out;
    for (const Line& line : lines) {
        float left = column == 0   ? rect.xMin()
                     : column == 1 ? rect.center().x - line.width * 0.5f
                                   : rect.xMax() - line.width;
        left = std::round(left);
        const float baseline = top - static_cast<float>(line.ascent);
        for (const Placed& item : line.items) {
            TextPiece piece = item.piece;
            piece.x += left;
            // Tops are measured from the shared baseline, so text of different sizes sits level.
            // With a line ascent of 40, a superscript rises by 18 pixels and a subscript sinks by
            // 10.
            piece.top = baseline + static_cast<float>(item.ascent) + std::round(item.baselineShift * line.ascent);
            // Neighbours of one style on one line become one image.
            if (!out.empty()) {
                TextPiece& last = out.back();
                // Spaces are items too, so two words of one style and the space between them end
                // up as one piece. A gap left by run.position fails the x test and starts a new
                // piece.
                if (last.top == piece.top && last.pixelSize == piece.pixelSize && last.bold == piece.bold &&
                    last.italic == piece.italic && last.underline == piece.underline && last.color == piece.color &&
                    std::fabs(last.x + last.width - piece.x) < 0.01f) {
                    last.text += piece.text;
                    last.width += piece.width;
                    continue;
                }
            }
            out.push_back(std::move(piece));
        }
        top -= static_cast<float>(line.height);
    }
    return out;
}

TextImage TextRenderer::Texture(const TextPiece& piece) {
    if (piece.text.empty() || piece.text.find_first_not_of(' ') == std::string::npos) return {};
    // A bold "Score" at 24 pixels gets the text, the separator and then "24b--". Colour is left
    // out because images are rendered white, so pieces that differ in colour alone share a
    // texture.
    std::string key = piece.text;
    key += '\x1f';
    key += std::to_string(piece.pixelSize);
    key += piece.bold ? 'b' : '-';
    key += piece.italic ? 'i' : '-';
    key += piece.underline ? 'u' : '-';
    auto it = images_.find(key);
    if (it != images_.end()) {
        it->second.lastUsed = frame_;
        return it->second.image;
    }
    TTF_Font* font = Font(piece.pixelSize, piece.bold, piece.italic, piece.underline);
    if (!font) return {};
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, piece.text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!rendered) return {};
    // RGBA bytes in memory order, whatever the machine's endianness.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (!rgba) return {};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Surface rows may be padded, and GL wants the row length in pixels, so the byte pitch is
    // divided by 4. It goes back to 0 after the upload because the setting is context-wide and
    // would skew later uploads.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba->pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // GL's default minifying filter expects mipmaps; with level 0 alone the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const TextImage image{texture, rgba->w, rgba->h};
    SDL_FreeSurface(rgba);
    images_.emplace(std::move(key), CachedImage{image, frame_});
    return image;
}

void TextRenderer::EndFrame() {
    ++frame_;
    for (auto it = images_.begin(); it != images_.end();) {
        // An image last used in frame 10 survives frame 100 and is freed once the counter reaches
        // 101.
        if (frame_ - it->second.lastUsed > kImageLifetimeFrames) {
            glDeleteTextures(1, &it->second.image.texture);
            it = images_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace eng::render_detail
