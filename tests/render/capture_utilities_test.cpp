// Capture helpers on the offscreen device: screenshots of a camera, the square
// PNG, textures cut from sprites and sprites made of textures.
#include "framework/core/screen_extensions.h"
#include "framework/core/utils.h"
#include "platform/image/image_io.h"
#include "platform/storage/storage.h"
#include "render_fixture.h"
#include "temp_dir.h"
#include <filesystem>

using namespace rt;
using TolvarLib::Utility::Utils;

namespace {

// The scenes hold a camera and no objects to draw, so a rendered image is the background colour
// all over and any pixel can stand for the whole.
class CaptureTest : public test::GlFixture {
protected:
    Camera& camera(Color background) {
        auto& object = GameObject::create("Capture Camera");
        auto& cam = object.addComponent<Camera>();
        cam.setClearFlags(CameraClearFlags::SolidColor);
        cam.setBackgroundColor(background);
        return cam;
    }
};

TEST_F(CaptureTest, ScreenshotReadsTheCamerasTargetAndRestoresTheActiveOne) {
    Camera& cam = camera(Color(1, 0, 0, 1));
    // Width and height differ, so a screenshot with the two swapped would fail the size checks.
    auto target = std::make_shared<RenderTexture>(64, 32, 24);
    cam.setTargetTexture(target);
    cam.render();
    // A target that is not the camera's is made active, so the check after the screenshot can tell
    // a restored target from one left on the camera's or on none.
    auto elsewhere = std::make_shared<RenderTexture>(8, 8);
    RenderTexture::setActive(elsewhere);

    auto shot = Utils::getScreenshot(cam);
    ASSERT_EQ(shot->width(), 64);
    ASSERT_EQ(shot->height(), 32);
    EXPECT_TRUE(test::near(shot->getPixel(10, 20), Color(1, 0, 0, 1)));
    EXPECT_EQ(RenderTexture::active(), elsewhere);
    // The active target is shared state, so it is cleared before the fixture is torn down.
    RenderTexture::setActive(nullptr);
}

TEST_F(CaptureTest, SquarePngIsTheCameraAt512AndResetsTheTargets) {
    std::string dir = jrtest::makeTempDir("capture");
    Storage::setDataPath(dir);
    // The half-clear alpha is deliberate: the PNG must still come out opaque.
    Camera& cam = camera(Color(0.2f, 0.8f, 0.4f, 0.5f));
    Utils::makeSquarePngFromOurVirtualThingy(cam);

    ImageData png = loadImage(Utils::OurTempSquareImageLocation());
    ASSERT_EQ(png.width, 512);
    ASSERT_EQ(png.height, 512);
    // The middle pixel: row 256 times 512 pixels, plus column 256, times 4 bytes. The size_t keeps
    // the arithmetic in the index type.
    const uint8_t* px = &png.rgba[(size_t(256) * 512 + 256) * 4];
    // The background in bytes: 0.2 * 255 = 51, 0.8 * 255 = 204 and 0.4 * 255 = 102, give or take 2
    // for rounding on the way through the target and the file.
    EXPECT_NEAR(px[0], 51, 2);
    EXPECT_NEAR(px[1], 204, 2);
    EXPECT_NEAR(px[2], 102, 2);
    EXPECT_EQ(px[3], 255);  // no alpha in the capture
    EXPECT_FLOAT_EQ(cam.aspect(), 1);
    EXPECT_EQ(cam.targetTexture(), nullptr);
    EXPECT_EQ(RenderTexture::active(), nullptr);
    Storage::setDataPath("");
    std::filesystem::remove_all(dir);
}

TEST_F(CaptureTest, TextureFromSpriteTakesTheWholeTextureOrCopiesTheRectangle) {
    auto texture = std::make_shared<Texture2D>(8, 4);
    std::vector<Color> pixels;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) pixels.push_back(Color(float(x) / 8, float(y) / 4, 0, 1));
    texture->setPixels(pixels);

    auto whole = TolvarLib::TolvarExtensions::convertToSprite(texture);
    EXPECT_EQ(whole->rect(), (Rect{0, 0, 8, 4}));
    EXPECT_EQ(whole->pivot(), Vector2(0, 0));
    EXPECT_FLOAT_EQ(whole->pixelsPerUnit(), 100);
    // A sprite that covers its whole texture gives back the same object, not a copy, so changes to
    // the result would also change the source.
    EXPECT_EQ(Utils::textureFromSprite(*whole), texture);

    // The rectangle starts at (2, 1) and is 3 by 2. Its pixel (0, 0) is therefore source pixel (2,
    // 1), and its last one, (2, 1), is source pixel (4, 2).
    auto part = Utils::textureFromSprite(*Sprite::create(texture, {2, 1, 3, 2}));
    ASSERT_NE(part, texture);
    ASSERT_EQ(part->width(), 3);
    ASSERT_EQ(part->height(), 2);
    EXPECT_TRUE(test::near(part->getPixel(0, 0), Color(2.0f / 8, 1.0f / 4, 0, 1), 1e-4f));
    EXPECT_TRUE(test::near(part->getPixel(2, 1), Color(4.0f / 8, 2.0f / 4, 0, 1), 1e-4f));

    // A sprite over a render target reads its rectangle back from the device.
    Camera& cam = camera(Color(0, 0, 1, 1));
    auto target = std::make_shared<RenderTexture>(16, 16, 24);
    cam.setTargetTexture(target);
    cam.render();
    // The rectangle lies wholly inside the 16 by 16 target, which is blue throughout, so any pixel
    // of the copy must be blue.
    auto fromTarget = Utils::textureFromSprite(*Sprite::create(target, {4, 4, 6, 5}));
    ASSERT_EQ(fromTarget->width(), 6);
    EXPECT_TRUE(test::near(fromTarget->getPixel(3, 2), Color(0, 0, 1, 1)));
}

} // namespace
