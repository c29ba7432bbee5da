// One face of a font file (a TrueType or OpenType font, or one face of a
// collection), shaped and rasterised at run time into a glyph atlas texture.
// Glyphs are baked at the pixel size they are shown at, so text stays sharp at
// any canvas scale. HarfBuzz shapes and FreeType draws, on the desktop and in
// the browser alike. Fonts come from the system (DejaVu Sans,
// fonts-dejavu-core; Noto, fonts-noto-core and fonts-noto-cjk) or from
// $JR_FONT_DIR.
#pragma once
#include "platform/render/texture.h"
#include "platform/ui/rect.h"
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class FontAtlasTexture;

class Font {
public:
    struct Glyph {
        // Bitmap box relative to the pen on the baseline, in pixels, y up.
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        // Position in the atlas in pixels (y from the bottom); empty for blanks.
        int ax = 0, ay = 0, aw = 0, ah = 0;
    };
    // One shaped glyph; advances and offsets are in ems.
    struct Shaped {
        uint32_t glyph = 0;    // 0: the font has nothing for its cluster
        uint32_t cluster = 0;  // index of its first code point in the shaped text
        float advance = 0, xOffset = 0, yOffset = 0;
    };

    // Throws std::runtime_error naming the file when it is missing or not a font.
    explicit Font(const std::string& path, int faceIndex = 0);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // The shared DejaVu Sans (or DejaVu Sans Bold).
    static Font& dejaVuSans(bool bold = false);
    // Where a font file is: $JR_FONT_DIR when set, else the system's font folders.
    static std::string fontPath(const std::string& fileName);
    static std::string systemFontPath(bool bold);

    const std::string& path() const { return path_; }
    int faceIndex() const { return faceIndex_; }
    // Metrics for an em size in any unit.
    float ascent(float size) const;
    float descent(float size) const;  // negative: below the baseline
    float lineHeight(float size) const;
    float unitsPerEm() const;
    // Whether the font draws the code point (otherwise it shows its missing-glyph box).
    bool hasGlyph(char32_t cp) const;

    // Shapes text[start, end) in one direction and script (an ISO 15924 tag as
    // HarfBuzz numbers it, 0 to guess); the text around it is context, so
    // letters join across runs. Glyphs come in visual order.
    void shape(const std::u32string& text, size_t start, size_t end, bool rightToLeft, uint32_t script,
               const std::string& language, std::vector<Shaped>& out) const;

    // The glyph baked at `pixelSize` (em size in pixels), baking it if needed.
    // Baking can start a new, larger atlas: then generation() changes and every
    // glyph must be asked for again.
    const Glyph& glyph(uint32_t glyphIndex, int pixelSize);
    uint64_t generation() const { return generation_; }
    std::shared_ptr<Texture> atlas() const;
    int atlasSize() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string path_;
    int faceIndex_ = 0;
    uint64_t generation_ = 0;
};

// UTF-8 to code points; malformed bytes become U+FFFD.
std::u32string decodeUtf8(std::string_view text);

} // namespace rt
