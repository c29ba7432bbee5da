/*
 * Checks how a self-playing run reads its command line. AutoplayOptions holds the bot's own
 * settings, and gameOptions() passes its switches to parseOptions, so one parse fills both the
 * returned options and the bot object. The bot therefore has to outlive the parse, and check()
 * comes after it.
 */
#include "game/autoplay/autoplay_options.h"
#include <gtest/gtest.h>

using namespace rt;

TEST(AutoplayOptions, ParseWithTheRuntimesFullSet) {
    AutoplayOptions bot;
    auto o = parseOptions({"--headless", "--autoplay", "--bot-miss-rate", "1", "--levels", "3", "--frames", "120",
                           "--seconds", "2.5", "--fixed-step", "--data-dir", "D", "--size", "270x480", "--seed", "7",
                           "--screenshot", "a.png", "--summary", "s.json", "--no-render", "--audio-out", "a.wav"},
                          bot.gameOptions());
    bot.check();
    EXPECT_TRUE(o.headless && bot.autoplay && o.fixedStep && o.noRender);
    // 1 is the top of the 0 to 1 range, so this also shows that the bound itself is accepted.
    EXPECT_FLOAT_EQ(bot.botMissRate, 1.0f);
    EXPECT_EQ(*bot.levels, 3);
    EXPECT_EQ(*o.frames, 120);
    EXPECT_FLOAT_EQ(*o.seconds, 2.5f);
    EXPECT_EQ(o.dataDir, "D");
    EXPECT_EQ(o.width, 270);
    EXPECT_EQ(o.height, 480);
    EXPECT_EQ(*o.seed, 7u);
    EXPECT_EQ(o.screenshot, "a.png");
    EXPECT_EQ(o.summary, "s.json");
    EXPECT_EQ(o.audioOut, "a.wav");
}

TEST(AutoplayOptions, DefaultMissRateAndBadValues) {
    AutoplayOptions defaults;
    parseOptions({}, defaults.gameOptions());
    EXPECT_FLOAT_EQ(defaults.botMissRate, 0.1f);

    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--bot-miss-rate", "1.5"}, "--bot-miss-rate: 1.5 is out of range (0 to 1)"},
        {{"--levels", "2"}, "--levels: only with --autoplay"},
        {{"--autoplay", "--bot-aim", "left"}, "--bot-aim: 'left' is not strokes, markers or idle"},
        {{"--bot-aim", "idle"}, "--bot-aim: only with --autoplay"},
    };
    for (auto& c : cases) {
        // Parsing writes into the bot, so each case gets a new one: an autoplay flag left by the
        // third case could make the fourth pass as valid.
        AutoplayOptions bot;
        try {
            parseOptions(c.args, bot.gameOptions());
            bot.check();
            // Reached only when neither call threw; the failure is recorded and the loop goes on
            // to the next case.
            ADD_FAILURE() << "accepted " << c.args[0];
        } catch (const OptionError& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
}
