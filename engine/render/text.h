// Internal: labels as text images. Fonts come from SDL2_ttf; the font file is
// the setting when given, else fontconfig's match for "DejaVu Sans" (Debian's
// fonts-dejavu-core), else that package's usual path.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/math/math.h"
#include "engine/render/gl.h"
#include "engine/ui/label.h"

typedef struct _TTF_Font TTF_Font;  // NOLINT(bugprone-reserved-identifier): the font library's own tag

namespace eng::render_detail {

struct FontFiles {
    std::string regular;
    std::string bold;  // empty: bold is drawn by emboldening the regular face
};

// `setting` when it names an existing file (its bold face too, then); else
// fontconfig's "DejaVu Sans" (and its bold face when fontconfig has one);
// else /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf when it exists; else
// nothing (regular empty).
FontFiles FindFontFiles(const std::string& setting);

// One stretch of text of one style, placed on the screen.
struct TextPiece {
    std::string text;
    int pixelSize = 0;
    bool bold = false, italic = false, underline = false;
    Color color;
    float x = 0, top = 0;       // top-left corner in screen pixels (y up)
    int width = 0, height = 0;  // the image's size in pixels
};

// A piece's image: white text with alpha, row 0 at the top.
struct TextImage {
    GLuint texture = 0;
    int width = 0, height = 0;
};

class TextRenderer {
public:
    TextRenderer() = default;
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // Opens the fonts; false when no usable regular face exists.
    bool Open(const FontFiles& files, std::string& error);
    bool available() const { return !files_.regular.empty(); }

    // Lays the runs out in `rect` (screen pixels): words wrapped at the
    // rectangle's width, lines aligned as asked, sizes in canvas units x
    // pixelScale.y. Empty without fonts.
    std::vector<TextPiece> Layout(const std::vector<TextRun>& runs, const Rect& rect, TextAlignment alignment,
                                  const Vector2& pixelScale);

    // The piece's image; texture 0 when there is nothing to draw. Cached
    // until it goes unused for a while.
    TextImage Texture(const TextPiece& piece);
    // Forgets images not used in the last frames.
    void EndFrame();
    int cachedImages() const { return static_cast<int>(images_.size()); }

private:
    struct CachedImage {
        TextImage image;
        long long lastUsed = 0;
    };
    TTF_Font* Font(int pixelSize, bool bold, bool italic, bool underline);

    FontFiles files_;
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
    std::unordered_map<std::string, CachedImage> images_;
    long long frame_ = 0;
    bool ttfStarted_ = false;
};

}  // namespace eng::render_detail
