// The browser ships Latin text's font in its first download and fetches the font of
// another script when a language that reads in it is first shown (the page's
// Module.jrFetchFont); the desktop has every font from the start.
#pragma once
#include <string>

namespace rt::FontFetch {

#ifdef __EMSCRIPTEN__
// Whether the font file (a name in /fonts) is there to load. An absent one that the
// language in use reads in is fetched; until it comes, nothing of it is drawn.
bool present(const std::string& file, bool ownLanguage);
// Whether a font is on its way (characters left out meanwhile are not faults).
bool pending();
// The page has written the file to /fonts (ok) or could not fetch it.
void arrived(const std::string& file, bool ok);
#else
inline bool present(const std::string&, bool) { return true; }
inline bool pending() { return false; }
#endif

} // namespace rt::FontFetch
