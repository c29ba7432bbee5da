/*
 * Loads text files as shared assets and checks bytes for UTF-8. The loader is registered during
 * static initialisation, and TextAsset::load then goes through Assets.
 */
#include "platform/assets/text_asset.h"
#include "platform/assets/assets.h"
#include <filesystem>

namespace rt {

namespace {

const bool textLoaderRegistered = [] {
    Assets::registerLoader<TextAsset>([](const std::string& path) {
        std::string file = Assets::resolve(path);
        return std::make_shared<TextAsset>(std::filesystem::path(path).stem().string(), Assets::readText(file));
    });
    return true;
}();

} // namespace

std::shared_ptr<TextAsset> TextAsset::load(const std::string& path) { return Assets::load<TextAsset>(path); }

bool isValidUtf8(std::string_view text) {
    size_t i = 0, n = text.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        // The lead byte gives the length; 0 marks a stray continuation byte or an invalid lead.
        int len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        if (len == 0 || i + len > n) return false;
        // Keeps the lead byte's payload bits. For C3 A9 the mask is 0x1F, leaving 3, and the loop
        // makes (3 << 6) | 0x29 = 0xE9.
        char32_t cp = c & (0xFF >> (len + 1));
        for (int k = 1; k < len; ++k) {
            unsigned char d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Smallest code point that needs each length, so C0 80, which decodes to 0, is rejected as
        // overlong.
        static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

} // namespace rt
