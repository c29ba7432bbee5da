// The track content tool on an asset root of its own: it writes and removes only
// what it generated, keeps a designer's files and list entries, says what it
// changed, and a report run touches nothing.
#include "run_game.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace e2e;
namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

RunResult trackContent(const std::string& root, std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"--out", root};
    args.insert(args.end(), extra.begin(), extra.end());
    return runProgram(JR_BINARY_DIR "/apps/track-content/track-content", args);
}

void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A root with rules for `levels` levels (the shipped rules, fewer levels).
std::string rootWithRules(int levels) {
    const std::string root = makeTempDir("track-content");
    Json rules = Json::parse(readFile(JR_SOURCE_DIR "/assets/data/content/level_rules.json"));
    rules["levels"] = levels;
    write(fs::path(root) / "data/content/level_rules.json", rules.dump());
    write(fs::path(root) / "data/gates/gate_kinds.json", readFile(JR_SOURCE_DIR "/assets/data/gates/gate_kinds.json"));
    return root;
}

std::vector<std::string> listed(const std::string& root) {
    return Json::parse(readFile(root + "/data/levels/level_list.json"))["_levels"].get<std::vector<std::string>>();
}

std::map<std::string, std::string> filesUnder(const std::string& root) {
    std::map<std::string, std::string> out;
    for (auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) out[fs::relative(e.path(), root).generic_string()] = readFile(e.path().string());
    return out;
}

TEST(TrackContent, KeepsADesignersFilesAndListEntries) {
    const std::string root = rootWithRules(4);
    ASSERT_EQ(trackContent(root).status, 0);
    ASSERT_EQ(listed(root).size(), 4u);

    // A designer's level (at a name of its own and at a generated one), material,
    // mesh and palette, and the own level placed second in the list.
    const std::map<std::string, std::string> designed = {
        {"data/levels/my_level.json", R"({"type": "LevelData"})"},
        {"data/levels/level_03.json", R"({"type": "LevelData", "_playerPosX": -2})"},
        {"materials/gate_player_mine.json", R"({"shader": "Lit"})"},
        {"meshes/track/gate_mine.mesh", "not a generated mesh"},
        {"data/palettes/mine.json", R"({"type": "ColorPalette"})"},
        {"templates/track/my_piece.json", R"({"objects": []})"},
    };
    for (const auto& [file, text] : designed) write(fs::path(root) / file, text);
    Json list = Json::parse(readFile(root + "/data/levels/level_list.json"));
    list["_levels"].insert(list["_levels"].begin() + 1, "data/levels/my_level");
    write(fs::path(root) / "data/levels/level_list.json", list.dump());

    RunResult r = trackContent(root);
    ASSERT_EQ(r.status, 0) << r.stderrText;
    for (const auto& [file, text] : designed) EXPECT_EQ(readFile(root + "/" + file), text) << file;
    EXPECT_NE(r.stdoutText.find("kept (not generated): data/levels/level_03.json"), std::string::npos) << r.stdoutText;
    // The designer's level 3 replaces the generated one at its place.
    EXPECT_EQ(listed(root), (std::vector<std::string>{"data/levels/level_01", "data/levels/my_level", "data/levels/level_02",
                                                      "data/levels/level_03", "data/levels/level_04"}));

    // Fewer levels asked for: the generated surplus goes, the designer's files stay.
    write(fs::path(root) / "data/content/level_rules.json",
          [&] { Json rules = Json::parse(readFile(root + "/data/content/level_rules.json")); rules["levels"] = 1; return rules.dump(); }());
    r = trackContent(root);
    ASSERT_EQ(r.status, 0) << r.stderrText;
    EXPECT_NE(r.stdoutText.find("removed: data/levels/level_04.json"), std::string::npos) << r.stdoutText;
    EXPECT_FALSE(fs::exists(root + "/data/levels/level_02.json"));
    for (const auto& [file, text] : designed) EXPECT_EQ(readFile(root + "/" + file), text) << file;
    EXPECT_EQ(listed(root), (std::vector<std::string>{"data/levels/level_01", "data/levels/my_level", "data/levels/level_03"}));
}

TEST(TrackContent, ARunAgainChangesNothingAndAReportWritesNothing) {
    const std::string root = rootWithRules(3);
    RunResult first = trackContent(root, {"--report"});
    ASSERT_EQ(first.status, 0) << first.stderrText;
    EXPECT_NE(first.stdoutText.find("would be added: data/levels/level_03.json"), std::string::npos);
    EXPECT_EQ(filesUnder(root).size(), 2u);  // the rules and the gate kinds only

    ASSERT_EQ(trackContent(root).status, 0);
    const auto before = filesUnder(root);
    RunResult again = trackContent(root);
    ASSERT_EQ(again.status, 0) << again.stderrText;
    EXPECT_EQ(filesUnder(root), before);
    EXPECT_NE(again.stdoutText.find("added 0, updated 0, removed 0"), std::string::npos) << again.stdoutText;
}

TEST(TrackContent, BadRulesNameTheMember) {
    const struct {
        const char* member;
        Json value;
        const char* message;
    } cases[] = {
        {"levels", 0, "levels: expected a whole number"},
        {"difficulty", Json::parse("[[1, 5], [10, 2]]"), "difficulty: keys must go up"},
        {"shapes", Json::parse(R"([["COOKIE", "TREE", "STAR_GATE"]])"), "shapes: unknown shape \"STAR_GATE\""},
        {"palete", Json::array({"meadow"}), "palete: unknown member"},
        {"kinds", Json::array({"STAR_GATE"}), "kinds: unknown gate kind \"STAR_GATE\" (known: NONE, COOKIE, "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        const std::string root = rootWithRules(2);
        Json rules = Json::parse(readFile(root + "/data/content/level_rules.json"));
        rules[c.member] = c.value;
        write(fs::path(root) / "data/content/level_rules.json", rules.dump());
        RunResult r = trackContent(root);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.stderrText.find("level_rules.json: " + std::string(c.message)), std::string::npos) << r.stderrText;
        EXPECT_EQ(filesUnder(root).size(), 2u);  // nothing written
    }
}

// The committed content is what the committed rules make: nothing to add, update or remove.
TEST(TrackContent, TheShippedContentIsWhatItsRulesMake) {
    RunResult r = trackContent(JR_SOURCE_DIR "/assets", {"--report"});
    ASSERT_EQ(r.status, 0) << r.stderrText;
    EXPECT_NE(r.stdoutText.find("a run would have added 0, updated 0, removed 0,"), std::string::npos)
        << r.stdoutText.substr(0, 2000);
}

} // namespace
