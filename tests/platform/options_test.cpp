/*
 * Feeds argument lists to the option parser and compares either the parsed values or the full text
 * of the OptionError it throws, then checks the median of recorded frame times. A game's own
 * options go in as a list beside the arguments, and their callbacks write to locals of the test.
 * In the failure loops, ADD_FAILURE directly after the call reports a parse that wrongly succeeds,
 * while the catch block compares the message.
 */
#include "platform/app/frame_times.h"
#include "platform/app/options.h"
#include <gtest/gtest.h>

using namespace rt;

// A second game's option beside the runtime's: read in the same pass, listed in the
// usage, its errors as the runtime's.
TEST(Options, GameRegistersItsOwnOptions) {
    bool fast = false;
    int laps = 0;
    // The callbacks capture the locals by reference, so `fast` and `laps` must outlive each parse
    // that uses this list.
    std::vector<GameOption> game = {
        {"--fast", "", "go fast", [&](const std::string&) { fast = true; }},
        {"--laps", "N", "race N laps", [&](const std::string& v) { laps = int(parseWholeOption("--laps", v, 1, 9)); }},
    };
    auto o = parseOptions({"--laps", "3", "--headless", "--fast"}, game);
    EXPECT_TRUE(o.headless && fast);
    EXPECT_EQ(laps, 3);
    std::string usage = optionsUsage("racer", game);
    EXPECT_EQ(usage.rfind("usage: racer [options]\n  --headless            no window: offscreen rendering\n"
                          "  --fast                go fast\n  --laps N              race N laps\n  --frames N ", 0),
              0u)
        << usage;
    // Each row is parsed twice: without the game's list the option must be unknown, and with it
    // the row's message is expected. An empty message marks a row that is valid with the list, so
    // the second parse is skipped.
    for (auto [args, message] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"--laps", "10"}, "--laps: 10 is out of range (1 to 9)"},
             {{"--laps"}, "--laps: needs a value"},
             {{"--fast"}, ""},
         }) {
        try {
            parseOptions(args, {});
            ADD_FAILURE() << "accepted " << args[0] << " without the game";
        } catch (const OptionError& e) {
            EXPECT_EQ(e.what(), "unknown option '" + args[0] + "' (try --help)");
        }
        if (message.empty()) continue;
        try {
            parseOptions(args, game);
            ADD_FAILURE() << "accepted " << args[0];
        } catch (const OptionError& e) {
            EXPECT_EQ(e.what(), message);
        }
    }
}

TEST(Options, DefaultsFollowThePortraitWindow) {
    auto o = parseOptions({});
    EXPECT_EQ(o.width, 540);
    EXPECT_EQ(o.height, 960);
    EXPECT_FALSE(o.frames);
}

TEST(Options, BadOptionsNameWhatWasWrong) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--bogus"}, "unknown option '--bogus' (try --help)"},
        {{"--frames"}, "--frames: needs a value"},
        {{"--frames", "ten"}, "--frames: 'ten' is not a whole number"},
        {{"--frames", "0"}, "--frames: 0 is out of range (1 to 1000000000)"},
        {{"--size", "540"}, "--size: '540' is not WIDTHxHEIGHT"},
        {{"--audio-out", ""}, "--audio-out: needs a file name"},
    };
    for (auto& c : cases) {
        try {
            parseOptions(c.args);
            ADD_FAILURE() << "accepted " << c.args[0];
        } catch (const OptionError& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

TEST(Options, LanguageCodeOverridesTheLocale) {
    EXPECT_EQ(parseOptions({"--lang", "de-DE"}).lang, "de-DE");
    EXPECT_EQ(parseOptions({"--lang", "pt_BR.UTF-8"}).lang, "pt_BR.UTF-8");
    EXPECT_EQ(parseOptions({}).lang, "");
    for (std::string bad : {"C", "x", "de-DEU1", ""}) {
        try {
            parseOptions({"--lang", bad});
            ADD_FAILURE() << "accepted " << bad;
        } catch (const OptionError& e) {
            EXPECT_EQ(e.what(), "--lang: '" + bad + "' is not a language code such as de-DE");
        }
    }
}

// The summary's per-frame medians: exact for short runs, bounded memory for long ones.
TEST(FrameTimes, MedianIsExactWhileShortAndCloseOverLongRuns) {
    // Sorted, the four values are 1, 2, 4, 5, and an even count averages the middle two: (2 + 4) /
    // 2 = 3. Adding 9 makes the count odd and the middle value 4. With nothing recorded the median
    // is 0.
    rt::FrameTimes few(16);
    for (double v : {5.0, 1.0, 4.0, 2.0}) few.add(v);
    EXPECT_DOUBLE_EQ(few.median(), 3.0);
    few.add(9.0);
    EXPECT_DOUBLE_EQ(few.median(), 4.0);
    EXPECT_DOUBLE_EQ(rt::FrameTimes().median(), 0.0);

    // Two hours at 60 frames a second, slow for the first three quarters: the sample
    // stays bounded and covers the whole run (a window of the last frames would say 2).
    rt::FrameTimes hours(4096);
    // That is 432000 frames: the first 324000 take 10 and the last 108000 take 2, so the true
    // median is 10.
    const int frames = 2 * 3600 * 60;
    for (int i = 0; i < frames; ++i) hours.add(i < frames * 3 / 4 ? 10.0 : 2.0);
    EXPECT_EQ(hours.count(), uint64_t(frames));
    EXPECT_EQ(hours.kept(), 4096u);
    EXPECT_DOUBLE_EQ(hours.median(), 10.0);
}
