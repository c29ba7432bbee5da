#include "platform/ui/text_shaper.h"
#include "platform/log/log.h"
#include "platform/render/graphics.h"
#include "platform/runtime/runtime.h"
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include <fribidi.h>
#include <hb.h>

namespace rt {

namespace {

// The run's language, which its localization sets, and the characters it was
// already told no font draws.
struct ShapingRun final : FrameSystem {
    std::string language;
    std::set<std::pair<std::string, char32_t>> notedMissing;
};
ShapingRun& shapingRun() { return Runtime::current().system<ShapingRun>(); }
std::string& languageSetting() { return shapingRun().language; }

// Code points that shaping hides (joiner controls, bidi marks, variation selectors).
bool ignorable(char32_t c) {
    return c < 0x20 || c == 0xAD || c == 0x34F || c == 0x61C || (c >= 0x180B && c <= 0x180F) ||
           (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) ||
           (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || (c >= 0xE0000 && c <= 0xE0FFF);
}

struct FaceFile {
    const char* regular;
    const char* bold;
};

// Behind DejaVu Sans, the scripts it lacks; the CJK collection last.
constexpr FaceFile kFallbacks[] = {
    {"NotoSansArabic-Regular.ttf", "NotoSansArabic-Bold.ttf"},
    {"NotoSansHebrew-Regular.ttf", "NotoSansHebrew-Bold.ttf"},
    {"NotoSansDevanagari-Regular.ttf", "NotoSansDevanagari-Bold.ttf"},
    {"NotoSansThai-Regular.ttf", "NotoSansThai-Bold.ttf"},
};
constexpr FaceFile kCjk = {"NotoSansCJK-Regular.ttc", "NotoSansCJK-Bold.ttc"};

// The collection's faces: 0 Japanese, 1 Korean, 2 Simplified Chinese, 3 Traditional Chinese.
int cjkFace(const std::string& lang) {
    std::string l = lang.substr(0, lang.find('-'));
    if (l == "ja") return 0;
    if (l == "ko") return 1;
    if (l == "zh" && (lang.find("Hant") != std::string::npos || lang.find("TW") != std::string::npos ||
                      lang.find("HK") != std::string::npos || lang.find("MO") != std::string::npos))
        return 3;
    return 2;
}

struct Run {
    size_t start, end;
    int level;
    uint32_t script;
    Font* font;  // null: nothing draws it
};

} // namespace

TextShaper& TextShaper::shared(bool bold) {
    // The renderer's state must outlive the shared fonts: their atlases release through it.
    (void)Graphics::device();
    static TextShaper* shapers[2] = {nullptr, nullptr};
    TextShaper*& s = shapers[bold ? 1 : 0];
    if (!s) s = new TextShaper(bold);  // lives as long as the process, like the fonts it holds
    return *s;
}

void TextShaper::setLanguage(const std::string& code) { languageSetting() = code; }
const std::string& TextShaper::language() { return languageSetting(); }

Font& TextShaper::primary() { return Font::dejaVuSans(bold_); }

Font* TextShaper::load(const std::string& file, int face) {
    auto key = std::make_pair(file, face);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second.get();
    std::unique_ptr<Font> font;
    try {
        font = std::make_unique<Font>(Font::fontPath(file), face);
    } catch (const std::exception& e) {
        // A missing fallback costs its script only; the rest still reads.
        Log::warning(std::string("[TextShaper] Fallback font left out: ") + e.what());
    }
    return fonts_.emplace(key, std::move(font)).first->second.get();
}

std::vector<Font*> TextShaper::chain() {
    std::vector<Font*> out{&primary()};
    for (const FaceFile& f : kFallbacks)
        if (Font* font = load(bold_ ? f.bold : f.regular, 0)) out.push_back(font);
    // The shipped subset keeps each face of the collection in a file of its own.
    const int face = cjkFace(language());
    const std::string file = bold_ ? kCjk.bold : kCjk.regular;
    const std::string single = file.substr(0, file.rfind('.')) + "-" + std::to_string(face) + ".otf";
    std::error_code ec;
    Font* cjk = std::filesystem::exists(Font::fontPath(single), ec) ? load(single, 0) : load(file, face);
    if (cjk) out.push_back(cjk);
    return out;
}

void TextShaper::noteMissing(char32_t cp) {
    if (!shapingRun().notedMissing.insert({language(), cp}).second) return;
    char hex[16];
    std::snprintf(hex, sizeof hex, "U+%04X", unsigned(cp));
    Log::warning("[TextShaper] No font draws " + std::string(hex) + " in language '" +
                 (language().empty() ? std::string("en") : language()) + "': it is left out");
}

bool TextShaper::rightToLeft(const std::u32string& paragraph) {
    for (char32_t c : paragraph) {
        FriBidiCharType t = fribidi_get_bidi_type(FriBidiChar(c));
        if (t == FRIBIDI_TYPE_LTR) return false;
        if (t == FRIBIDI_TYPE_RTL || t == FRIBIDI_TYPE_AL) return true;
    }
    return false;
}

const ShapedLine& TextShaper::shape(const std::u32string& line, bool rtl) {
    if (cacheLanguage_ != language() || cache_.size() > 2048) {
        cache_.clear();
        cacheLanguage_ = language();
    }
    auto key = std::make_pair(line, rtl);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;

    const size_t n = line.size();
    std::vector<int> levels(n, 0);
    std::vector<uint32_t> scripts(n, 0);
    if (n > 0) {
        std::vector<FriBidiCharType> types(n);
        std::vector<FriBidiBracketType> brackets(n);
        std::vector<FriBidiLevel> lv(n);
        const FriBidiChar* chars = reinterpret_cast<const FriBidiChar*>(line.data());
        fribidi_get_bidi_types(chars, FriBidiStrIndex(n), types.data());
        fribidi_get_bracket_types(chars, FriBidiStrIndex(n), types.data(), brackets.data());
        FriBidiParType dir = rtl ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
        if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), FriBidiStrIndex(n), &dir, lv.data()) != 0)
            for (size_t i = 0; i < n; ++i) levels[i] = lv[i];
    }
    // Common and inherited letters (blanks, digits, marks) take their neighbours' script.
    hb_unicode_funcs_t* uf = hb_unicode_funcs_get_default();
    uint32_t last = 0;
    for (size_t i = 0; i < n; ++i) {
        hb_script_t s = hb_unicode_script(uf, line[i]);
        if (s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN) scripts[i] = last;
        else scripts[i] = last = uint32_t(s);
    }
    for (size_t i = n; i-- > 0;)
        if (scripts[i] == 0) scripts[i] = last;
        else last = scripts[i];

    // Runs of one level and script, each in the first font that draws all of it;
    // where none does, letter by letter.
    // The fallbacks load only when the first font lacks something.
    std::vector<Font*> fonts{&primary()};
    for (char32_t c : line)
        if (!ignorable(c) && !fonts[0]->hasGlyph(c)) {
            fonts = chain();
            break;
        }
    std::vector<Run> runs;
    for (size_t a = 0; a < n;) {
        size_t b = a + 1;
        while (b < n && levels[b] == levels[a] && scripts[b] == scripts[a]) ++b;
        Font* whole = nullptr;
        for (Font* f : fonts) {
            bool all = true;
            for (size_t i = a; i < b && all; ++i) all = ignorable(line[i]) || f->hasGlyph(line[i]);
            if (all) {
                whole = f;
                break;
            }
        }
        for (size_t i = a; i < b; ++i) {
            Font* f = whole;
            if (!f) {
                // A blank or mark keeps the letter before it company when that font has it.
                if (i > a && runs.back().font && (ignorable(line[i]) || runs.back().font->hasGlyph(line[i]))) f = runs.back().font;
                for (size_t k = 0; !f && k < fonts.size(); ++k)
                    if (fonts[k]->hasGlyph(line[i]) || ignorable(line[i])) f = fonts[k];
                if (!f) noteMissing(line[i]);
            }
            if (!runs.empty() && runs.back().end == i && runs.back().level == levels[i] &&
                runs.back().script == scripts[i] && runs.back().font == f)
                ++runs.back().end;
            else
                runs.push_back({i, i + 1, levels[i], scripts[i], f});
        }
        a = b;
    }

    // Visual order: from the highest level down to the lowest odd one, every
    // stretch at that level or above turns round.
    int maxLevel = 0, minOdd = 1000;
    for (const Run& r : runs) {
        maxLevel = std::max(maxLevel, r.level);
        if (r.level % 2) minOdd = std::min(minOdd, r.level);
    }
    for (int lv = maxLevel; lv >= minOdd && lv > 0; --lv)
        for (size_t i = 0; i < runs.size();) {
            if (runs[i].level < lv) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < runs.size() && runs[j].level >= lv) ++j;
            std::reverse(runs.begin() + std::ptrdiff_t(i), runs.begin() + std::ptrdiff_t(j));
            i = j;
        }

    ShapedLine out;
    std::vector<Font::Shaped> glyphs;
    float pen = 0;
    for (const Run& r : runs) {
        if (!r.font) continue;  // drawn as nothing
        glyphs.clear();
        r.font->shape(line, r.start, r.end, r.level % 2 == 1, r.script, language(), glyphs);
        for (const Font::Shaped& g : glyphs) {
            out.glyphs.push_back({r.font, g.glyph, pen + g.xOffset, g.yOffset});
            pen += g.advance;
        }
    }
    out.width = pen;
    return cache_.emplace(std::move(key), std::move(out)).first->second;
}

} // namespace rt
