#include "platform/ui/font_fetch.h"
#include "platform/ui/text_shaper.h"
#include <emscripten/emscripten.h>
#include <filesystem>
#include <set>

namespace rt::FontFetch {

namespace {

struct Fetches {
    std::set<std::string> pending, failed;
};
Fetches& fetches() {
    static Fetches f;
    return f;
}

EM_JS(void, jr_fetch_font, (const char* file), {
    if (Module.jrFetchFont) Module.jrFetchFont(UTF8ToString(file));
    else Module.ccall('jr_font_arrived', null, ['string', 'number'], [UTF8ToString(file), 0]);
});

} // namespace

bool present(const std::string& file, bool ownLanguage) {
    std::error_code ec;
    // A font that could not be fetched is loaded all the same, so its fault is logged.
    if (std::filesystem::exists("/fonts/" + file, ec) || fetches().failed.count(file)) return true;
    if (ownLanguage && fetches().pending.insert(file).second) jr_fetch_font(file.c_str());
    return false;
}

bool pending() { return !fetches().pending.empty(); }

void arrived(const std::string& file, bool ok) {
    if (!fetches().pending.erase(file)) return;
    if (!ok) fetches().failed.insert(file);
    TextShaper::fontsChanged();
}

} // namespace rt::FontFetch

// The page wrote the fetched font to /fonts (ok = 1) or could not get it (0).
extern "C" EMSCRIPTEN_KEEPALIVE void jr_font_arrived(const char* file, int ok) { rt::FontFetch::arrived(file, ok != 0); }
