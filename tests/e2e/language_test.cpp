// The device language reaches the game: from --lang, from the process locale,
// English where no table fits, and a missing table is a content error.
#include "run_game.h"
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace e2e;

namespace {

std::string languageOf(const std::vector<std::string>& extra, const std::string& langEnv, std::string* logOut = nullptr) {
    std::string dir = makeTempDir("lang");
    // These outrank LANG when a locale is looked up, so a value left in the tester's shell would
    // hide the one under test. They are changed in this process for the game to inherit.
    for (const char* v : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) unsetenv(v);
    setenv("LANG", langEnv.c_str(), 1);
    std::vector<std::string> args{"--headless", "--no-render", "--fixed-step", "--frames", "20", "--data-dir",
                                  dir + "/data", "--summary", dir + "/s.json"};
    args.insert(args.end(), extra.begin(), extra.end());
    auto r = runGame(args);
    EXPECT_EQ(r.status, 0) << r.stderrText;
    auto summary = nlohmann::json::parse(readFile(dir + "/s.json"));
    std::string log = readFile(dir + "/data/jelly-race.log");
    EXPECT_NE(log.find("[TextLocalization::Start]"), std::string::npos);
    if (logOut) *logOut = log;
    return summary["language"];
}

TEST(Language, FromTheOptionElseTheLocale) {
    // The option beats the locale: de-DE wins over ru_RU. A table for the exact region is not
    // needed: ja-JP falls to ja and zh-Hant-HK to zh-Hant, while zh_TW and zh_CN name no script
    // and get theirs from the region.
    struct Case {
        std::vector<std::string> args;
        std::string langEnv, language;
    } cases[] = {
        {{"--lang", "de-DE"}, "ru_RU.UTF-8", "de-DE"},
        {{}, "ru_RU.UTF-8", "ru-RU"},
        {{}, "hu_HU", "hu-HU"},
        {{}, "pt_AO.UTF-8", "pt-PT"},  // the last Portuguese table
        {{}, "C", "en"},
        {{"--lang", "ja-JP"}, "C", "ja"},
        {{"--lang", "zh-Hant-HK"}, "C", "zh-Hant"},
        {{}, "zh_TW.UTF-8", "zh-Hant"},
        {{}, "zh_CN.UTF-8", "zh-Hans"},
        {{}, "he_IL.UTF-8", "he"},
        {{}, "ar_EG.UTF-8", "ar"},
        {{}, "hi_IN", "hi"},
        {{}, "th_TH.UTF-8", "th"},
        {{}, "as_IN", "en"},  // no table: English
    };
    for (auto& c : cases) EXPECT_EQ(languageOf(c.args, c.langEnv), c.language) << c.langEnv;
    std::string log;
    languageOf({"--lang", "as-IN"}, "C", &log);
    const std::string note = "No table for 'as-IN': the game reads in English";
    EXPECT_NE(log.find(note), std::string::npos);
    // Equal first and last positions mean a single match; the check above rules out both being
    // npos.
    EXPECT_EQ(log.find(note), log.rfind(note));  // once
    unsetenv("LANG");
}

TEST(Language, MissingTableIsAContentErrorNamingIt) {
    // The assets folder must not exist yet, or cp -r would put its copy inside it.
    std::string assets = makeTempDir("notable") + "/assets";
    std::string cmd = "cp -r '" JR_SOURCE_DIR "/assets' '" + assets + "' && rm '" + assets + "/localization/sv-SE.csv'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // Points the game at the damaged copy for this run only; the unset below gives later tests the
    // shipped assets back.
    setenv("JR_ASSET_DIR", assets.c_str(), 1);
    auto r = runGame({"--headless", "--no-render", "--fixed-step", "--frames", "10", "--data-dir", assets + "/../data"});
    unsetenv("JR_ASSET_DIR");
    // The arguments never ask for sv-SE, yet its missing table ends the game.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(std::count(r.stderrText.begin(), r.stderrText.end(), '\n'), 1) << r.stderrText;
    EXPECT_NE(r.stderrText.find("localization/sv-SE.csv: no such file"), std::string::npos) << r.stderrText;
}

} // namespace
