// A line of every script the tables use, laid out by the game, against
// HarfBuzz's own hb-shape on the font the fallback chain should pick, run by
// run in reading order: a fault in our runs, their order or the fallback shows
// as another glyph, font or position.
#include "platform/log/log.h"
#include "platform/render/graphics.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/font.h"
#include "platform/ui/text_shaper.h"
#include <cstdio>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace rt;

namespace {

struct ExpectedRun {
    const char* text;  // UTF-8, one run
    const char* font;  // file name
    int face;
    bool rtl;
    const char* script;  // ISO 15924 as the game resolves it, "" to let hb-shape guess
};

struct Case {
    const char* language;
    const char* line;
    std::vector<ExpectedRun> runs;  // left to right as drawn
};

std::string shellQuote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

nlohmann::json hbShape(const ExpectedRun& r, const std::string& language) {
    std::string cmd = "hb-shape --font-funcs=ot --output-format=json --no-glyph-names --face-index=" +
                      std::to_string(r.face) + " --direction=" + (r.rtl ? "rtl" : "ltr") +
                      (*r.script ? std::string(" --script=") + r.script : std::string()) +
                      (language.empty() ? std::string() : " --language=" + language) + " " +
                      shellQuote(Font::fontPath(r.font)) + " " + shellQuote(r.text);
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return nlohmann::json::parse(out.substr(0, out.find('\n')), nullptr, false);
}

class TextShapingTest : public ::testing::Test {
protected:
    void SetUp() override {
        Graphics::useNullDevice();
        Runtime::create({.fixedStep = true});
    }
    void TearDown() override {
        TextShaper::setLanguage("");
        Runtime::shutdown();
    }
};

TEST_F(TextShapingTest, GlyphsAndPositionsMatchHbShape) {
    const Case cases[] = {
        {"", "AVATAR WAVE", {{"AVATAR WAVE", "DejaVuSans-Bold.ttf", 0, false, ""}}},
        {"ar", "لقد فزت!", {{"لقد فزت!", "DejaVuSans-Bold.ttf", 0, true, "Arab"}}},
        // The number stays left to right at the left end of a right-to-left line.
        {"ar", "المرحلة 24", {{"24", "DejaVuSans-Bold.ttf", 0, false, "Arab"}, {"المرحلة ", "DejaVuSans-Bold.ttf", 0, true, "Arab"}}},
        {"fa", "خیلی نزدیک بود!", {{"خیلی نزدیک بود!", "DejaVuSans-Bold.ttf", 0, true, "Arab"}}},
        {"he", "כמעט! נסה שוב", {{"כמעט! נסה שוב", "DejaVuSans-Bold.ttf", 0, true, "Hebr"}}},
        // A Latin word inside Hebrew keeps its own order and sits where it was written.
        {"he", "שלב LEVEL", {{"LEVEL", "DejaVuSans-Bold.ttf", 0, false, "Latn"}, {"שלב ", "DejaVuSans-Bold.ttf", 0, true, "Hebr"}}},
        {"hi", "शुरू करने के लिए टैप करें", {{"शुरू करने के लिए टैप करें", "NotoSansDevanagari-Bold.ttf", 0, false, "Deva"}}},
        // The Thai font has no "!": it and the blank after it come from DejaVu.
        {"th", "เกือบแล้ว! ลองอีกครั้ง", {{"เกือบแล้ว", "NotoSansThai-Bold.ttf", 0, false, "Thai"},
                                          {"! ", "DejaVuSans-Bold.ttf", 0, false, "Thai"},
                                          {"ลองอีกครั้ง", "NotoSansThai-Bold.ttf", 0, false, "Thai"}}},
        {"ja", "タップでスタート", {{"タップでスタート", "NotoSansCJK-Bold.ttc", 0, false, "Kana"}}},
        {"ko", "아깝다! 다시 도전", {{"아깝다! 다시 도전", "NotoSansCJK-Bold.ttc", 1, false, "Hang"}}},
        {"zh-Hans", "点击开始", {{"点击开始", "NotoSansCJK-Bold.ttc", 2, false, "Hani"}}},
        {"zh-Hant", "點擊開始", {{"點擊開始", "NotoSansCJK-Bold.ttc", 3, false, "Hani"}}},
        // Latin before Thai: each script from its own font, in one line.
        {"th", "LVL ด่าน", {{"LVL ", "DejaVuSans-Bold.ttf", 0, false, "Latn"}, {"ด่าน", "NotoSansThai-Bold.ttf", 0, false, "Thai"}}},
    };
    for (const Case& c : cases) {
        TextShaper::setLanguage(c.language);
        const ShapedLine& line = TextShaper::shared(true).shape(decodeUtf8(c.line), TextShaper::rightToLeft(decodeUtf8(c.line)));
        size_t at = 0;
        float pen = 0;
        for (const ExpectedRun& r : c.runs) {
            nlohmann::json hb = hbShape(r, c.language);
            ASSERT_TRUE(hb.is_array()) << "hb-shape failed for " << r.text << " (install libharfbuzz-bin)";
            // hb-shape reports font units; the game lays out in ems.
            for (const auto& g : hb) {
                ASSERT_LT(at, line.glyphs.size()) << c.line << ": fewer glyphs than hb-shape gives";
                const PlacedGlyph& p = line.glyphs[at++];
                EXPECT_EQ(p.glyph, g["g"].get<uint32_t>()) << c.line << " glyph " << at - 1;
                EXPECT_EQ(p.font->path(), Font::fontPath(r.font)) << c.line << " glyph " << at - 1;
                EXPECT_EQ(p.font->faceIndex(), r.face) << c.line << " glyph " << at - 1;
                float em = p.font->unitsPerEm();
                EXPECT_NEAR(p.x, pen + g["dx"].get<float>() / em, 1e-4) << c.line << " glyph " << at - 1;
                EXPECT_NEAR(p.y, g["dy"].get<float>() / em, 1e-4) << c.line << " glyph " << at - 1;
                pen += g["ax"].get<float>() / em;
            }
        }
        EXPECT_EQ(at, line.glyphs.size()) << c.line << ": more glyphs than hb-shape gives";
        EXPECT_NEAR(line.width, pen, 1e-3) << c.line;
    }
}

TEST_F(TextShapingTest, ParagraphDirectionFollowsItsFirstStrongLetter) {
    const std::pair<const char*, bool> cases[] = {
        {"PLAY", false}, {"العب", true}, {"24 المرحلة", true}, {"שלב", true}, {"LVL שלב", false}, {"24", false}, {"", false},
    };
    for (auto& [text, rtl] : cases) EXPECT_EQ(TextShaper::rightToLeft(decodeUtf8(text)), rtl) << text;
}

TEST_F(TextShapingTest, ANewRuntimeShapesInNoLanguageAndSaysAgainWhatNoFontDraws) {
    // Each run shapes its own line: shaped lines are kept for the process.
    auto warnings = [](const std::u32string& line) {
        LogCapture log;
        TextShaper::setLanguage("xx");
        TextShaper::shared(false).shape(line, false);
        int n = 0;
        for (auto& l : log.lines()) n += l.text.find("No font draws U+10FFFC in language 'xx'") != std::string::npos;
        return n;
    };
    EXPECT_EQ(warnings(U"\U0010FFFC"), 1);
    Runtime::create({.fixedStep = true});
    EXPECT_EQ(TextShaper::language(), "");
    EXPECT_EQ(warnings(U"A\U0010FFFC"), 1);
}

TEST_F(TextShapingTest, ACharacterNoFontHasTakesNoRoomAndIsLoggedOnce) {
    TextShaper::setLanguage("xx");
    LogCapture log;
    // U+10FFFD is a private-use code point no shipped font draws.
    const std::u32string line = U"A\U0010FFFDB";
    const ShapedLine& with = TextShaper::shared(false).shape(line, false);
    const ShapedLine& again = TextShaper::shared(false).shape(U"\U0010FFFD", false);
    EXPECT_TRUE(again.glyphs.empty());
    const ShapedLine& without = TextShaper::shared(false).shape(U"AB", false);
    EXPECT_EQ(with.glyphs.size(), 2u);
    EXPECT_NEAR(with.width, without.width, 1e-4);
    int lines = 0;
    for (auto& l : log.lines()) lines += l.text.find("No font draws U+10FFFD in language 'xx'") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

} // namespace
