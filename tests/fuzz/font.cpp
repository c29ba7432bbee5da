// Font files: every one the game would draw with passes the loading check first,
// then is asked what the text code asks (metrics, glyph lookups, bitmaps).
#include "fuzz_support.h"
#include "platform/ui/font.h"
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = jrfuzz::writeFile("fuzz.ttf", data, size);
    try {
        rt::Font font(path);
        (void)font.ascent(16);
        (void)font.lineHeight(16);
        const char32_t probes[] = {U'A', U'g', U'W', U'0', U' ', U'\u00e9', U'\u0416', U'\u4e2d', 0x1F600, 0};
        for (char32_t cp : probes) (void)font.hasGlyph(cp);
    } catch (const std::runtime_error&) {
    }
    return 0;
}
