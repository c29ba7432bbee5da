// Font files: every one the game would draw with passes the loading check first,
// then is asked what the text code asks (metrics, glyph lookups, kerning, bitmaps).
#include "fuzz_support.h"
#include "platform/ui/font.h"
#include <stdexcept>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        rt::Font font(std::vector<unsigned char>(data, data + size), "fuzz.ttf");
        (void)font.ascent(16);
        (void)font.lineHeight(16);
        const char32_t probes[] = {U'A', U'g', U'W', U'0', U' ', U'\u00e9', U'\u0416', U'\u4e2d', 0x1F600, 0};
        for (char32_t cp : probes) {
            (void)font.hasGlyph(cp);
            (void)font.advance(cp, 16);
            (void)font.kerning(cp, U'a', 16);
            (void)font.glyph(cp, 24);
        }
    } catch (const std::runtime_error&) {
    }
    return 0;
}
