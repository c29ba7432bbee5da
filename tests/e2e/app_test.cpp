/*
 * Runs the real game executable as a child process and judges it by its exit status, its error
 * text and the files it leaves. Status 0 is a complete run, 1 a failure while starting or running,
 * and 2 a rejected command line. Failures are expected to print a single line, so scripts can show
 * it as it is. Tests that need other assets or no display change this process's environment, which
 * the child inherits, and put it back before checking results.
 */
#include "run_game.h"
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace e2e;

TEST(GameExecutable, HeadlessRunWritesScreenshotAndSummary) {
    std::string dir = makeTempDir("headless");
    auto r = runGame({"--headless", "--frames", "120", "--fixed-step", "--data-dir", dir + "/data", "--screenshot",
                      dir + "/out.png", "--summary", dir + "/s.json"});
    ASSERT_EQ(r.status, 0) << r.stderrText;
    std::string png = readFile(dir + "/out.png");
    ASSERT_GT(png.size(), 8u);
    // A PNG file begins with a non-text byte followed by the letters "PNG", hence the offset of 1.
    EXPECT_EQ(png.substr(1, 3), "PNG");
    auto summary = nlohmann::json::parse(readFile(dir + "/s.json"));
    EXPECT_EQ(summary["frames"], 120);
    EXPECT_TRUE(summary.contains("sim_ms_per_frame"));
    EXPECT_TRUE(summary.contains("active_scene"));
}

// A full disk at the last write (the summary on /dev/full): the rest of the
// close-down still runs in order, and the exit names what failed.
TEST(GameExecutable, FailingFinalWriteStillShutsDownAndSaysWhatFailed) {
    std::string dir = makeTempDir("full-disk");
    auto r = runGame({"--headless", "--no-render", "--fixed-step", "--frames", "30", "--data-dir", dir + "/data",
                      "--summary", "/dev/full"});
    EXPECT_EQ(r.status, 1) << r.stderrText;
    // rfind with position 0 can match at the very start alone, so this is a "starts with" test.
    EXPECT_EQ(r.stderrText.rfind("jelly-race: could not write the summary: ", 0), 0u) << r.stderrText;
    EXPECT_NE(r.stderrText.find("'/dev/full'"), std::string::npos) << r.stderrText;
    // The first newline is also the last character, so the text is exactly one line.
    EXPECT_EQ(r.stderrText.find('\n'), r.stderrText.size() - 1) << r.stderrText;
    // The save file has content although the summary failed, which shows that the failed write did
    // not cut the close-down short.
    EXPECT_FALSE(readFile(dir + "/data/savedata/DataSO_0.sdata").empty());
}

TEST(GameExecutable, BadOptionExitsWithOneLine) {
    // Several values would pass a lenient number parser: " +1" has a space and a sign, and "0x1p2"
    // is hexadecimal for 4. Those with a newline would split the error into two lines if echoed
    // raw. The last two cases are valid options that clash: two outputs on one path, and a
    // screenshot without rendering.
    for (auto args : std::vector<std::vector<std::string>>{
             {"--frames", "x"}, {"--nope"}, {"--size", "12"}, {"--scene", "Nowhere"}, {"--frames", " +1"},
             {"--seconds", "0x1p2"}, {"--seconds", "0"}, {"--lang", "zz"}, {"--lang", "en-US@x"}, {"--frames", "1\n2"},
             {"--scene", "Game\nScene"}, {"--summary", "same.out", "--audio-out", "same.out"},
             {"--screenshot", "a.png", "--no-render"}}) {
        auto r = runGame(args);
        EXPECT_EQ(r.status, 2) << args[0];
        // Needed before the next check: for an empty text, find returns npos and size() - 1 wraps
        // around to the same value, so that comparison would pass.
        ASSERT_FALSE(r.stderrText.empty());
        EXPECT_EQ(r.stderrText.find('\n'), r.stderrText.size() - 1) << r.stderrText;
        EXPECT_EQ(r.stderrText.rfind("jelly-race: ", 0), 0u) << r.stderrText;
    }
}

TEST(GameExecutable, SceneOptionStartsInThatSceneOfTheBuildList) {
    std::string dir = makeTempDir("scene");
    auto r = runGame({"--headless", "--frames", "30", "--fixed-step", "--scene", "FluidDemoScene", "--data-dir",
                      dir + "/data", "--summary", dir + "/s.json"});
    ASSERT_EQ(r.status, 0) << r.stderrText;
    // The summary reports the scene active at the end of the run, so this also shows that the game
    // stayed there for its 30 frames.
    EXPECT_EQ(nlohmann::json::parse(readFile(dir + "/s.json"))["active_scene"], "FluidDemoScene");
}

TEST(GameExecutable, BrokenSceneDocumentExitsWithOneLineNamingIt) {
    std::string assets = makeTempDir("assets");
    // Builds the smallest asset folder that reaches the fault: a build list with one scene, whose
    // document is valid JSON but gives an object a number for a name.
    std::string cmd = "mkdir -p '" + assets + "/scenes' && printf '[\"MainMenuScene\"]' > '" + assets +
                      "/scenes/build.json' && printf '{\"objects\": [{\"name\": 3}]}' > '" + assets +
                      "/scenes/MainMenuScene.json'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    setenv("JR_ASSET_DIR", assets.c_str(), 1);
    auto r = runGame({"--headless", "--no-render", "--fixed-step", "--frames", "10", "--data-dir", assets + "/data"});
    // Cleared before the checks, so a failing one cannot leave later tests with the broken assets.
    unsetenv("JR_ASSET_DIR");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(std::count(r.stderrText.begin(), r.stderrText.end(), '\n'), 1) << r.stderrText;
    EXPECT_NE(r.stderrText.find("MainMenuScene.json"), std::string::npos) << r.stderrText;
    EXPECT_NE(r.stderrText.find("name"), std::string::npos) << r.stderrText;
}

TEST(GameExecutable, MissingAssetExitsWithOneLineNamingIt) {
    // The "assets" folder must not exist yet: cp -r then creates the copy under that name, whereas
    // an existing folder would receive it one level deeper.
    std::string assets = makeTempDir("missing") + "/assets";
    // The copy is complete except that the first level now refers to a template that does not
    // exist, so the error has to come from following that reference.
    std::string cmd = "cp -r '" JR_SOURCE_DIR "/assets' '" + assets + "' && sed -i 's|templates/track/finish|templates/track/missing|' '" +
                      assets + "/data/levels/level_01.json'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    setenv("JR_ASSET_DIR", assets.c_str(), 1);
    auto r = runGame({"--headless", "--no-render", "--fixed-step", "--frames", "100", "--data-dir", assets + "/../data"});
    unsetenv("JR_ASSET_DIR");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(std::count(r.stderrText.begin(), r.stderrText.end(), '\n'), 1) << r.stderrText;
    EXPECT_NE(r.stderrText.find("templates/track/missing.json: no such file"), std::string::npos) << r.stderrText;
}

// Without a display a window would run invisibly for ever: say so and stop.
TEST(GameExecutable, WithoutADisplayExitsWithOneLine) {
    std::vector<std::pair<std::string, std::string>> saved;
    // SDL_VIDEODRIVER is cleared too, because it could select a video driver that needs no
    // display. The values are copied before unsetenv, which may invalidate the pointers from
    // getenv.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        if (const char* v = std::getenv(name)) saved.emplace_back(name, v);
        ::unsetenv(name);
    }
    std::string dir = makeTempDir("nodisplay");
    auto r = runGame({"--frames", "30", "--data-dir", dir + "/data"});
    // Restored before the checks, so the tests that follow see the display settings they started
    // with.
    for (auto& [name, value] : saved) ::setenv(name.c_str(), value.c_str(), 1);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.stderrText, "jelly-race: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set); "
                            "--headless runs the game offscreen\n");
}
