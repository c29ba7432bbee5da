// The font and shaping path: an input whose first byte is even is a font file,
// loaded and made to shape and draw a line of every script; an odd one is UTF-8
// text (any bytes), ordered, shaped and drawn through the game's font chain.
#include "fuzz_support.h"
#include "platform/render/graphics.h"
#include "platform/ui/font.h"
#include "platform/ui/text_shaper.h"
#include <stdexcept>

namespace {

void draw(const rt::ShapedLine& line) {
    for (const rt::PlacedGlyph& g : line.glyphs) g.font->glyph(g.glyph, 24);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        jrfuzz::quiet();
        rt::Graphics::useNullDevice();
        return true;
    }();
    (void)ready;
    if (size == 0) return 0;
    if (data[0] % 2 == 0) {
        std::string path = jrfuzz::writeFile("font.ttf", data + 1, size - 1);
        try {
            rt::Font font(path);
            static const std::u32string line = rt::decodeUtf8("JELLY لقد فزت! שלב 24 आप जीत गए เล่น タップ 關卡 한국어");
            std::vector<rt::Font::Shaped> glyphs;
            font.shape(line, 0, line.size(), false, 0, "", glyphs);
            font.shape(line, 6, 14, true, 0, "ar", glyphs);
            for (const auto& g : glyphs) font.glyph(g.glyph, 17);
            (void)font.hasGlyph(U'A');
        } catch (const std::runtime_error&) {
            // A damaged font is refused with a message; that is the expected way out.
        }
        return 0;
    }
    std::u32string text = rt::decodeUtf8(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    for (bool bold : {false, true}) {
        rt::TextShaper& shaper = rt::TextShaper::shared(bold);
        bool rtl = rt::TextShaper::rightToLeft(text);
        draw(shaper.shape(text, rtl));
        draw(shaper.shape(text, !rtl));
    }
    return 0;
}
