/*
 * Checks small helpers that turn values into text or colours, pick random numbers, time named
 * sections and change scene objects. The first tests call static functions and need at most a
 * device profile, which sets the number marks and is reset afterwards. The later ones run under a
 * runtime, with a fixed seed where random values are drawn. Most work from tables or exact
 * strings, so a change of format, rounding or bounds shows up here.
 */
#include "framework/core/app_utility.h"
#include "framework/core/gui_skin_so.h"
#include "framework/core/benchmark.h"
#include "framework/core/random_extensions.h"
#include "framework/core/ranged_float.h"
#include "framework/core/tolvar_extensions.h"
#include "framework/core/utils.h"
#include "platform/device/device.h"
#include "platform/log/log.h"
#include "platform/runtime/runtime.h"
#include <gtest/gtest.h>
#include <cmath>
#include <ctime>
#include <regex>
#include <set>

using namespace TolvarLib;
using TolvarLib::Utility::Utils;

namespace {

struct AbbreviationCase {
    float number;
    bool currency;
    const char* text;
};

// Values are scaled by thousands and rounded to one decimal, with a zero decimal dropped: 1999999
// becomes 2.0 and then "2M". B is the largest suffix, so 1.5e12 stays at 1500 of them. The
// thousands mark appears only when a decimal is written, and the currency sign stands before the
// minus.
TEST(AppUtility, AbbreviateNumber) {
    rt::DeviceProfile device;
    device.locale = rt::DeviceLocale{"en", "US"};
    rt::Device::setProfile(device);
    const AbbreviationCase cases[] = {
        {1500, false, "1.5K"},     {2000, false, "2K"},       {1000000, true, "$1M"},   {999, false, "999"},
        {-2500, false, "-2.5K"},   {1000, false, "1K"},       {999.5f, false, "999.5"}, {1234, false, "1.2K"},
        {2.5e9f, false, "2.5B"},   {0, true, "$0"},           {1.5e12f, false, "1500B"}, {1234.5e9f, false, "1,234.5B"},
        {-999, false, "-999"},     {1999999, false, "2M"},
        {INFINITY, false, "\u221E"}, {-INFINITY, true, "$-\u221E"}, {NAN, false, "NaN"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppUtility::AbbreviateNumber(c.number, c.currency), c.text) << c.number;
    rt::Device::resetProfile();
}

struct CultureCase {
    rt::DeviceLocale locale;
    float number;
    const char* text;
};

// The region counts as well as the language: Swiss German keeps the decimal point where Germany
// has a comma, and Mexico differs from Spain in the same way. The suffix letters stay the same.
TEST(AppUtility, AbbreviateNumberWritesTheDeviceCulture) {
    const CultureCase cases[] = {
        {{"de", "DE"}, 1234.5e9f, "1.234,5B"},  {{"de", "DE"}, 1500, "1,5K"},        {{"de", "DE"}, 2000, "2K"},
        {{"fr", "FR"}, 1234.5e9f, "1\u202F234,5B"}, {{"ru", ""}, -2500, "-2,5K"},      {{"de", "CH"}, 1234.5e9f, "1\u2019234.5B"},
        {{"es", "MX"}, 1500, "1.5K"},            {{"es", "ES"}, 999.5f, "999,5"},   {{"ja", "JP"}, 1234.5e9f, "1,234.5B"},
    };
    for (const auto& c : cases) {
        rt::DeviceProfile device;
        device.locale = c.locale;
        rt::Device::setProfile(device);
        EXPECT_EQ(AppUtility::AbbreviateNumber(c.number, false), c.text) << c.locale.code() << " " << c.number;
    }
    rt::Device::resetProfile();
}

TEST(AppUtility, SocialItemCostAndScreenShapes) {
    // One step is 100 / 4 = 25, and one step taken leaves 75. A total of zero cannot be divided
    // by, and the full cost is kept.
    EXPECT_EQ(AppUtility::CalculateSocialItemCostByAd(100, 1, 4), std::make_pair(75.f, 25.f));
    EXPECT_EQ(AppUtility::CalculateSocialItemCostByAd(100, 1, 0).first, 100.f);
    EXPECT_TRUE(AppUtility::isIPad(768, 1024));
    EXPECT_FALSE(AppUtility::isIPad(540, 960));
    EXPECT_TRUE(AppUtility::isIPhoneX(1125, 2436));
    EXPECT_TRUE(AppUtility::isPhone5s(640, 1136));
}

struct HexCase {
    const char* text;
    rt::Color color;
};

// Text that does not fit gives black and no error, so a caller cannot tell it from a real
// "#000000".
TEST(Utils, HexToColor) {
    const HexCase cases[] = {
        {"#FF0500", {1, 5 / 255.f, 0, 1}},
        {"#12345", rt::Color::black()},                        // five digits
        {"#12345678", {18 / 255.f, 52 / 255.f, 86 / 255.f, 1}},  // only the start is checked
        {"123456", rt::Color::black()},
        {"#GG0000", rt::Color::black()},
        {"#abcdef", {0xab / 255.f, 0xcd / 255.f, 0xef / 255.f, 1}},
        {"", rt::Color::black()},
    };
    for (const auto& c : cases) EXPECT_EQ(Utils::hexToColor(c.text), c.color) << c.text;
}

TEST(Utils, ColorToHex) {
    // Channels are cut off, not rounded: 0.02 * 255 = 5.1 gives 05, and 0.5 * 255 = 127.5 gives
    // 7F. Alpha is left out of the text.
    EXPECT_EQ(Utils::colorToHex({1, 0.02f, 0, 0.3f}), "#FF0500");
    EXPECT_EQ(Utils::colorToHex(Utils::hexToColor("#FF0500")), "#FF0500");
    EXPECT_EQ(Utils::colorToHex({0.5f, 0.5f, 0.5f}), "#7F7F7F");
    EXPECT_EQ(Utils::colorToHex(rt::Color::black()), "#000000");
}

TEST(Utils, TimeStampsAndAddresses) {
    long long now = Utils::timestamp();
    EXPECT_LE(std::llabs(now - static_cast<long long>(std::time(nullptr))), 1);
    EXPECT_EQ(Utils::getMinutesFrom(now - 3600), 60);
    // 365 days after the epoch is the first moment of 1971 in UTC, which is still 1970 in time
    // zones to the west, so both years pass.
    std::tm t = Utils::UnixTimeStampToDateTime(86400.0 * 365);
    EXPECT_EQ(t.tm_year + 1900 >= 1970 && t.tm_year + 1900 <= 1971, true);
    int x = 0;
    std::string address = Utility::MemoryAddress::Get(&x);
    EXPECT_TRUE(std::regex_match(address, std::regex("0x[0-9A-F]+"))) << address;
}

class UtilityRuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt::Log::setStderrEnabled(false);
        rt::Runtime::create({.fixedStep = true, .seed = 7});
    }
    void TearDown() override { rt::Runtime::shutdown(); }
};

TEST_F(UtilityRuntimeTest, RandomIntBoundsAreTruncatedAndInclusive) {
    struct Case {
        rt::Vector2 range;
        std::set<int> values;
    };
    // Bounds are cut toward zero, so -2.7 starts at -2 and not -3, and 5.9 ends at 5. Both ends
    // can be drawn, and 2000 draws are plenty to see each of at most four values.
    const Case cases[] = {{{2.7f, 5.9f}, {2, 3, 4, 5}}, {{-2.7f, 1.2f}, {-2, -1, 0, 1}}, {{3, 3}, {3}}};
    for (const auto& c : cases) {
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) seen.insert(RandomExtensions::randomBetweenXYInt(c.range));
        EXPECT_EQ(seen, c.values) << c.range.x << ".." << c.range.y;
    }
    for (int i = 0; i < 1000; ++i) {
        float f = RandomExtensions::randomBetweenXY({-1, 2});
        EXPECT_TRUE(f >= -1 && f <= 2);
    }
    std::vector<int> items{4, 5, 6};
    std::set<int> picked;
    for (int i = 0; i < 200; ++i) picked.insert(RandomExtensions::getRandomElement(items));
    EXPECT_EQ(picked, (std::set<int>{4, 5, 6}));
}

TEST_F(UtilityRuntimeTest, RangedFloatPicksAndStores) {
    RangedFloat single = 2.5f;
    EXPECT_EQ(single, RangedFloat(2.5f, 2.5f));
    EXPECT_EQ(single.random(), 2.5f);
    RangedFloat range(1, 3);
    for (int i = 0; i < 500; ++i) {
        float v = range.random();
        EXPECT_TRUE(v >= 1 && v <= 3);
    }
    rt::Json j;
    rt::FieldIO writer(rt::FieldIO::Mode::Write, j);
    writer.field("pitch", range);
    EXPECT_EQ(j.dump(), R"({"pitch":{"minValue":1.0,"maxValue":3.0}})");
    RangedFloat back;
    rt::FieldIO reader(rt::FieldIO::Mode::Read, j);
    reader.field("pitch", back);
    EXPECT_EQ(back, range);
    // A field that is present with the wrong type must throw, not fall back to the old value.
    rt::Json bad = {{"pitch", {{"minValue", "x"}}}};
    rt::FieldIO badReader(rt::FieldIO::Mode::Read, bad);
    EXPECT_THROW(badReader.field("pitch", back), rt::DocumentError);
}

TEST_F(UtilityRuntimeTest, BenchmarkLogLines) {
    rt::LogCapture log;
    Benchmark::start("load");
    // The second start is refused with a line in the log. The first stop then reports the time and
    // forgets the name, so four of these five calls after the first leave just two lines.
    Benchmark::start("load");
    Benchmark::stop("load");
    Benchmark::stop("load");    // already stopped: silent
    Benchmark::stop("never");  // silent
    auto lines = log.texts(rt::LogLevel::Info);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "[Benchmark::start] Performance watcher with name load already exist.");
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(\[Benchmark::load\] Elapsed Time: \d+ms)"))) << lines[1];
}

// A minimal component with the color and setColor pair, enough for setAlpha to work on.
struct Tinted : rt::Behaviour {
    rt::Color c{0.2f, 0.4f, 0.6f, 1};
    rt::Color color() const { return c; }
    void setColor(rt::Color v) { c = v; }
};

TEST_F(UtilityRuntimeTest, ScreenObjectSetters) {
    auto& go = rt::GameObject::create("rect");
    go.transform().setPosition({2, 3, 4});
    // Each setter returns the coordinate it replaced, so a caller can put it back, and leaves the
    // other two axes alone.
    EXPECT_EQ(TolvarExtensions::setX(go.transform(), 5), 2);
    EXPECT_EQ(TolvarExtensions::setY(go.transform(), 6), 3);
    EXPECT_EQ(TolvarExtensions::setZ(go.transform(), 7), 4);
    EXPECT_EQ(go.transform().position(), rt::Vector3(5, 6, 7));
    TolvarExtensions::setScale(go.transform(), 2);
    EXPECT_EQ(go.transform().localScale(), rt::Vector3(2, 2, 2));

    Tinted& tinted = TolvarExtensions::GetOrAddComponent<Tinted>(go.transform());
    // The same address shows that the second call found the component and did not add another.
    EXPECT_EQ(&TolvarExtensions::GetOrAddComponent<Tinted>(go.transform()), &tinted);
    TolvarExtensions::setAlpha(tinted, 0.5f);
    EXPECT_EQ(tinted.c, rt::Color(0.2f, 0.4f, 0.6f, 0.5f));
}

} // namespace

namespace {

TEST(AppUtility, GUISkinIsTheDeveloperScreensRecord) {
    // This test has no fixture, so it starts and shuts down the runtime itself.
    rt::Runtime::create({.fixedStep = true});
    auto skin = AppUtility::GUISkin();
    ASSERT_TRUE(skin);
    EXPECT_FLOAT_EQ(skin->fontScale(), 1.0f);
    EXPECT_FLOAT_EQ(skin->buttonActive().g, 0.86f);
    EXPECT_EQ(AppUtility::GUISkin(), skin);  // one shared record
    rt::Runtime::shutdown();
}

} // namespace
