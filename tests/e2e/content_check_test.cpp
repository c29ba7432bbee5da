// The content check on a copy of the shipped assets with one deliberate mistake
// in each of several files: every mistake is one line naming the file, the
// field and what is valid, and the check fails.
#include "run_game.h"
#include "platform/audio/sound_file.h"
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <regex>

using namespace e2e;
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

RunResult contentCheck(const std::string& root) {
    // Paths in the tool's output are relative to this folder, so expected lines can start with
    // data/levels/ whatever the temporary folder is called.
    return runProgram(JR_BINARY_DIR "/apps/content-check/content-check", {root});
}

void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    // The unnamed stream closes at the end of this statement, so the text is written out before
    // the checker starts as another process.
    std::ofstream(file, std::ios::binary) << text;
}

// Replaces the first match of `pattern` in the file.
void edit(const fs::path& file, const std::string& pattern, const std::string& with) {
    const std::string text = readFile(file.string());
    // The replacement is a format, not plain text: $1 and $2 stand for the groups the pattern
    // caught, which the row swap below relies on.
    const std::string changed = std::regex_replace(text, std::regex(pattern), with, std::regex_constants::format_first_only);
    // A pattern that no longer matches leaves the text as it was; this reports it by file and
    // pattern. The assertion returns from this helper alone, which has to be void for it.
    ASSERT_NE(changed, text) << file << ": no " << pattern;
    write(file, changed);
}

// The problem lines of a run (the last line is the count).
std::vector<std::string> problems(const std::string& out) {
    std::vector<std::string> lines;
    // Text after the last newline is dropped: "a\nb\ncount\n" gives a, b and count, and the pop
    // below leaves a and b.
    for (size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1) lines.push_back(out.substr(at, end - at));
    if (!lines.empty()) lines.pop_back();
    return lines;
}

// One mistake a copy: it is reported at its own file (not at every file that
// names it), with the field and what is valid.
TEST(ContentCheck, FindsEachMistakeWithItsFileAndField) {
    const std::string keys = readFile(JR_SOURCE_DIR "/assets/localization/keys.csv");
    // Newlines plus one, as the last row has none after it: two newlines mean three rows. The
    // fr-FR case adds a row and so expects keyRows + 1.
    const int keyRows = int(std::count(keys.begin(), keys.end(), '\n')) + 1;
    struct Mistake {
        const char* file;
        std::string pattern, with;
        std::vector<std::string> expected;  // each line's start
    };
    // New obstacles are inserted in front, so the error is at index 0. COOKIE_TPO is close enough
    // to a valid value for a suggestion. In the de-DE case $1 holds the text of play and $2 that
    // of loading; writing them back in the other order makes rows 2 and 3 both wrong, hence two
    // lines. The level list case edits level_list.json, yet its line names level_05.json, the file
    // left out of the list.
    const Mistake mistakes[] = {
        {"data/levels/level_02.json", R"("_obstacles": \[")", R"("_obstacles": ["STAR_GATE", ")",
         {"data/levels/level_02.json: _obstacles[0]: unknown enum value 'STAR_GATE' (valid: NONE, COOKIE, COOKIE_TOP,"}},
        {"data/levels/level_06.json", R"("_obstacles": \[")", R"("_obstacles": ["COOKIE_TPO", ")",
         {"data/levels/level_06.json: _obstacles[0]: unknown enum value 'COOKIE_TPO' (did you mean 'COOKIE_TOP'?) (valid: NONE,"}},
        {"data/palettes/meadow.json", "_skyboxMaterial", "_skyBoxMaterial",
         {"data/palettes/meadow.json: _skyBoxMaterial: unknown field (did you mean '_skyboxMaterial'?)"}},
        {"data/palettes/sunset.json", R"("_obstackleEnemyMaterial": "[^"]*",)", "",
         {"data/palettes/sunset.json: _obstackleEnemyMaterial: missing"}},
        {"data/levels/level_03.json", R"("_colorPallete": "[^"]*")", R"("_colorPallete": "data/palettes/nowhere")",
         {"data/levels/level_03.json: _colorPallete: data/palettes/nowhere.json: no such file"}},
        {"data/levels/level_01.json", R"("_jellyStates": \[[^\]]*\])",
         R"("_jellyStates": ["data/jelly/states/sphere", "data/jelly/states/cube", "data/jelly/states/tree"])",
         {"data/levels/level_01.json: _obstacles[0]: COOKIE lets none of the level's shapes through",
          "data/levels/level_01.json: _obstacles[2]: BUTTERFLY lets none of the level's shapes through"}},
        {"scenes/GameScene.json", R"("_haptic": "[A-Za-z]*")", R"("_haptic": 42)",
         {"scenes/GameScene.json: objects[", "._entries[0]._haptic: unknown value 42 (valid: FeedbackLight,"}},
        {"localization/de-DE.csv", "play,([^\n]*)\nloading,([^\n]*)", "loading,$2\nplay,$1",
         {"localization/de-DE.csv: (rows): row 2 is 'loading' where the key table has 'play'",
          "localization/de-DE.csv: (rows): row 3 is 'play' where the key table has 'loading'"}},
        {"localization/fr-FR.csv", "$", "\nextra,EN TROP",
         {"localization/fr-FR.csv: (rows): " + std::to_string(keyRows + 1) + " rows where the key table has " + std::to_string(keyRows)}},
        {"localization/it-IT.csv", "play,", "play;", {"localization/it-IT.csv: row 2: not two fields"}},
        {"data/levels/level_list.json", R"(\s*"data/levels/level_05",)", "", {"data/levels/level_05.json: (file): not in the level list"}},
        {"data/skins/jelly_skins.json", R"("_name": "LIME", "_material": "JELLY")", R"("_name": "LIME", "_material": "WOOD")",
         {"data/skins/jelly_skins.json: _skins[1]._material: 'WOOD' is not in _materials"}},
        {"data/skins/jelly_skins.json", R"("_name": "MIDNIGHT")", R"("_name": "MIDNIGHT BLUE")",
         {"data/skins/jelly_skins.json: _skins[7]._name: 'MIDNIGHT BLUE' is not in the key table"}},
    };
    for (const Mistake& m : mistakes) {
        SCOPED_TRACE(m.file);
        const fs::path root = makeTempDir("content-check");
        // Copied afresh for each mistake so that they don't add up. Without an overwrite option
        // the copy throws on a file already there, so the folder must start empty.
        fs::copy(JR_SOURCE_DIR "/assets", root, fs::copy_options::recursive);
        edit(root / m.file, m.pattern, m.with);
        const RunResult r = contentCheck(root.string());
        EXPECT_EQ(r.status, 1);
        const auto lines = problems(r.stdoutText);
        // The scene's line is matched by its start and its end (the object path between them is the scene's).
        const bool scene = std::string(m.file) == "scenes/GameScene.json";
        // Fatal, because the loop below uses the line's index in expected. The scene entry holds
        // two pieces of a single line, so its count is 1 and not 2.
        ASSERT_EQ(lines.size(), scene ? 1u : m.expected.size()) << r.stdoutText;
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].rfind(m.expected[i], 0), 0u) << lines[i];
            if (scene) EXPECT_NE(lines[i].find(m.expected[1]), std::string::npos) << lines[i];
        }
    }
}

TEST(ContentCheck, ASoundAtFullScaleFails) {
    const fs::path root = makeTempDir("content-check");
    fs::create_directories(root / "sounds");
    // A tenth of a second of silence, 2205 samples at 22050 a second, with one sample raised to
    // set the peak.
    rt::PcmSound loud{1, 22050, std::vector<int16_t>(2205, 0)};
    loud.samples[100] = -32768;
    rt::writeWav((root / "sounds/too_loud.wav").string(), loud);
    // About 92 percent of full scale: the same sound passes once its peak leaves some room.
    loud.samples[100] = 30000;
    rt::writeWav((root / "sounds/fine.wav").string(), loud);
    const RunResult r = contentCheck(root.string());
    EXPECT_EQ(r.status, 1);
    // Comparing the whole list also shows that fine.wav raised no line.
    EXPECT_EQ(problems(r.stdoutText), (std::vector<std::string>{"sounds/too_loud.wav: (samples): peaks at full scale (it clips; leave headroom)"}));
}

TEST(ContentCheck, BadUsageAndAMissingFolder) {
    // Status 2 means the check could not begin, as opposed to 1 for problems found in the content.
    EXPECT_EQ(runProgram(JR_BINARY_DIR "/apps/content-check/content-check", {"--all"}).status, 2);
    EXPECT_EQ(contentCheck(makeTempDir("content-check") + "/none").status, 2);
}

} // namespace
