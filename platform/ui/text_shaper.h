// Lays out one line of text for drawing: the bidirectional order (FriBiDi),
// runs split by script, direction and font, each run shaped (HarfBuzz) with
// the first font of the chain that draws it. The chain is DejaVu Sans, then
// Noto Sans for Arabic, Hebrew, Devanagari, Thai and the CJK face of the
// language in use (Japanese, Korean, Simplified or Traditional Chinese).
// A character no font draws takes no room and is logged once per language.
#pragma once
#include "platform/ui/font.h"
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace rt {

struct PlacedGlyph {
    Font* font = nullptr;
    uint32_t glyph = 0;
    float x = 0, y = 0;  // ems from the line's left end, on its baseline, y up
};

struct ShapedLine {
    std::vector<PlacedGlyph> glyphs;  // left to right as drawn
    float width = 0;                  // ems
};

class TextShaper {
public:
    // The shared shaper of a weight.
    static TextShaper& shared(bool bold);
    // The language the texts are in ("ja", "zh-Hant", "ar"): it picks the CJK
    // face and the language's own letter forms, and names missing characters.
    static void setLanguage(const std::string& code);
    static const std::string& language();

    // Whether a paragraph reads right to left (its first strong letter does).
    static bool rightToLeft(const std::u32string& paragraph);

    // The first font draws the metrics of every line.
    Font& primary();
    // The fonts in fallback order for the current language.
    std::vector<Font*> chain();
    // One line (no line feeds) in a paragraph of the given direction.
    const ShapedLine& shape(const std::u32string& line, bool rightToLeft);
    // A font came after lines were shaped without it (the browser fetched it): shape again.
    static void fontsChanged();

private:
    explicit TextShaper(bool bold) : bold_(bold) {}
    Font* load(const std::string& file, int face);
    void noteMissing(char32_t cp);

    bool bold_;
    std::map<std::pair<std::string, int>, std::unique_ptr<Font>> fonts_;
    std::map<std::pair<std::u32string, bool>, ShapedLine> cache_;
    std::string cacheLanguage_;
};

} // namespace rt
