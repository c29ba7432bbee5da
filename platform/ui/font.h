// A TrueType font rasterised at run time into one glyph atlas texture. Glyphs
// are baked at the pixel size they are shown at, so text stays sharp at any
// canvas scale. The game's fonts are DejaVu Sans regular and bold, found on the
// system (fonts-dejavu-core); no font file ships with the game.
#pragma once
#include "platform/render/texture.h"
#include "platform/ui/rect.h"
#include <cstdint>
#include <map>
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

    // Throws std::runtime_error naming the file when it is missing, unreadable,
    // damaged (see checkFontFile) or not a font.
    explicit Font(const std::string& path);
    // A font file's bytes; `name` names it in errors.
    Font(std::vector<unsigned char> data, const std::string& name);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // The shared DejaVu Sans (or DejaVu Sans Bold).
    static Font& dejaVuSans(bool bold = false);
    // Where the system keeps it; $JR_FONT_DIR overrides the folder.
    static std::string systemFontPath(bool bold);

    const std::string& path() const { return path_; }
    // Metrics for an em size in any unit.
    float ascent(float size) const;
    float descent(float size) const;  // negative: below the baseline
    float lineHeight(float size) const;
    float advance(char32_t cp, float size) const;
    float kerning(char32_t a, char32_t b, float size) const;
    // Whether the font draws the code point (otherwise it shows its missing-glyph box).
    bool hasGlyph(char32_t cp) const;

    // The glyph baked at `pixelSize` (em size in pixels), baking it if needed.
    // Baking can start a new, larger atlas: then generation() changes and every
    // glyph must be asked for again.
    const Glyph& glyph(char32_t cp, int pixelSize);
    uint64_t generation() const { return generation_; }
    std::shared_ptr<Texture> atlas() const;
    int atlasSize() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string path_;
    uint64_t generation_ = 0;
};

// UTF-8 to code points; malformed bytes become U+FFFD.
std::u32string decodeUtf8(std::string_view text);

} // namespace rt
