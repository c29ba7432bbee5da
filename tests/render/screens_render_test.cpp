// The shipped screens drawn by the real GLES renderer (offscreen llvmpipe) over
// a bright sky, one screen per level event. Set JR_SCREENS_SHOT_DIR to keep a
// PNG of each screen for a look.
#include "framework/core/dispatcher.h"
#include "framework/localization/localization.h"
#include "framework/ui/popup_manager.h"
#include "platform/device/device.h"
#include "game/shared/events.h"
#include "game/ui/screen_points.h"
#include "platform/assets/assets.h"
#include "platform/assets/document.h"
#include "render_fixture.h"
#include "platform/gl/gl_device.h"
#include "platform/image/image_io.h"
#include "platform/log/log.h"
#include "platform/render/graphics.h"
#include "platform/render/render_settings.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/game_object.h"
#include "platform/ui/rect_transform.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>
#include <string>

using namespace rt;

namespace {

const Color kSky{0.55f, 0.8f, 1.0f, 1};

class ScreensRenderTest : public rt::test::GlFixture {
protected:
    std::pair<int, int> surfaceSize() const override { return {540, 960}; }

    void SetUp() override {
        Log::setStderrEnabled(false);
        GlFixture::SetUp();
        // Labels localize as they are created: the language comes first.
        if (!language.empty()) {
            DeviceProfile profile;
            profile.locale = parseLocale(language);
            Device::setProfile(profile);
            TolvarLib::Localization::init(
                nullptr, Assets::load<TolvarLib::LocalizationData>("data/localization/localization_data"));
        }
        instantiate(*Assets::load<Template>("templates/ui/game_ui"));
        instantiate(*Assets::load<Template>("templates/ui/settings_popup"));
    }
    void TearDown() override {
        GlFixture::TearDown();
        Device::resetProfile();
        Log::setStderrEnabled(true);
    }
    std::string language;

    // One frame over the sky colour, read back (and kept as a PNG when asked).
    std::vector<uint8_t> frame(const std::string& shotName) {
        Graphics::bindTarget(nullptr);
        Graphics::clear(true, true, kSky);
        Runtime::current().tick();
        std::vector<uint8_t> px = Graphics::readScreen();
        if (const char* dir = std::getenv("JR_SCREENS_SHOT_DIR"))
            writePng(std::string(dir) + "/" + shotName + ".png", Graphics::screenWidth(), Graphics::screenHeight(),
                     px.data());
        return px;
    }
    static Color pixel(const std::vector<uint8_t>& px, Vector2 at) {
        size_t i = (size_t(at.y) * size_t(Graphics::screenWidth()) + size_t(at.x)) * 4;
        return Color::from8(px[i], px[i + 1], px[i + 2], px[i + 3]);
    }
    static bool isSky(Color c) {
        return std::fabs(c.r - kSky.r) < 0.03f && std::fabs(c.g - kSky.g) < 0.03f && std::fabs(c.b - kSky.b) < 0.03f;
    }
    // Share of the screen the interface drew over.
    static float coverage(const std::vector<uint8_t>& px) {
        int drawn = 0;
        for (int y = 0; y < Graphics::screenHeight(); ++y)
            for (int x = 0; x < Graphics::screenWidth(); ++x) drawn += !isSky(pixel(px, {float(x), float(y)}));
        return float(drawn) / float(Graphics::screenWidth() * Graphics::screenHeight());
    }
    // Near-white pixels in a box around a point: glyph strokes of a white label.
    static int whitePixels(const std::vector<uint8_t>& px, Vector2 centre, Vector2 half) {
        int n = 0;
        for (int y = int(centre.y - half.y); y < int(centre.y + half.y); ++y)
            for (int x = int(centre.x - half.x); x < int(centre.x + half.x); ++x) {
                Color c = pixel(px, {float(x), float(y)});
                n += c.r > 0.92f && c.g > 0.92f && c.b > 0.92f;
            }
        return n;
    }
    static void send(const char* name) { TolvarLib::Dispatcher::instance()->dispatch(nullptr, TolvarLib::Event<int>(name, 0)); }

};

TEST_F(ScreensRenderTest, EveryScreenDrawsReadablyOverTheSky) {
    send(Events::LEVEL_LOADED);
    frame("warmup");  // sprites are drawn in code once the canvas has placed them
    std::vector<uint8_t> menu = frame("main_menu");
    float menuCover = coverage(menu);
    EXPECT_GT(menuCover, 0.03f);
    EXPECT_LT(menuCover, 0.5f);  // the race stays in view
    // The start label: white strokes on its dark pill.
    rt::Vector2 label = screenPointOf("TapToStart");
    EXPECT_GT(whitePixels(menu, label, {150, 25}), 300);
    EXPECT_LT(pixel(menu, {label.x - 200, label.y}).b, 0.7f);

    send(Events::LEVEL_STARTED);
    frame("warmup");
    std::vector<uint8_t> play = frame("gameplay");
    EXPECT_GT(coverage(play), 0.03f);
    EXPECT_GT(whitePixels(play, screenPointOf("LevelText"), {90, 30}), 200);
    // Shape markers shade from pink to cyan (sampled between the icon and the rim).
    Color first = pixel(play, screenPointOf("ShapeMarker0") + rt::Vector2(0, 27));
    Color last = pixel(play, screenPointOf("ShapeMarker2") + rt::Vector2(0, 27));
    EXPECT_GT(first.r, 0.85f);
    EXPECT_GT(last.b, 0.85f);
    EXPECT_LT(last.r, 0.5f);

    send(Events::LEVEL_COMPLETED);
    frame("warmup");
    std::vector<uint8_t> win = frame("level_complete_win");
    rt::Vector2 next = screenPointOf("NextButton");
    EXPECT_GT(whitePixels(win, next, {120, 30}), 300);  // the "NEXT" label
    Color face = pixel(win, next + rt::Vector2(-140, 0));
    EXPECT_GT(face.g, 0.6f);
    EXPECT_LT(face.r, 0.4f);
    EXPECT_GT(coverage(win), 0.9f);  // dimmed behind the panel

    send(Events::LEVEL_FAILED);
    frame("warmup");
    std::vector<uint8_t> lose = frame("level_complete_lose");
    rt::Vector2 replay = screenPointOf("ReplayButton");
    Color orange = pixel(lose, replay + rt::Vector2(-140, 0));
    EXPECT_GT(orange.r, 0.8f);
    EXPECT_LT(orange.b, 0.3f);
}

// The languages that run longest, and one of each shaped script: every screen
// and the settings popup, with each label inside its pill or button (no white
// strokes spill past the edges).
class LongLanguageScreensTest : public ScreensRenderTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        language = GetParam();
        ScreensRenderTest::SetUp();
    }
    // White pixels in the strips just left and right of an object's rectangle.
    int spill(const std::vector<uint8_t>& px, const std::string& name, float halfWidth, float halfHeight) {
        Vector2 c = screenPointOf(name);
        return whitePixels(px, {c.x - halfWidth - 12, c.y}, {10, halfHeight}) +
               whitePixels(px, {c.x + halfWidth + 12, c.y}, {10, halfHeight});
    }
};

TEST_P(LongLanguageScreensTest, EveryScreenFitsItsTexts) {
    std::string lang = GetParam();
    EXPECT_EQ(TolvarLib::Localization::languageInUse(), lang);
    const float half = 540.0f / 1080.0f * 0.5f;  // canvas units to screen pixels, halved
    send(Events::LEVEL_LOADED);
    frame("warmup");
    std::vector<uint8_t> menu = frame(lang + "_race_start");
    EXPECT_GT(whitePixels(menu, screenPointOf("TapToStart"), {150, 25}), 200);
    EXPECT_EQ(spill(menu, "TapToStartPill", 840 * half, 40), 0);

    TolvarLib::PopupManager::instance()->Show("settings");
    for (int i = 0; i < 30; ++i) Runtime::current().tick();  // the opening animation
    std::vector<uint8_t> settings = frame(lang + "_settings");
    EXPECT_GT(whitePixels(settings, screenPointOf("CloseButton"), {100, 25}), 150);
    TolvarLib::PopupManager::instance()->CloseActivePopup();
    for (int i = 0; i < 30; ++i) Runtime::current().tick();

    send(Events::LEVEL_STARTED);
    frame("warmup");
    std::vector<uint8_t> play = frame(lang + "_gameplay");
    EXPECT_GT(whitePixels(play, screenPointOf("LevelText"), {90, 30}), 200);

    send(Events::LEVEL_COMPLETED);
    frame("warmup");
    std::vector<uint8_t> win = frame(lang + "_win");
    EXPECT_GT(whitePixels(win, screenPointOf("NextButton"), {120, 30}), 300);

    send(Events::LEVEL_FAILED);
    frame("warmup");
    std::vector<uint8_t> lose = frame(lang + "_lose");
    EXPECT_GT(whitePixels(lose, screenPointOf("ReplayButton"), {120, 30}), 300);
}

INSTANTIATE_TEST_SUITE_P(Languages, LongLanguageScreensTest,
                         ::testing::Values("de-DE", "ru-RU", "hu-HU", "it-IT", "ar", "he", "hi", "ja", "th", "zh-Hant"),
                         [](const auto& info) { return std::string(info.param).substr(0, 2); });

// The phone sizes and the 3:4 tablet: the canvas keeps its whole 1080x1920
// layout on screen, so the start screen's title stays in the sky at the top and
// "TAP TO START" low, clear of the gates and the jellies, and every panel fits.
class ScreenSizesTest : public ScreensRenderTest, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    std::pair<int, int> surfaceSize() const override { return GetParam(); }
    // The object's rectangle on screen, as fractions of the screen (y from the bottom).
    static Rect onScreen(const std::string& name) {
        GameObject* object = nullptr;
        for (RectTransform* r : findObjectsOfType<RectTransform>())
            if (r->gameObject().name() == name && r->gameObject().activeInHierarchy()) object = &r->gameObject();
        EXPECT_NE(object, nullptr) << name;
        if (!object) return {};
        Rect r = object->getComponent<RectTransform>()->screenRect();
        const float w = float(Graphics::screenWidth()), h = float(Graphics::screenHeight());
        return {r.x / w, r.y / h, r.width / w, r.height / h};
    }
    static void expectInside(const std::string& name) {
        Rect r = onScreen(name);
        EXPECT_GE(r.x, 0) << name;
        EXPECT_GE(r.y, 0) << name;
        EXPECT_LE(r.x + r.width, 1.0001f) << name;
        EXPECT_LE(r.y + r.height, 1.0001f) << name;
    }
};

TEST_P(ScreenSizesTest, EveryScreenKeepsItsLayoutOnScreen) {
    const auto [w, h] = GetParam();
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    const float scale = float(w) / 540.0f < float(h) / 960.0f ? float(w) / 540.0f : float(h) / 960.0f;
    send(Events::LEVEL_LOADED);
    frame("warmup");
    std::vector<uint8_t> start = frame("race_start_" + size);
    for (const char* name : {"Title", "TapToStartPill", "SettingsButton"}) expectInside(name);
    EXPECT_GT(onScreen("Title").y, 0.75f);          // at the top, over the sky
    EXPECT_LT(onScreen("TapToStartPill").y, 0.3f);  // under the jellies
    EXPECT_GT(whitePixels(start, screenPointOf("TapToStart"), Vector2(150, 25) * scale), int(300 * scale * scale));

    TolvarLib::PopupManager::instance()->Show("settings");
    for (int i = 0; i < 30; ++i) Runtime::current().tick();
    std::vector<uint8_t> settings = frame("settings_" + size);
    for (const char* name : {"SoundToggle", "VibrationToggle", "CloseButton"}) expectInside(name);
    EXPECT_GT(whitePixels(settings, screenPointOf("CloseButton"), Vector2(100, 25) * scale), int(150 * scale * scale));
    TolvarLib::PopupManager::instance()->CloseActivePopup();
    for (int i = 0; i < 30; ++i) Runtime::current().tick();

    send(Events::LEVEL_STARTED);
    frame("warmup");
    frame("gameplay_" + size);
    for (const char* name : {"LevelPill", "RaceProgress", "ShapeMarker0", "ShapeMarker2"}) expectInside(name);

    send(Events::LEVEL_COMPLETED);
    frame("warmup");
    std::vector<uint8_t> win = frame("win_" + size);
    expectInside("WinPanel");
    EXPECT_GT(whitePixels(win, screenPointOf("NextButton"), Vector2(120, 30) * scale), int(300 * scale * scale));

    send(Events::LEVEL_FAILED);
    frame("warmup");
    std::vector<uint8_t> lose = frame("lose_" + size);
    expectInside("LosePanel");
    EXPECT_GT(whitePixels(lose, screenPointOf("ReplayButton"), Vector2(120, 30) * scale), int(300 * scale * scale));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScreenSizesTest,
                         ::testing::Values(std::pair{540, 960}, std::pair{1080, 2400}, std::pair{1536, 2048}),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

} // namespace
