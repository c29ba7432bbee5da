// Interface drawing on the real GLES renderer (offscreen llvmpipe), checked by pixels.
#include "platform/assets/assets.h"
#include "platform/image/image_io.h"
#include "platform/input/scripted_input.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_renderer.h"
#include "platform/ui/ui_system.h"
#include "render_fixture.h"
#include <filesystem>
#include <unistd.h>

using namespace rt;
using namespace rt::test;

namespace {

// Builds small interfaces from code, draws them over black and judges the result by reading pixels
// back. SetUp puts a canvas called root in a fresh runtime, element() hangs rectangles under it,
// and frame() ticks the runtime once and returns the back buffer that bright() and pixel() then
// sample. Changes to a label, an image or the pointer show up at the next frame(), so each check
// needs a frame drawn after the change it looks at. No test here creates a camera, so the black
// from frame() stays as the background.
class UiRenderTest : public GlFixture {
protected:
    // The base SetUp has to run first: it creates the GL device and the runtime that the canvas
    // object is created in.
    void SetUp() override {
        GlFixture::SetUp();
        root = &GameObject::create("Canvas");
        auto& canvas = root->addComponent<Canvas>();
        // One canvas unit per pixel keeps the expected rectangles readable.
        canvas.setScaleMode(CanvasScaleMode::ConstantPixelSize);
    }

    // A rectangle with its lower-left corner at (x, y) in screen pixels.
    GameObject& element(const std::string& name, Rect r) {
        GameObject& g = GameObject::create(name);
        g.transform().setParent(&root->transform(), false);
        auto& rt = g.addComponent<RectTransform>();
        // With both anchors and the pivot at the lower-left corner, the size delta is the plain
        // size and the anchored position is the plain offset. Rect(20, 40, 100, 30) therefore
        // covers x 20 to 120 and y 40 to 70.
        rt.setAnchors({0, 0}, {0, 0});
        rt.setPivot({0, 0});
        rt.setSizeDelta(r.size());
        rt.setAnchoredPosition(r.position());
        return g;
    }

    // Draws one frame over black and reads the back buffer.
    std::vector<uint8_t> frame() {
        // The clear goes to whichever target is bound, so the back buffer is bound first. Without
        // the clear, pixels of an earlier frame could be counted in tests that draw several.
        Graphics::bindTarget(nullptr);
        Graphics::clear(true, true, Color::black());
        Runtime::current().tick();
        return Graphics::readScreen();
    }

    // Pixels brighter than `threshold` inside and outside a rectangle.
    struct Count {
        int inside = 0, outside = 0;
    };
    // Looks at the red channel alone, so white and red count as bright while pure green or blue
    // does not. A pixel belongs to the rectangle when its centre does: pixel 20 is tested at 20.5,
    // which keeps whole-number edges unambiguous.
    static Count bright(const std::vector<uint8_t>& px, Rect r, float threshold = 0.25f) {
        Count c;
        for (int y = 0; y < Graphics::screenHeight(); ++y)
            for (int x = 0; x < Graphics::screenWidth(); ++x) {
                if (pixel(px, x, y).r <= threshold) continue;
                if (r.contains({x + 0.5f, y + 0.5f})) ++c.inside;
                else ++c.outside;
            }
        return c;
    }

    GameObject* root = nullptr;
};

TEST_F(UiRenderTest, TextDrawsGlyphsInsideItsRectangleOnly) {
    const Rect box(10, 100, 110, 40);
    auto& label = element("label", box).addComponent<Text>();
    label.setText("Jelly 7");
    label.setFontSize(28);
    label.setAlignment(TextAnchor::MiddleCenter);
    std::vector<uint8_t> px = frame();
    Count c = bright(px, box);
    EXPECT_GT(c.inside, 150);  // seven glyphs' worth of strokes
    EXPECT_EQ(c.outside, 0);

    // Centred: ink on both halves of the box, and the label is drawn in its colour.
    Count left = bright(px, Rect(box.x, box.y, box.width / 2, box.height));
    // The left half of the box is 55 pixels wide. Taking its count from the total gives the right
    // half, so a label pushed to one side fails one of these two checks.
    EXPECT_GT(left.inside, 40);
    EXPECT_GT(c.inside - left.inside, 40);

    // Pure green has no red, so bright() must now find nothing in the box; the strokes are counted
    // by their green channel instead.
    label.setColor(Color(0, 1, 0, 1));
    label.setBold(true);
    px = frame();
    EXPECT_EQ(bright(px, box).inside, 0);  // no red left
    int green = 0;
    for (int y = int(box.y); y < int(box.yMax()); ++y)
        for (int x = int(box.x); x < int(box.xMax()); ++x) green += pixel(px, x, y).g > 0.5f;
    // The green cut is 0.5 where bright() used 0.25, so fewer soft stroke edges pass; hence half
    // the earlier count is enough.
    EXPECT_GT(green, c.inside / 2);
}

TEST_F(UiRenderTest, FilledImageCoversItsFractionFromTheFillOrigin) {
    struct Case {
        FillOrigin origin;
        Rect covered;
    };
    const Case cases[] = {{FillOrigin::Left, Rect(20, 40, 50, 30)}, {FillOrigin::Right, Rect(70, 40, 50, 30)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.origin));
        auto& g = element("bar", Rect(20, 40, 100, 30));
        auto& img = g.addComponent<Image>();
        img.setType(ImageType::Filled);
        img.setFillOrigin(c.origin);
        img.setFillAmount(0.5f);
        // Half of a 100 pixel bar is 50 pixels: x 20 to 70 from the left, 70 to 120 from the
        // right. The count must be exactly 1500, so a fill edge one pixel off fails.
        Count n = bright(frame(), c.covered);
        EXPECT_EQ(n.inside, 50 * 30);
        EXPECT_EQ(n.outside, 0);
        // The bar goes before the next case, or its lit half would be counted as outside the other
        // half.
        destroyImmediate(g);
    }
}

TEST_F(UiRenderTest, CanvasGroupAlphaAndSortingOrderComposeOverTheScene) {
    // A half-transparent white quad on a higher canvas over an opaque red one.
    auto& red = element("red", Rect(0, 0, 135, 240)).addComponent<Image>();
    red.setColor(Color(1, 0, 0, 1));
    GameObject& top = GameObject::create("Top");
    top.addComponent<Canvas>().setScaleMode(CanvasScaleMode::ConstantPixelSize);
    top.getComponent<Canvas>()->setSortingOrder(1);
    top.addComponent<CanvasGroup>().setAlpha(0.5f);
    GameObject& cover = GameObject::create("cover");
    cover.transform().setParent(&top.transform(), false);
    // Anchors and pivot stay at their defaults here, unlike in element(). The sample at (67, 120)
    // is the middle of the 135x240 screen, so the test relies on those defaults centring the quad.
    cover.addComponent<RectTransform>().setSizeDelta({40, 40});
    cover.addComponent<Image>();
    std::vector<uint8_t> px = frame();
    // Half of white over red gives 0.5 * 1 + 0.5 * 1 = 1 in red and 0.5 * 1 + 0.5 * 0 = 0.5 in
    // green and blue. Drawn in the other order, the opaque red would hide the white.
    EXPECT_TRUE(near(pixel(px, 67, 120), Color(1, 0.5f, 0.5f)));
    EXPECT_TRUE(near(pixel(px, 5, 5), Color(1, 0, 0)));
}

TEST_F(UiRenderTest, SpritesMapTheirTextureRegionOntoTheRectangle) {
    // A two-texel image, red then blue, as a document would name it by path.
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("jr_ui_sprite_" + std::to_string(getpid()));
    fs::create_directories(dir / "textures");
    const uint8_t texels[] = {255, 0, 0, 255, 0, 0, 255, 255};
    writePng((dir / "textures/two.png").string(), 2, 1, texels);
    // Both loads happen while the root points at the temporary folder. The folder is gone before
    // the first frame, so the sprite must not need its file again to draw.
    Assets::setRoot(dir.string());
    auto whole = Sprite::load("textures/two.png");
    EXPECT_EQ(whole, Sprite::load("textures/two.png"));  // shared by path
    Assets::setRoot("");
    fs::remove_all(dir);

    element("whole", Rect(10, 10, 100, 40)).addComponent<Image>().setSprite(whole);
    auto right = Sprite::create(whole->texture(), Rect(1, 0, 1, 1));
    element("right", Rect(10, 100, 100, 40)).addComponent<Image>().setSprite(right);
    std::vector<uint8_t> px = frame();
    EXPECT_TRUE(near(pixel(px, 35, 30), Color(1, 0, 0)));  // a quarter across: the red texel's centre
    EXPECT_TRUE(near(pixel(px, 85, 30), Color(0, 0, 1)));
    // The right half of the rectangle lies past the blue texel's centre (the left half blends in red).
    EXPECT_TRUE(near(pixel(px, 65, 120), Color(0, 0, 1)));
    EXPECT_TRUE(near(pixel(px, 105, 120), Color(0, 0, 1)));
    // Past the blue texel's centre at 85, filtering must hold the edge colour; wrapping round
    // would mix the red texel back in.
    EXPECT_TRUE(near(pixel(px, 105, 30), Color(0, 0, 1)));
}

TEST_F(UiRenderTest, SlicedImageKeepsItsCornersAtTheirPixelSize) {
    // A 10x10 texture, red in its four border corners, green elsewhere; every side's border differs.
    const SpriteBorder border{.left = 2, .right = 4, .top = 3, .bottom = 1};
    std::vector<uint8_t> texels(10 * 10 * 4, 255);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // Row 0 is the bottom row. The borders leave columns 2 to 5 and rows 1 to 6 as the
            // middle, so the corners are x below 2 or from 6 up, and y below 1 or from 7 up.
            const bool corner = (x < 2 || x >= 6) && (y < 1 || y >= 7);
            uint8_t* t = &texels[size_t(y * 10 + x) * 4];
            t[0] = corner ? 255 : 0;
            t[1] = corner ? 0 : 255;
            t[2] = 0;
        }
    auto texture = Texture2D::fromRGBA8(10, 10, texels.data());
    // Point sampling keeps red and green from mixing at the slice lines, which the exact counts
    // below depend on.
    texture->setFilterMode(FilterMode::Point);
    auto sprite = Sprite::create(texture, Rect(0, 0, 10, 10));
    sprite->setBorder(border);

    struct Case {
        Rect box;
        float left, right, bottom, top;  // the corners' drawn size
    };
    const Case cases[] = {
        {Rect(10, 20, 40, 30), 2, 4, 1, 3},
        {Rect(10, 20, 110, 200), 2, 4, 1, 3},
        {Rect(10, 20, 3, 8), 1, 2, 1, 3},  // narrower than left + right: both halve
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        GameObject& g = element("panel", c.box);
        auto& img = g.addComponent<Image>();
        img.setSprite(sprite);
        img.setType(ImageType::Sliced);
        std::vector<uint8_t> px = frame();
        int red = 0, green = 0, wrongCorner = 0;
        for (int y = 0; y < Graphics::screenHeight(); ++y)
            for (int x = 0; x < Graphics::screenWidth(); ++x) {
                const Color p = pixel(px, x, y);
                const float lx = x + 0.5f - c.box.x, ly = y + 0.5f - c.box.y;
                const bool inCorner = (lx < c.left || lx > c.box.width - c.right) &&
                                      (ly < c.bottom || ly > c.box.height - c.top);
                const bool inside = lx > 0 && ly > 0 && lx < c.box.width && ly < c.box.height;
                red += p.r > 0.5f;
                green += p.g > 0.5f;
                // Matching totals could still hide corners of the wrong shape or in the wrong
                // place, so each pixel inside the box is also compared with its expected colour.
                if (inside && inCorner != (p.r > 0.5f)) ++wrongCorner;
            }
        // The first box gives (2 + 4) * (1 + 3) = 24 red pixels out of 1200. The narrow one gives
        // (1 + 2) * 4 = 12 out of 24, as its height of 8 still has room for both vertical borders.
        EXPECT_EQ(red, int((c.left + c.right) * (c.bottom + c.top)));
        EXPECT_EQ(red + green, int(c.box.width * c.box.height));
        EXPECT_EQ(wrongCorner, 0);
        destroyImmediate(g);
    }
}

TEST_F(UiRenderTest, AHeldButtonDrawsDarkerAndSmallerUntilTheFingerLiftsOrLeaves) {
    GameObject& g = element("button", Rect(20, 60, 80, 80));
    g.addComponent<Image>().setColor(Color(1, 1, 1, 1));
    auto& button = g.addComponent<Button>();
    int clicks = 0;
    button.onClick().addListener([&] { ++clicks; });
    const Vector2 centre(60, 100);
    auto& input = ScriptedInput::instance();
    Count idle = bright(frame(), Rect(20, 60, 80, 80));
    EXPECT_EQ(idle.outside, 0);

    input.pointerDown(centre);
    std::vector<uint8_t> held = frame();
    EXPECT_EQ(UiSystem::current().heldButton(), &button);
    EXPECT_TRUE(near(pixel(held, 60, 100), Color(0.8f, 0.8f, 0.8f))) << "darker while held";
    // The centre of this pixel is 1.5 pixels in from the corner, so the 80 pixel button must
    // shrink to under about 0.96 of its size. element() puts the pivot on this very corner, so a
    // shrink about the pivot would leave the pixel lit.
    EXPECT_TRUE(near(pixel(held, 21, 61), Color(0, 0, 0))) << "the corner pulls in while held";
    EXPECT_EQ(bright(held, Rect(20, 60, 80, 80)).outside, 0);

    input.pointerMove({130, 230});  // the finger slides off: back to normal, no click on release
    std::vector<uint8_t> off = frame();
    // No button counts as held while the finger is away, yet the press is not forgotten: moving
    // back darkens the button again without a new pointerDown.
    EXPECT_EQ(UiSystem::current().heldButton(), nullptr);
    EXPECT_TRUE(near(pixel(off, 21, 61), Color(1, 1, 1)));
    input.pointerMove(centre);
    EXPECT_TRUE(near(pixel(frame(), 60, 100), Color(0.8f, 0.8f, 0.8f))) << "pressed again when it comes back";
    input.pointerUp(centre);
    EXPECT_TRUE(near(pixel(frame(), 60, 100), Color(1, 1, 1))) << "released on lift";
    // One press that left, came back and lifted over the button makes a single click.
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiRenderTest, SolidAndClearRegionsDrawTheSamePictureWithFewerSamples) {
    // A colour ramp holding an opaque white block and a transparent one.
    std::vector<uint8_t> texels(16 * 16 * 4);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            uint8_t* t = &texels[size_t(y * 16 + x) * 4];
            // These bounds must match the regions marked below: columns 2 to 13 with rows 1 to 6
            // are Rect(2, 1, 12, 6), and with rows 8 to 14 are Rect(2, 8, 12, 7).
            const bool white = x >= 2 && x < 14 && y >= 1 && y < 7, hole = x >= 2 && x < 14 && y >= 8 && y < 15;
            t[0] = white ? 255 : uint8_t(x * 16);
            t[1] = white ? 255 : uint8_t(y * 16);
            t[2] = white ? 255 : 128;
            t[3] = hole ? 0 : 255;
        }
    auto texture = Texture2D::fromRGBA8(16, 16, texels.data());
    texture->setWrapMode(WrapMode::Clamp);
    // Both sprites share one texture and get the same border, so the marked regions are the one
    // difference between the two pictures.
    auto plain = Sprite::create(texture, Rect(0, 0, 16, 16));
    auto marked = Sprite::create(texture, Rect(0, 0, 16, 16));
    marked->setSolidRegions({Rect(2, 1, 12, 6)});
    marked->setClearRegions({Rect(2, 8, 12, 7)});
    // With a border of 2, the slice lines lie at rows 2 and 14. The solid region spans 1 to 7 and
    // the clear one 8 to 15, so each is cut by a slice line in the sliced pass.
    for (auto* s : {&plain, &marked}) (*s)->setBorder({.left = 2, .right = 2, .top = 2, .bottom = 2});

    element("ground", Rect(0, 0, 135, 240)).addComponent<Image>().setColor(Color(0.2f, 0.6f, 0.3f, 1));
    // Off the pixel grid and stretched, tinted and translucent.
    auto& image = element("image", Rect(10.25f, 20.5f, 101.5f, 77.75f)).addComponent<Image>();
    image.setColor(Color(1, 0.8f, 0.6f, 0.7f));
    Canvas& canvas = *root->getComponent<Canvas>();
    for (ImageType type : {ImageType::Simple, ImageType::Sliced}) {
        SCOPED_TRACE(int(type));
        image.setType(type);
        image.setSprite(plain);
        std::vector<uint8_t> want = frame();
        UiQuadBuilder quads;
        UiRenderer::build(UiSystem::current(), canvas, quads);
        // The ground's quads are in both counts, so a rise can come only from the image.
        const int plainQuads = quads.quadCount();
        image.setSprite(marked);
        std::vector<uint8_t> got = frame();
        UiRenderer::build(UiSystem::current(), canvas, quads);
        EXPECT_GT(quads.quadCount(), plainQuads) << "the quads over the regions were split";
        int worst = 0;
        for (size_t i = 0; i < want.size(); ++i) worst = std::max(worst, std::abs(int(want[i]) - int(got[i])));
        // Every byte of the two frames is compared, and one step out of 255 is allowed for
        // rounding where the split quads interpolate differently.
        EXPECT_LE(worst, 1);
    }
}

} // namespace
