/*
 * Runs the jelly-save executable on save files in temporary folders and checks its exit status and
 * output. Reading is first tried on bytes from a fixture, so that the reader is not judged by the
 * tool's own writer. Then files the tool wrote are shown again and compared with what went in. The
 * last test feeds it damaged files and unfit JSON, each of which must end with status 1, an empty
 * stdout and one line on stderr.
 */
#include "framework/data/nrbf_string.h"
#include "nrbf_fixtures.h"
#include "run_game.h"
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace e2e;
using Json = nlohmann::ordered_json;

namespace {

RunResult saveTool(const std::vector<std::string>& args) {
    return runProgram(JR_BINARY_DIR "/apps/jelly-save/jelly-save", args);
}

void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(SaveTool, ShowsAForeignLegacyFile) {
    const std::string file = makeTempDir("save-tool") + "/save.dat";
    writeBytes(file, jrtest::foreignSaveGameData());
    auto r = saveTool({"show", file});
    ASSERT_EQ(r.status, 0) << r.stderrText;
    // Compared as text, so member order and number format count too, and the repeated hat must
    // stay where it was.
    EXPECT_EQ(r.stdoutText,
              R"({"currentLevel":5,"totalGameCount":12,"goldCount":250.5,"selectedLanguage":"German",)"
              R"("masterVolume":80,"musicVolume":70,"effectsVolume":60,"maxScore":1234.25,)"
              R"("collection":["hat","skin_red","hat"],"selectedSkin":"skin_red"})"
              "\n");
}

TEST(SaveTool, WritesWhatItShows) {
    const std::string dir = makeTempDir("save-tool");
    // Values that are easily lost on the way: 0.1 changes if it passes through a float, "x" occurs
    // twice and selectedSkin is null. Comparing ordered_json also minds the order of members.
    const Json legacy = Json::parse(
        R"({"currentLevel":9,"totalGameCount":4,"goldCount":0.1,"selectedLanguage":"French","masterVolume":1,)"
        R"("musicVolume":2,"effectsVolume":3,"maxScore":-2.5,"collection":["x","y","x"],"selectedSkin":null})");
    ASSERT_EQ(saveTool({"write-legacy", dir + "/save.dat", legacy.dump()}).status, 0);
    auto shown = saveTool({"show", dir + "/save.dat"});
    ASSERT_EQ(shown.status, 0) << shown.stderrText;
    EXPECT_EQ(Json::parse(shown.stdoutText), legacy);

    auto written = saveTool({"write-data", dir + "/DataSO_0.sdata", R"({"money":7,"level":12,"sound":true})"});
    ASSERT_EQ(written.status, 0) << written.stderrText;
    shown = saveTool({"show", dir + "/DataSO_0.sdata"});
    // Money was given first but level is shown first: the order is not the input's.
    EXPECT_EQ(shown.stdoutText, "{\"level\":12,\"money\":7,\"sound\":true}\n");
}

TEST(SaveTool, DamagedFilesAndBadObjectsExitWithOneLine) {
    const std::string dir = makeTempDir("save-tool");
    auto legacy = jrtest::foreignSaveGameData();
    legacy.resize(200);
    writeBytes(dir + "/truncated.dat", legacy);
    writeBytes(dir + "/DataSO_0.sdata", {0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00,
                                         0x00, 0x00, 0x00, 0x00, 0x06, 0x01, 0x00, 0x00, 0x00, 0x40, '{'});
    auto wrapped = [&](const std::string& name, const std::string& text) {
        // The wrapping is intact in these files, so it is the text inside that gets refused.
        writeBytes(dir + "/" + name, TolvarLib::NrbfString::wrap(text));
    };
    // Files the game would refuse: the tool reads them the game's way.
    wrapped("DataSO_2.sdata", R"({"disableHaptic":0})");
    wrapped("DataSO_3.sdata", R"({"level":0})");
    // 1e20 is beyond a 64-bit integer, which ends near 9.2e18. The .backup ending does not keep
    // the file from being read as a record.
    wrapped("DataSO_4.sdata.backup", R"({"firstLaunchTime":1e20})");
    wrapped("DataSO_5.sdata", R"({"level":2,"version":100001})");
    // In each case args[1] is the file, which the loop expects at the head of the message. The
    // record class is taken from the file name: Nope_0.sdata gives 'Nope'.
    struct Case { std::vector<std::string> args; const char* message; };
    const Case cases[] = {
        {{"show", dir + "/DataSO_2.sdata"}, "damaged save file: save text of the stored text: field 'disableHaptic'"},
        {{"show", dir + "/DataSO_3.sdata"}, "field 'level': 0 is below the first level, 1"},
        {{"show", dir + "/DataSO_4.sdata.backup"}, "field 'firstLaunchTime': "},
        {{"show", dir + "/DataSO_5.sdata"}, "field 'version': 100001 is newer than this build's data version 100000"},
        {{"show", dir + "/truncated.dat"}, "truncated"},
        {{"show", dir + "/DataSO_0.sdata"}, "string length 64 exceeds"},
        {{"show", dir + "/missing.dat"}, "No such file"},
        {{"write-legacy", dir + "/w.dat", R"({"currentLevel":"high"})"}, "'currentLevel' must be an integer"},
        {{"write-legacy", dir + "/w.dat", R"({"skin":"x"})"}, "SaveGameData has no member 'skin'"},
        {{"write-data", dir + "/DataSO_1.sdata", R"({"money":"lots"})"}, "field 'money': expected an integer"},
        {{"write-data", dir + "/Nope_0.sdata", "{}"}, "'Nope' is not a saved record class"},
    };
    for (auto& c : cases) {
        auto r = saveTool(c.args);
        EXPECT_EQ(r.status, 1) << c.args[1];
        EXPECT_EQ(r.stderrText.rfind("jelly-save: " + c.args[1] + ": ", 0), 0u) << r.stderrText;
        EXPECT_NE(r.stderrText.find(c.message), std::string::npos) << r.stderrText;
        // The first newline is also the last character, so there is exactly one line. Empty text
        // would pass here, since npos equals size_t 0 minus 1, but it fails the prefix check
        // above.
        EXPECT_EQ(r.stderrText.find('\n'), r.stderrText.size() - 1) << r.stderrText;
        EXPECT_TRUE(r.stdoutText.empty());
    }
}

} // namespace
