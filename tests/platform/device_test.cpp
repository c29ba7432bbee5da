/*
 * Checks the device layer: reading locales, judging network reachability, recording vibration
 * calls and writing client events as JSON lines. Locale parsing and the reachability rule are run
 * from tables of input and expected result. The device profile, the vibrator's request list and
 * the two clients are shared by the whole process, so the fixtures reset them around their cases.
 * The vibration checks also depend on the profile, because its API level decides which calls are
 * allowed.
 */
#include "platform/device/analytics_client.h"
#include "platform/device/android_bridge.h"
#include "platform/device/device.h"
#include "platform/device/social_client.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <unistd.h>

namespace rt {
namespace {

using android::VibrationEffect;
using android::VibrationRequest;
using android::Vibrator;

TEST(DeviceLocale, ParsesSettings) {
    struct Case {
        const char* text;
        std::optional<DeviceLocale> expected;
    };
    // The text is language, then an optional script, then an optional region, split by "_" or "-";
    // anything from "." or "@" on is dropped. Letter case is normalised, so "zh-hant-hk" gives zh,
    // Hant, HK. Hebrew comes out under its old code "iw", as Java's Locale long did. One malformed
    // part rejects the whole text: "de_DEU" does not fall back to plain "de".
    const Case cases[] = {
        {"de_DE.UTF-8", DeviceLocale{"de", "DE"}},
        {"pt_BR", DeviceLocale{"pt", "BR"}},
        {"fr-ca", DeviceLocale{"fr", "CA"}},
        {"en_US@euro", DeviceLocale{"en", "US"}},
        {"sr_RS.UTF-8@latin", DeviceLocale{"sr", "RS"}},
        {"ar", DeviceLocale{"ar", ""}},
        {"zh_Hans_CN", DeviceLocale{"zh", "CN", "Hans"}},
        {"zh-Hant", DeviceLocale{"zh", "", "Hant"}},
        {"zh-hant-hk", DeviceLocale{"zh", "HK", "Hant"}},
        {"es_419", DeviceLocale{"es", "419"}},
        {"he_IL.UTF-8", DeviceLocale{"iw", "IL"}},
        {"fil_PH", DeviceLocale{"fil", "PH"}},
        {"C", std::nullopt},
        {"C.UTF-8", std::nullopt},
        {"POSIX", std::nullopt},
        {"", std::nullopt},
        {"x", std::nullopt},
        {"de_DEU", std::nullopt},
        {"1a_BB", std::nullopt},
        {"zh-H4nt", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parseLocale(c.text), c.expected) << "'" << c.text << "'";
    EXPECT_EQ((DeviceLocale{"pt", "BR"}).code(), "pt-BR");
    // With no region the hyphen is left out too.
    EXPECT_EQ((DeviceLocale{"ar", ""}).code(), "ar");
}

TEST(DeviceLocale, EnvironmentPrecedence) {
    using Env = std::map<std::string, std::string>;
    struct Case {
        Env env;
        std::string code;
    };
    // LANGUAGE wins over LC_ALL, then LC_MESSAGES, then LANG, and of a list such as "pt_BR:en" the
    // first entry counts. A value of "C" names no language, so the search goes on: LC_ALL=C with
    // LANG=ja_JP gives ja-JP. When nothing fits, the result is en-US.
    const Case cases[] = {
        {{{"LANG", "de_DE.UTF-8"}}, "de-DE"},
        {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR"}}, "fr-FR"},
        {{{"LANG", "de_DE"}, {"LC_MESSAGES", "fr_FR"}, {"LC_ALL", "it_IT"}}, "it-IT"},
        {{{"LANG", "de_DE"}, {"LC_ALL", "it_IT"}, {"LANGUAGE", "pt_BR:en"}}, "pt-BR"},
        {{{"LANG", "ja_JP"}, {"LC_ALL", "C"}, {"LANGUAGE", ""}}, "ja-JP"},
        {{{"LANG", "C.UTF-8"}}, "en-US"},
        {{}, "en-US"},
    };
    for (const auto& c : cases) {
        // Takes the place of getenv, with null for an unset variable. The returned pointer is into
        // the row's own map, which outlives the call.
        auto get = [&](const char* name) -> const char* {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(localeFromEnvironment(get).code(), c.code);
    }
}

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Device::resetProfile();
        Vibrator::get().clearRequests();
        // Requests are recorded whether or not rumble is on, so cases can run without moving real
        // hardware.
        Vibrator::get().setRumbleEnabled(false);
    }
    // The profile would otherwise stay set for later tests in the same process, which would then
    // see a made-up locale or API level.
    void TearDown() override { Device::resetProfile(); }
};

TEST_F(DeviceTest, ProfileOverridesLocaleAndNetwork) {
    DeviceProfile p;
    p.locale = DeviceLocale{"tr", "TR"};
    p.networkReachability = NetworkReachability::NotReachable;
    Device::setProfile(p);
    EXPECT_EQ(Device::locale().code(), "tr-TR");
    // The Android-style Locale reads the same profile, so both views have to change together.
    EXPECT_EQ(android::Locale::getDefault().getLanguage(), "tr");
    EXPECT_EQ(android::Locale::getDefault().getCountry(), "TR");
    EXPECT_FALSE(Device::isNetworkReachable());
    // The profile above did not set a level, so 30 is what an untouched one reports.
    EXPECT_EQ(android::Build::sdkInt(), 30);
    // Nothing else in the accepted profile changes, so the level of 0 must be what is refused.
    p.apiLevel = 0;
    EXPECT_THROW(Device::setProfile(p), std::invalid_argument);
}

TEST(NetworkReachabilityTest, FromInterfaces) {
    using I = NetworkInterface;
    struct Case {
        std::vector<I> interfaces;
        NetworkReachability expected;
    };
    const auto lan = NetworkReachability::ReachableViaLocalAreaNetwork;
    const auto none = NetworkReachability::NotReachable;
    // A loopback does not count as a network: "lo" with every flag set gives NotReachable, while
    // eth0 beside it, differing only in the loopback flag, makes the LAN reachable.
    const Case cases[] = {
        {{}, none},
        {{I{"lo", true, true, true, true}}, none},
        {{I{"lo", true, true, true, true}, I{"eth0", true, true, false, true}}, lan},
        {{I{"eth0", false, false, false, true}}, none},
        {{I{"wlan0", true, false, false, false}}, none},
    };
    for (const auto& c : cases) EXPECT_EQ(reachabilityOf(c.interfaces), c.expected);
    // The real query agrees with the machine's own interface list, which has a loopback.
    auto real = listNetworkInterfaces();
    EXPECT_TRUE(std::any_of(real.begin(), real.end(), [](const I& i) { return i.loopback; }));
    // Comparing with the rule applied to the live list, and not with a fixed value, lets the test
    // pass online and offline alike.
    EXPECT_EQ(queryNetworkReachability(), reachabilityOf(real));
}

TEST_F(DeviceTest, VibratorRecordsRequests) {
    auto& v = Vibrator::get();
    v.setRumbleEnabled(true);  // no haptic device here: still records
    EXPECT_TRUE(v.hasVibrator());
    EXPECT_TRUE(v.hasAmplitudeControl());
    v.vibrate(VibrationEffect::createPredefined(VibrationEffect::EFFECT_DOUBLE_CLICK));
    const int64_t timings[] = {25, 75, 25};
    const int amplitudes[] = {50, 0, 250};
    v.vibrate(VibrationEffect::createWaveform(timings, amplitudes, -1));
    v.vibrate(VibrationEffect::createOneShot(20, 150));
    // A bare pattern starts with a pause and then alternates: wait 75, buzz 25, wait 0, buzz 25.
    // The -1 means it is not repeated.
    const int64_t pattern[] = {75, 25, 0, 25};
    v.vibrate(pattern, -1);
    v.vibrate(20);
    v.cancel();

    const auto& r = v.requests();
    // Five vibrate calls and the cancel make six: a cancel is appended as a request of its own and
    // does not remove earlier ones. The size is asserted because the lines below index up to r[5].
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(r[0].kind, VibrationRequest::Kind::Effect);
    EXPECT_EQ(r[0].effect.kind(), VibrationEffect::Kind::Predefined);
    EXPECT_EQ(r[0].effect.effectId(), 1);
    EXPECT_EQ(r[1].effect.timings(), (std::vector<int64_t>{25, 75, 25}));
    EXPECT_EQ(r[1].effect.amplitudes(), (std::vector<int>{50, 0, 250}));
    // Only steps with an amplitude above 0 count: 25 + 25 = 50, with the 75 in the middle silent.
    EXPECT_EQ(r[1].effect.onMilliseconds(), 50);
    EXPECT_EQ(r[2].effect.kind(), VibrationEffect::Kind::OneShot);
    EXPECT_EQ(r[2].effect.amplitudes(), std::vector<int>{150});
    EXPECT_EQ(r[3].kind, VibrationRequest::Kind::Pattern);
    EXPECT_EQ(r[3].pattern, (std::vector<int64_t>{75, 25, 0, 25}));
    EXPECT_EQ(r[3].repeat, -1);
    EXPECT_EQ(r[4].kind, VibrationRequest::Kind::Milliseconds);
    EXPECT_EQ(r[4].milliseconds, 20);
    EXPECT_EQ(r[5].kind, VibrationRequest::Kind::Cancel);
    EXPECT_FALSE(v.rumbling());
}

TEST_F(DeviceTest, VibrationCallsCheckApiLevelAndArguments) {
    struct Case {
        int api;
        std::function<void()> call;
        const char* message;
    };
    const int64_t t3[] = {1, 2, 3};
    const int a2[] = {1, 2};
    const int a3bad[] = {0, 300, 0};
    // Messages are matched as parts of the error text, so a row may give just the telling piece.
    // The first three rows sit one level below what the call needs, 28 against 29 and 25 against
    // 26. The others run at level 30, so only their arguments can be at fault; with 3 timings, for
    // instance, the repeat index may go from -1 to 2.
    const Case cases[] = {
        {28, [] { VibrationEffect::createPredefined(0); }, "VibrationEffect.createPredefined needs API level 29; the device has 28"},
        {25, [] { VibrationEffect::createOneShot(20, 50); }, "VibrationEffect.createOneShot needs API level 26; the device has 25"},
        {25, [&] { VibrationEffect::createWaveform(t3, -1); }, "needs API level 26"},
        {30, [] { VibrationEffect::createPredefined(3); }, "unknown effect id 3"},
        {30, [] { VibrationEffect::createOneShot(0, 50); }, "timing must be positive"},
        {30, [] { VibrationEffect::createOneShot(20, 0); }, "amplitude 0 is outside 1..255"},
        {30, [&] { VibrationEffect::createWaveform(t3, a2, -1); }, "3 timings but 2 amplitudes"},
        {30, [&] { VibrationEffect::createWaveform(t3, a3bad, -1); }, "amplitude 300"},
        {30, [&] { VibrationEffect::createWaveform(t3, 3); }, "repeat index 3 is outside -1..2"},
        {30, [&] { Vibrator::get().vibrate(std::span<const int64_t>{}, -1); }, "no timings"},
    };
    for (const auto& c : cases) {
        DeviceProfile p;
        p.apiLevel = c.api;
        // The level has to be set before the call, since creating an effect checks it at that
        // moment.
        Device::setProfile(p);
        // Caught by hand and not with EXPECT_THROW, because the wording is checked as well. A row
        // that throws nothing is reported and the loop goes on.
        try {
            c.call();
            ADD_FAILURE() << c.message << ": no error";
        } catch (const android::BridgeError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // Legacy calls work on any level and are recorded; nothing failed was recorded.
    EXPECT_TRUE(Vibrator::get().requests().empty());
    Vibrator::get().vibrate(20);
    // The count of 1 also shows that the recorder works, so the empty list above was not empty for
    // want of recording.
    EXPECT_EQ(Vibrator::get().requests().size(), 1u);
}

class ClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        // Process id and a random number keep test runs on one machine apart. The folder is only
        // named here, not created; the clients do that when they write.
        dir_ = std::filesystem::temp_directory_path() / ("jr-device-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
        AnalyticsClient::instance().reset();
        SocialClient::instance().reset();
        AnalyticsClient::instance().setFolder(dir_.string());
        SocialClient::instance().setFolder(dir_.string());
    }
    void TearDown() override {
        AnalyticsClient::instance().reset();
        SocialClient::instance().reset();
        std::filesystem::remove_all(dir_);
    }
    // Parses every line by itself, so a line that is not complete JSON throws and fails the test.
    // A file that was never written gives an empty list.
    std::vector<nlohmann::json> lines(const char* file) {
        std::vector<nlohmann::json> out;
        std::ifstream in(dir_ / file);
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
        return out;
    }
    std::filesystem::path dir_;
};

TEST_F(ClientTest, AnalyticsEventsAreJsonLines) {
    auto& a = AnalyticsClient::instance();
    EXPECT_THROW(a.addProgressionEvent(ProgressionStatus::Start, "Level_1"), std::logic_error);
    a.initialize();
    // A second initialize is harmless and writes nothing: the five lines expected below are one
    // initialize and four events.
    a.initialize();
    a.addProgressionEvent(ProgressionStatus::Complete, "Level_12");
    a.addProgressionEvent(ProgressionStatus::Fail, "Level_3");
    a.addDesignEvent("Shop:Buy:Item_7");
    a.addDesignEvent("Ads:Watched", 2.5);
    EXPECT_THROW(a.addDesignEvent(""), std::invalid_argument);
    EXPECT_EQ(a.filePath(), (dir_ / "analytics.jsonl").string());

    auto l = lines("analytics.jsonl");
    ASSERT_EQ(l.size(), 5u);
    for (size_t i = 0; i < l.size(); ++i) {
        // Numbering starts at 1 on the initialize line, so the event refused before it used up no
        // number.
        EXPECT_EQ(l[i]["seq"], i + 1);
        EXPECT_TRUE(l[i]["time"].get<std::string>().ends_with("Z"));
    }
    EXPECT_EQ(l[0]["type"], "initialize");
    EXPECT_EQ(l[1]["type"], "progression");
    EXPECT_EQ(l[1]["status"], "complete");
    EXPECT_EQ(l[1]["progression"], "Level_12");
    EXPECT_EQ(l[2]["status"], "fail");
    EXPECT_EQ(l[3]["type"], "design");
    EXPECT_EQ(l[3]["event"], "Shop:Buy:Item_7");
    // An event without a value leaves the key out altogether and does not write null or 0.
    EXPECT_FALSE(l[3].contains("value"));
    EXPECT_EQ(l[4]["value"], 2.5);
}

TEST_F(ClientTest, SocialClientInitialisesActivatesAndCoversTheGame) {
    auto& s = SocialClient::instance();
    // Activation is refused until init has run. The refused call leaves no trace: the count below
    // is 1 and the file holds one activate_app line.
    EXPECT_THROW(s.activateApp(), std::logic_error);
    std::vector<std::string> calls;
    // The callback asks isInitialized() itself, which proves that the state is set before the
    // callback runs.
    s.init([&] { calls.push_back(s.isInitialized() ? "ready" : "not ready"); },
           [&](bool shown) { calls.push_back(shown ? "shown" : "hidden"); });
    s.activateApp();
    s.setGameShown(false);
    s.setGameShown(true);
    // The whole list is compared, so an extra, missing or reordered callback fails too.
    EXPECT_EQ(calls, (std::vector<std::string>{"ready", "hidden", "shown"}));
    EXPECT_EQ(s.activations(), 1);
    std::vector<std::string> types;
    for (auto& line : lines("social.jsonl")) types.push_back(line["type"]);
    EXPECT_EQ(types, (std::vector<std::string>{"init", "activate_app", "game_hidden", "game_shown"}));
}

} // namespace
} // namespace rt
