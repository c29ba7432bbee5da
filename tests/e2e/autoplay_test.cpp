// Whole races played by the bot through the real executable.
#include "run_game.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace e2e;
using nlohmann::json;

namespace {

json play(const std::string& dir, std::vector<std::string> extra) {
    std::vector<std::string> args{"--headless", "--autoplay", "--fixed-step", "--data-dir", dir + "/data",
                                  "--summary", dir + "/s.json"};
    args.insert(args.end(), extra.begin(), extra.end());
    auto r = runGame(args);
    EXPECT_EQ(r.status, 0) << r.stderrText.substr(0, 2000);
    return json::parse(readFile(dir + "/s.json"));
}

} // namespace

TEST(Autoplay, FirstLevelPlaysToTheFinishWithoutMistakes) {
    std::string dir = makeTempDir("level1");
    json s = play(dir, {"--levels", "1", "--bot-miss-rate", "0", "--screenshot", dir + "/end.png"});
    ASSERT_EQ(s["levels"].size(), 1u);
    const json& l = s["levels"][0];
    EXPECT_EQ(l["level"], 1);
    EXPECT_EQ(l["outcome"], "win");
    EXPECT_EQ(l["crashes"], 0);
    EXPECT_GT(l["passes"].get<int>(), 0);
    EXPECT_GT(l["seconds"].get<double>(), 1.0);
    // A next gate on the whole road but the run-in to the finish.
    EXPECT_GT(l["gate_visible_fraction"].get<double>(), 0.85);
    EXPECT_LT(l["gate_visible_fraction"].get<double>(), 1.0);
    EXPECT_GT(l["enemy_passes"].get<int>() + l["enemy_crashes"].get<int>(), 0);
    EXPECT_EQ(s["saved_level"], 2);
    EXPECT_EQ(s["active_scene"], "GameScene");
    EXPECT_EQ(readFile(dir + "/end.png").substr(1, 3), "PNG");
}

TEST(Autoplay, AlwaysMissingFirstCrashesOncePerGateAndStillFinishes) {
    std::string dir = makeTempDir("miss");
    json s = play(dir, {"--levels", "1", "--bot-miss-rate", "1", "--no-render"});
    ASSERT_EQ(s["levels"].size(), 1u);
    const json& l = s["levels"][0];
    EXPECT_GT(l["passes"].get<int>(), 0);
    // Thrown back once at every gate, then through it on the second meeting.
    EXPECT_EQ(l["crashes"], l["passes"]);
}

// The computer jelly aims at the gates it sees: a player who misses every gate
// first loses to it, and it crashes at few of its gates.
TEST(Autoplay, ThePlayerWhoAlwaysMissesLosesToTheComputerJelly) {
    std::string dir = makeTempDir("contest");
    json s = play(dir, {"--levels", "2", "--bot-miss-rate", "1", "--seed", "3", "--no-render"});
    ASSERT_EQ(s["levels"].size(), 2u);
    int losses = 0, enemyPasses = 0, enemyCrashes = 0;
    for (const json& l : s["levels"]) {
        losses += l["outcome"] == "lose";
        enemyPasses += l["enemy_passes"].get<int>();
        enemyCrashes += l["enemy_crashes"].get<int>();
    }
    EXPECT_GE(losses, 1);
    EXPECT_GT(enemyPasses, 2 * enemyCrashes);
}

TEST(Autoplay, ProgressSurvivesRelaunchAndLeadsOnFromTheMenuOrAStartedRace) {
    std::string dir = makeTempDir("progress");
    json s = play(dir, {"--levels", "3", "--bot-miss-rate", "0", "--no-render"});
    ASSERT_EQ(s["levels"].size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s["levels"][i]["level"], i + 1);
        EXPECT_EQ(s["levels"][i]["outcome"], "win");
    }
    EXPECT_EQ(s["saved_level"], 4);
    const std::string progress = readFile(dir + "/data/savedata/DataSO_0.sdata");
    EXPECT_NE(progress.find("\"level\":4"), std::string::npos);
    // Coins for three wins, kept in the save.
    const size_t money = progress.find("\"money\":");
    ASSERT_NE(money, std::string::npos);
    EXPECT_GE(std::stoi(progress.substr(money + 8)), 150);
    std::string analytics = readFile(dir + "/data/analytics.jsonl");
    EXPECT_NE(analytics.find("\"status\":\"complete\",\"progression\":\"Level_3\""), std::string::npos);

    // A returning player stays on the menu...
    auto r = runGame({"--headless", "--fixed-step", "--frames", "30", "--no-render", "--data-dir", dir + "/data",
                      "--summary", dir + "/menu.json"});
    ASSERT_EQ(r.status, 0) << r.stderrText.substr(0, 2000);
    EXPECT_EQ(json::parse(readFile(dir + "/menu.json"))["active_scene"], "MainMenuScene");
    // ...whose play button leads into the saved level.
    json next = play(dir, {"--levels", "1", "--bot-miss-rate", "0", "--no-render"});
    ASSERT_EQ(next["levels"].size(), 1u);
    EXPECT_EQ(next["levels"][0]["level"], 4);

    // The race started directly reads the same progress.
    auto direct = runGame({"--headless", "--autoplay", "--fixed-step", "--no-render", "--levels", "1", "--scene",
                           "GameScene", "--data-dir", dir + "/data", "--summary", dir + "/direct.json"});
    ASSERT_EQ(direct.status, 0) << direct.stderrText.substr(0, 2000);
    EXPECT_EQ(direct.stderrText.find("Database"), std::string::npos) << direct.stderrText.substr(0, 2000);
    json d = json::parse(readFile(dir + "/direct.json"));
    ASSERT_EQ(d["levels"].size(), 1u);
    EXPECT_EQ(d["levels"][0]["level"], 5);
    EXPECT_EQ(d["saved_level"], 6);
}

TEST(Autoplay, SameSeedSameRace) {
    auto once = [](const std::string& tag) {
        std::string dir = makeTempDir(tag);
        return play(dir, {"--levels", "2", "--bot-miss-rate", "0.5", "--seed", "42", "--no-render"})["levels"];
    };
    EXPECT_EQ(once("seed-a"), once("seed-b"));
}

// A player who presses at the slider's indicator and lets go on the marker of the
// shape a gate takes passes it: the release settles on that shape.
TEST(Autoplay, LettingGoOnAMarkerPassesItsGate) {
    std::string dir = makeTempDir("markers");
    json s = play(dir, {"--levels", "5", "--bot-miss-rate", "0", "--bot-aim", "markers", "--no-render"});
    ASSERT_EQ(s["levels"].size(), 5u);
    for (int i = 0; i < 5; ++i) {
        const json& l = s["levels"][i];
        EXPECT_EQ(l["level"], i + 1);
        EXPECT_EQ(l["outcome"], "win") << i + 1;
        EXPECT_EQ(l["crashes"], 0) << i + 1;
        EXPECT_GT(l["passes"].get<int>(), 0) << i + 1;
    }
}

// A player who never drags crashes at the first gate for ever; the rival then
// drives to the finish once the race time is up, and the level ends lost.
TEST(Autoplay, AnIdleRaceEndsAfterTheRaceTime) {
    std::string dir = makeTempDir("idle");
    json s = play(dir, {"--levels", "1", "--bot-aim", "idle", "--no-render", "--seconds", "200"});
    ASSERT_EQ(s["levels"].size(), 1u);
    const json& l = s["levels"][0];
    EXPECT_EQ(l["outcome"], "lose");
    EXPECT_EQ(l["passes"], 0);
    EXPECT_GT(l["crashes"].get<int>(), 0);
    EXPECT_GT(l["seconds"].get<double>(), 60.0);
    EXPECT_LT(l["seconds"].get<double>(), 120.0);
}
