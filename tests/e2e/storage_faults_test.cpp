// What a real phone does to a game: files gone, full or read-only storage, damaged
// files in the game's own folders. Progress is kept or the run says what it lost.
#include "framework/data/nrbf_string.h"
#include "run_game.h"
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace e2e;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

void writeSave(const std::string& file, const std::string& text) {
    fs::create_directories(fs::path(file).parent_path());
    const auto bytes = TolvarLib::NrbfString::wrap(text);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string progress(int level) { return R"({"level":)" + std::to_string(level) + R"(,"money":0,"version":100000})"; }

int storedLevel(const std::string& file) {
    const std::string bytes = readFile(file);
    return json::parse(TolvarLib::NrbfString::unwrap(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())))
        .at("level");
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

std::vector<std::string> autoplay(const std::string& dir, int levels) {
    return {"--headless", "--autoplay", "--fixed-step", "--no-render", "--bot-miss-rate", "0", "--levels",
            std::to_string(levels), "--data-dir", dir + "/data", "--summary", dir + "/s.json"};
}

// A copy of the game's assets to damage.
std::string assetCopy(const std::string& tag) {
    std::string assets = makeTempDir(tag) + "/assets";
    std::string cmd = "cp -r '" JR_SOURCE_DIR "/assets' '" + assets + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return assets;
}

RunResult runWithAssets(const std::string& assets, const std::vector<std::string>& args) {
    setenv("JR_ASSET_DIR", assets.c_str(), 1);
    auto r = runGame(args);
    unsetenv("JR_ASSET_DIR");
    return r;
}

void expectOneLineNaming(const RunResult& r, const std::string& name) {
    EXPECT_EQ(r.status, 1) << r.stderrText;
    EXPECT_EQ(std::count(r.stderrText.begin(), r.stderrText.end(), '\n'), 1) << r.stderrText;
    EXPECT_NE(r.stderrText.find(name), std::string::npos) << r.stderrText;
}

} // namespace

// A returning player whose event logs cannot be written still plays from the menu;
// the log names each sink once.
TEST(StorageFaults, UnwritableEventLogsNeverStopAReturningPlayer) {
    const std::string dir = makeTempDir("sinks");
    writeSave(dir + "/data/savedata/DataSO_0.sdata", progress(5));
    fs::create_directories(dir + "/data/analytics.jsonl");
    fs::create_directories(dir + "/data/social.jsonl");
    auto r = runGame(autoplay(dir, 1));
    ASSERT_EQ(r.status, 0) << r.stderrText;
    json s = json::parse(readFile(dir + "/s.json"));
    ASSERT_EQ(s["levels"].size(), 1u);
    EXPECT_EQ(s["levels"][0]["level"], 5);
    EXPECT_EQ(s["saved_level"], 6);
    const std::string log = readFile(dir + "/data/jelly-race.log");
    for (const char* sink : {"analytics.jsonl", "social.jsonl"}) {
        EXPECT_EQ(count(log, "[JsonLinesSink::append] Error: cannot append to '" + dir + "/data/" + sink + "'"), 1u) << sink;
        EXPECT_EQ(count(r.stderrText, sink), 1u) << r.stderrText;
    }
}

// Stored progress the game cannot take as it stands: the backup's level, or the
// first level, is played, and a win saves the next one.
TEST(StorageFaults, MissingOrDamagedProgressFallsBackOnTheBackupOrTheFirstLevel) {
    struct Case {
        const char* what;
        const char* newest;  // null: the file is missing
        const char* backup;  // null: none
        int played;
        const char* logged;
    } cases[] = {
        {"only the backup", nullptr, R"({"level":4,"version":100000})", 4, "' is missing; loaded its backup '"},
        {"level -1", R"({"level":-1,"version":100000})", nullptr, 1, "field 'level': -1 is below the first level, 1"},
        {"level 0 with a backup", R"({"level":0,"version":100000})", R"({"level":3,"version":100000})", 3,
         "field 'level': 0 is below the first level, 1"},
        {"a newer version", R"({"level":7,"version":100001})", nullptr, 1, "field 'version': 100001 is newer than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = makeTempDir("progress");
        const std::string file = dir + "/data/savedata/DataSO_0.sdata";
        if (c.newest) writeSave(file, c.newest);
        if (c.backup) writeSave(file + ".backup", c.backup);
        auto r = runGame(autoplay(dir, 1));
        ASSERT_EQ(r.status, 0) << r.stderrText;
        json s = json::parse(readFile(dir + "/s.json"));
        ASSERT_EQ(s["levels"].size(), 1u);
        EXPECT_EQ(s["levels"][0]["level"], c.played);
        EXPECT_EQ(s["saved_level"], c.played + 1);
        EXPECT_EQ(storedLevel(file), c.played + 1);
        EXPECT_NE(readFile(dir + "/data/jelly-race.log").find(c.logged), std::string::npos);
    }
}

// On a 64 KB data folder the summary tells what the file holds, or the run fails
// naming the file it could not save. Needs a private tmpfs (unshare), else skipped.
TEST(StorageFaults, TinyDataFolderNeverReportsAFailedSaveAsSaved) {
    const std::string dir = makeTempDir("tiny");
    const std::string mount = dir + "/data";
    fs::create_directories(mount);
    if (std::system(("unshare --mount sh -c 'mount -t tmpfs -o size=64k tmpfs \"" + mount + "\"' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "no private tmpfs here";
    // The game runs inside the mount namespace; what the file holds is copied out before it goes.
    std::string game;
    for (const std::string& a : autoplay(dir, 5)) game += " '" + a + "'";
    const std::string script = "mount -t tmpfs -o size=64k tmpfs \"$1\" && \"$2\"" + game +
                               " 2>\"$3/stderr.txt\"; status=$?; cp \"$1/savedata/DataSO_0.sdata\" \"$3/held.sdata\"; "
                               "du -sk \"$1\" >\"$3/du.txt\"; exit $status";
    auto r = runProgram("/usr/bin/unshare", {"--mount", "sh", "-c", script, "sh", mount, gameExecutable(), dir});
    const std::string err = readFile(dir + "/stderr.txt");
    const int held = storedLevel(dir + "/held.sdata");
    if (r.status == 0) {
        EXPECT_EQ(json::parse(readFile(dir + "/s.json"))["saved_level"], held) << err;
        EXPECT_EQ(held, 6) << err;  // the log leaves the saves their room
    } else {
        EXPECT_EQ(r.status, 1) << err;
        EXPECT_NE(err.find("could not save the progress: "), std::string::npos) << err;
        EXPECT_NE(err.find("DataSO_0.sdata"), std::string::npos) << err;
    }
}

// Over many levels the data folder stays small: the log rotates and its per-frame lines are gone.
TEST(StorageFaults, DataFolderStaysSmallOverManyLevels) {
    const std::string dir = makeTempDir("growth");
    auto r = runGame(autoplay(dir, 40));
    ASSERT_EQ(r.status, 0) << r.stderrText.substr(0, 2000);
    std::uintmax_t bytes = 0;
    for (auto& e : fs::recursive_directory_iterator(dir + "/data"))
        if (e.is_regular_file()) bytes += e.file_size();
    RecordProperty("data_folder_bytes_after_40_levels", std::to_string(bytes));
    EXPECT_LT(bytes, 3u << 20);
}

// A log that is a folder: one line on the terminal, and the game plays on.
TEST(StorageFaults, LogThatIsAFolderGivesOneLine) {
    const std::string dir = makeTempDir("logdir");
    fs::create_directories(dir + "/data/jelly-race.log");
    auto r = runGame({"--headless", "--no-render", "--fixed-step", "--frames", "30", "--data-dir", dir + "/data"});
    EXPECT_EQ(r.status, 0) << r.stderrText;
    EXPECT_EQ(std::count(r.stderrText.begin(), r.stderrText.end(), '\n'), 1) << r.stderrText;
    EXPECT_NE(r.stderrText.find("jelly-race.log': Is a directory"), std::string::npos) << r.stderrText;
}

// Asset files that are not what they claim: one line naming the file, status 1.
TEST(StorageFaults, UnreadableOrStrayAssetsAreContentErrorsNamingThem) {
    struct Case {
        const char* what;
        const char* spoil;  // shell command run in the asset copy
        const char* named;  // in the one line, after the file's folder
    } cases[] = {
        {"meshes that are folders", "for f in meshes/jelly/*.mesh; do rm \"$f\"; mkdir \"$f\"; done",
         ".mesh: cannot be read: Is a directory"},
        {"a damaged shader", "printf '@shader Sky\\n@nonsense\\n' > shaders/sky.glsl", "shaders/sky.glsl' line "},
        {"an asset path outside the asset folder",
         "sed -i 's|templates/track/finish|../outside/finish|' data/levels/level_01.json",
         "asset path '../outside/finish.json' leads outside the asset folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string assets = assetCopy("assets");
        ASSERT_EQ(std::system(("cd '" + assets + "' && " + c.spoil).c_str()), 0);
        auto r = runWithAssets(assets, {"--headless", "--fixed-step", "--frames", "200", "--scene", "GameScene",
                                        "--data-dir", assets + "/../data"});
        expectOneLineNaming(r, c.named);
        if (std::string(c.what) != "an asset path outside the asset folder") expectOneLineNaming(r, assets + "/");
    }
}

// Damaged fonts (a header overwritten, a file cut in half): status 1 and a short
// message naming the file.
TEST(StorageFaults, DamagedFontsExitNamingTheFile) {
    const std::string fonts = makeTempDir("fonts");
    const std::string system = "/usr/share/fonts/truetype/dejavu/";
    for (const char* name : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) fs::copy_file(system + name, fonts + "/" + name);
    struct Case {
        const char* file;
        std::string spoil;
    } cases[] = {
        {"DejaVuSans-Bold.ttf", "head -c 64 /dev/zero | dd of=DejaVuSans-Bold.ttf conv=notrunc 2>/dev/null"},
        {"DejaVuSans-Bold.ttf", "truncate -s $(( $(stat -c %s DejaVuSans-Bold.ttf) / 2 )) DejaVuSans-Bold.ttf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string dir = makeTempDir("font-case");
        for (const char* name : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) fs::copy_file(fonts + "/" + name, dir + "/" + name);
        ASSERT_EQ(std::system(("cd '" + dir + "' && " + c.spoil).c_str()), 0);
        setenv("JR_FONT_DIR", dir.c_str(), 1);
        auto r = runGame({"--headless", "--fixed-step", "--frames", "30", "--data-dir", dir + "/data"});
        unsetenv("JR_FONT_DIR");
        expectOneLineNaming(r, dir + "/" + c.file);
        EXPECT_LT(r.stderrText.size(), 300u) << r.stderrText;
    }
}

TEST(StorageFaults, SoundOutputThatCannotBeWrittenExitsNamingIt) {
    const std::string dir = makeTempDir("audio-out");
    auto r = runGame({"--headless", "--no-render", "--fixed-step", "--frames", "60", "--data-dir", dir + "/data",
                      "--audio-out", "/dev/full"});
    expectOneLineNaming(r, "'/dev/full'");
}
