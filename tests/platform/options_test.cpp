#include "platform/app/frame_times.h"
#include "platform/app/options.h"
#include <gtest/gtest.h>

using namespace rt;

TEST(Options, ParsesTheFullSet) {
    auto o = parseOptions({"--headless", "--autoplay", "--bot-miss-rate", "1", "--levels", "3", "--frames", "120",
                           "--seconds", "2.5", "--fixed-step", "--data-dir", "D", "--size", "270x480", "--seed", "7",
                           "--screenshot", "a.png", "--summary", "s.json", "--audio-out", "a.wav"});
    EXPECT_TRUE(o.headless && o.autoplay && o.fixedStep && !o.noRender);
    EXPECT_TRUE(parseOptions({"--no-render"}).noRender);
    EXPECT_FLOAT_EQ(o.botMissRate, 1.0f);
    EXPECT_EQ(*o.levels, 3);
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

TEST(Options, DefaultsFollowThePortraitWindow) {
    auto o = parseOptions({});
    EXPECT_EQ(o.width, 540);
    EXPECT_EQ(o.height, 960);
    EXPECT_FLOAT_EQ(o.botMissRate, 0.1f);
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
        {{"--bot-miss-rate", "1.5"}, "--bot-miss-rate: 1.5 is out of range (0 to 1)"},
        {{"--size", "540"}, "--size: '540' is not WIDTHxHEIGHT"},
        {{"--levels", "2"}, "--levels: only with --autoplay"},
        {{"--audio-out", ""}, "--audio-out: needs a file name"},
        {{"--frames", " 10"}, "--frames: ' 10' is not a whole number"},
        {{"--frames", "+10"}, "--frames: '+10' is not a whole number"},
        {{"--frames", "0x10"}, "--frames: '0x10' is not a whole number"},
        {{"--seconds", "0x1p3"}, "--seconds: '0x1p3' is not a number"},
        {{"--seconds", " 2"}, "--seconds: ' 2' is not a number"},
        {{"--seconds", "+2"}, "--seconds: '+2' is not a number"},
        {{"--seconds", "inf"}, "--seconds: 'inf' is not a number"},
        {{"--seconds", "0"}, "--seconds: must be more than 0"},
        {{"--bot-miss-rate", ".5e"}, "--bot-miss-rate: '.5e' is not a number"},
        {{"--frames", "1\n2"}, "--frames: '1\\n2' is not a whole number"},
        {{"--bogus\nline"}, "unknown option '--bogus\\nline' (try --help)"},
        {{"--summary", "out.wav", "--audio-out", "./out.wav"}, "--summary and --audio-out name the same file 'out.wav'"},
        {{"--screenshot", "a.png", "--no-render"}, "--screenshot: nothing is drawn with --no-render"},
    };
    for (auto& c : cases) {
        try {
            parseOptions(c.args);
            ADD_FAILURE() << "accepted " << c.args[0] << " " << (c.args.size() > 1 ? c.args[1] : "");
        } catch (const OptionError& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

TEST(Options, LanguageCodeOverridesTheLocale) {
    EXPECT_EQ(parseOptions({"--lang", "de-DE"}).lang, "de-DE");
    EXPECT_EQ(parseOptions({"--lang", "pt_BR.UTF-8"}).lang, "pt_BR.UTF-8");
    EXPECT_EQ(parseOptions({}).lang, "");
    for (std::string good : {"de", "pt-BR", "zh-Hant", "zh_TW", "zh-Hant-TW", "sr_Latn_RS", "es-419", "fil", "iw"})
        EXPECT_EQ(parseOptions({"--lang", good}).lang, good);
    EXPECT_FLOAT_EQ(*parseOptions({"--seconds", "1.5e1"}).seconds, 15.0f);
    EXPECT_EQ(*parseOptions({"--frames", "007"}).frames, 7);
    for (std::string bad : {"C", "x", "de-DEU1", "", "xx-YY-ZZ", "zz", "de-", "en-US@x", "en--US", "-en", "de-DE-x"}) {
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
    rt::FrameTimes few(16);
    for (double v : {5.0, 1.0, 4.0, 2.0}) few.add(v);
    EXPECT_DOUBLE_EQ(few.median(), 3.0);
    few.add(9.0);
    EXPECT_DOUBLE_EQ(few.median(), 4.0);
    EXPECT_DOUBLE_EQ(rt::FrameTimes().median(), 0.0);

    // Two hours at 60 frames a second, slow for the first three quarters: the sample
    // stays bounded and covers the whole run (a window of the last frames would say 2).
    rt::FrameTimes hours(4096);
    const int frames = 2 * 3600 * 60;
    for (int i = 0; i < frames; ++i) hours.add(i < frames * 3 / 4 ? 10.0 : 2.0);
    EXPECT_EQ(hours.count(), uint64_t(frames));
    EXPECT_EQ(hours.kept(), 4096u);
    EXPECT_DOUBLE_EQ(hours.median(), 10.0);
}
