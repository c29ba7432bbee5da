// The shipped menu scene drawn by the real GLES renderer (offscreen llvmpipe)
// for a returning player (saved level 10): the backdrop takes that level's
// look, and PLAY held by a scripted finger draws darker and smaller. Set
// JR_SCREENS_SHOT_DIR to keep the frames as PNGs for a look.
#include "framework/data/nrbf_string.h"
#include "game/ui/screen_points.h"
#include "platform/device/analytics_client.h"
#include "platform/device/social_client.h"
#include "platform/image/image_io.h"
#include "platform/input/scripted_input.h"
#include "platform/log/log.h"
#include "platform/scene_loading/scene_loader.h"
#include "platform/storage/storage.h"
#include "render_fixture.h"
#include "temp_dir.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <set>

using namespace rt;

namespace {

class MenuRenderTest : public rt::test::GlFixture {
protected:
    std::pair<int, int> surfaceSize() const override { return {540, 960}; }

    void SetUp() override {
        Log::setStderrEnabled(false);
        GlFixture::SetUp();
        dir = jrtest::makeTempDir("menurender");
        std::filesystem::create_directories(dir + "/savedata");
        Storage::writeAllBytes(dir + "/savedata/DataSO_0.sdata",
                               TolvarLib::NrbfString::wrap(R"({"level":10,"money":0,"version":100000,"sound":true})"));
        Storage::setDataPath(dir);
        SocialClient::instance().reset();
        AnalyticsClient::instance().reset();
        SceneLoader::get().loadScene("MainMenuScene");
    }
    void TearDown() override {
        GlFixture::TearDown();
        SocialClient::instance().reset();
        AnalyticsClient::instance().reset();
        std::filesystem::remove_all(dir);
        Log::setStderrEnabled(true);
    }

    // Runs frames and reads the last one back (kept as a PNG when asked).
    std::vector<uint8_t> frames(int count, const std::string& shotName) {
        for (int i = 0; i < count; ++i) Runtime::current().tick();
        std::vector<uint8_t> px = Graphics::readScreen();
        if (const char* out = std::getenv("JR_SCREENS_SHOT_DIR"))
            writePng(std::string(out) + "/" + shotName + ".png", Graphics::screenWidth(), Graphics::screenHeight(),
                     px.data());
        return px;
    }
    // The PLAY button's face in a box around its centre: how many pixels, and their mean colour.
    struct Face {
        int pixels = 0;
        Color mean{0, 0, 0, 0};
    };
    static Face face(const std::vector<uint8_t>& px, Vector2 centre) {
        Face f;
        for (int y = int(centre.y) - 70; y < int(centre.y) + 70; ++y)
            for (int x = int(centre.x) - 200; x < int(centre.x) + 200; ++x) {
                Color c = pixel(px, x, y);
                // Orange, lighter than the lip under it (green 0.33) and the gold plinth behind.
                if (!(c.r > 0.6f && c.r > c.g + 0.2f && c.g > 0.4f && c.g < 0.75f && c.b < 0.3f)) continue;
                ++f.pixels;
                f.mean = Color(f.mean.r + c.r, f.mean.g + c.g, f.mean.b + c.b, 1);
            }
        if (f.pixels) f.mean = Color(f.mean.r / float(f.pixels), f.mean.g / float(f.pixels), f.mean.b / float(f.pixels), 1);
        return f;
    }

    std::string dir;
};

TEST_F(MenuRenderTest, AReturningPlayersMenuShowsTheLevelsLookInManyColours) {
    ASSERT_EQ(SceneLoader::get().activeScene().name(), "MainMenuScene");
    std::vector<uint8_t> px = frames(60, "menu_level10");
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 3 < px.size(); i += 4) colours.insert(uint32_t(px[i]) << 16 | uint32_t(px[i + 1]) << 8 | px[i + 2]);
    EXPECT_GT(colours.size(), 300u);
    // Level 10 races at night: the sky over the title is dark blue, not the meadow's light one.
    Color sky = pixel(px, 20, 940);
    EXPECT_LT(sky.r + sky.g + sky.b, 1.0f) << sky;
    EXPECT_GT(sky.b, sky.g);
}

TEST_F(MenuRenderTest, AFingerHeldOnPlayDrawsItDarkerAndSmallerUntilItLeaves) {
    frames(30, "menu_warmup");
    const Vector2 play = screenPointOf("PlayButton");
    std::vector<uint8_t> up = frames(1, "menu_play_up");
    // One breath of the button later (1.6 s), so its own pulse is at the same point.
    ScriptedInput::instance().touchDown(0, play);
    std::vector<uint8_t> held = frames(96, "menu_play_held");
    const Face a = face(up, play), b = face(held, play);
    ASSERT_GT(a.pixels, 10000);
    EXPECT_LT(b.pixels, a.pixels * 0.95f);
    EXPECT_LT(b.mean.r, a.mean.r * 0.9f) << a.mean << " held " << b.mean;
    EXPECT_LT(b.mean.g, a.mean.g * 0.9f);

    // The finger slides off: the button looks as before and the menu stays.
    ScriptedInput::instance().touchMove(0, {play.x, play.y + 300});
    std::vector<uint8_t> left = frames(96, "menu_play_left");
    const Face c = face(left, play);
    EXPECT_NEAR(float(c.pixels), float(a.pixels), a.pixels * 0.02f);
    EXPECT_NEAR(c.mean.r, a.mean.r, 0.03f);
    ScriptedInput::instance().touchUp(0, {play.x, play.y + 300});
    frames(5, "menu_play_released");
    EXPECT_EQ(SceneLoader::get().activeScene().name(), "MainMenuScene");
}

} // namespace
