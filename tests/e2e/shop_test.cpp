// A skin bought on the menu's skins screen, through the real executable and its
// files: the coins are paid, the purchase is reported to analytics, and the next
// launch's race wears the skin.
#include "run_game.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <filesystem>
#include <sstream>

using namespace e2e;
using nlohmann::json;

namespace {

json savedRecord(const std::string& file) {
    auto r = runProgram(std::string(JR_BINARY_DIR) + "/apps/jelly-save/jelly-save", {"show", file});
    EXPECT_EQ(r.status, 0) << r.stderrText;
    return json::parse(r.stdoutText);
}

json skinColor(int id) {
    const json table = json::parse(readFile(std::string(JR_SOURCE_DIR) + "/assets/data/skins/jelly_skins.json"));
    for (const json& skin : table["_skins"])
        if (skin["_id"] == id) return skin["_color"];
    return nullptr;
}

void expectRgb(const json& got, const json& want) {
    ASSERT_TRUE(got.is_array()) << got.dump();
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i].get<double>(), want[i].get<double>(), 1e-4) << got.dump();
}

} // namespace

TEST(Shop, ASkinBoughtOnTheMenuIsWornInTheNextLaunchsRace) {
    const std::string dir = makeTempDir("shop");
    const std::string saves = dir + "/data/savedata/";
    std::filesystem::create_directories(saves);
    auto w = runProgram(std::string(JR_BINARY_DIR) + "/apps/jelly-save/jelly-save",
                        {"write-data", saves + "DataSO_0.sdata", R"({"level":3,"money":500,"version":100000,"sound":true})"});
    ASSERT_EQ(w.status, 0) << w.stderrText;

    // Skin 1 costs 150.
    auto buy = runGame({"--no-render", "--autoplay", "--fixed-step", "--levels", "1", "--bot-buy-skin", "1",
                        "--data-dir", dir + "/data", "--summary", dir + "/buy.json"});
    ASSERT_EQ(buy.status, 0) << buy.stderrText.substr(0, 2000);
    json summary = json::parse(readFile(dir + "/buy.json"));
    EXPECT_EQ(summary["skins"]["worn"], 1);
    EXPECT_EQ(summary["skins"]["owned"], json::array({1}));
    expectRgb(summary["skins"]["jelly_color"], skinColor(1));
    // Paid once; the level then added its reward (10 to 75 coins).
    const int money = savedRecord(saves + "DataSO_0.sdata")["money"];
    EXPECT_GE(money, 500 - 150 + 10);
    EXPECT_LE(money, 500 - 150 + 75);
    std::istringstream analytics(readFile(dir + "/data/analytics.jsonl"));
    int purchases = 0;
    for (std::string line; std::getline(analytics, line);) {
        json j = json::parse(line);
        if (j["type"] == "design") {
            EXPECT_EQ(j["event"], "Shop:Buy:Item_1");
            ++purchases;
        }
    }
    EXPECT_EQ(purchases, 1);

    // A new launch: the skin is still owned and the race's jelly wears it.
    auto again = runGame({"--no-render", "--autoplay", "--fixed-step", "--levels", "1", "--data-dir", dir + "/data",
                          "--summary", dir + "/again.json"});
    ASSERT_EQ(again.status, 0) << again.stderrText.substr(0, 2000);
    summary = json::parse(readFile(dir + "/again.json"));
    EXPECT_EQ(summary["skins"]["worn"], 1);
    EXPECT_EQ(summary["skins"]["owned"], json::array({1}));
    expectRgb(summary["skins"]["jelly_color"], skinColor(1));
    EXPECT_EQ(savedRecord(saves + "SkinsSO_3.sdata")["_owned"], json::array({1}));
}
