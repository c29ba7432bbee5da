// The browser's own layout of a line, for the browser test to hold against
// hb-shape on the very font files the page carries: every glyph's font, id and
// position, left to right as drawn, in ems.
#include "platform/ui/font.h"
#include "platform/ui/text_shaper.h"
#include <emscripten/emscripten.h>
#include <nlohmann/json.hpp>
#include <string>

extern "C" EMSCRIPTEN_KEEPALIVE const char* jr_shaped_line(const char* utf8, const char* language, int bold) {
    static std::string text;
    const std::string before = rt::TextShaper::language();
    rt::TextShaper::setLanguage(language);
    const std::u32string line = rt::decodeUtf8(utf8);
    const rt::ShapedLine& shaped = rt::TextShaper::shared(bold != 0).shape(line, rt::TextShaper::rightToLeft(line));
    nlohmann::json glyphs = nlohmann::json::array();
    for (const rt::PlacedGlyph& g : shaped.glyphs)
        glyphs.push_back({{"font", g.font->path()}, {"face", g.font->faceIndex()}, {"g", g.glyph}, {"x", g.x}, {"y", g.y}});
    text = nlohmann::json{{"width", shaped.width}, {"glyphs", glyphs}}.dump();
    // The running game keeps its own language.
    rt::TextShaper::setLanguage(before);
    return text.c_str();
}
