// Rectangle layout and canvas scaling, on the null renderer.
#include "platform/render/graphics.h"
#include "platform/scene/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_system.h"
#include <gtest/gtest.h>

using namespace rt;

namespace {

// Starts each test on a 540 x 960 screen with a fresh runtime. Tests without a canvas put a bare
// parent at the origin, so world coordinates equal the parent's own.
class UiLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        Graphics::setScreenSize(540, 960);
        Runtime::create({.fixedStep = true});
    }
    void TearDown() override {
        Runtime::shutdown();
        // The screen size is set apart from the runtime, so a test that changes it has to be
        // undone here.
        Graphics::setScreenSize(540, 960);
    }

    static RectTransform& child(RectTransform& parent, const std::string& name) {
        GameObject& g = GameObject::create(name);
        g.transform().setParent(&parent.transform(), false);
        return g.addComponent<RectTransform>();
    }
};

// A failure is reported at the lines in here, so loops that call this need a SCOPED_TRACE to name
// their case.
void expectRect(const Rect& r, const Rect& want) {
    EXPECT_NEAR(r.x, want.x, 1e-3f);
    EXPECT_NEAR(r.y, want.y, 1e-3f);
    EXPECT_NEAR(r.width, want.width, 1e-3f);
    EXPECT_NEAR(r.height, want.height, 1e-3f);
}

void expectVec(Vector2 v, Vector2 want) {
    EXPECT_NEAR(v.x, want.x, 1e-3f);
    EXPECT_NEAR(v.y, want.y, 1e-3f);
}

struct LayoutCase {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
    // Given in the element's own space, measured from its pivot: with the pivot in the bottom-left
    // corner, x and y are 0.
    Rect rect;
    // localPosition is the pivot seen from the parent's pivot. The offsets run from the lower
    // anchor to the bottom-left corner and from the upper anchor to the top-right corner.
    Vector2 localPosition, offsetMin, offsetMax;
};

// Parent: 1000 x 500 centred on its pivot, so its rectangle is (-500, -250) to (500, 250).
const LayoutCase kCases[] = {
    {"centred", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {100, 50}, {0, 0}, {-50, -25, 100, 50}, {0, 0}, {-50, -25}, {50, 25}},
    {"stretched", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {-500, -250, 1000, 500}, {0, 0}, {0, 0}, {0, 0}},
    {"stretched with margins", {0, 0}, {1, 1}, {.5f, .5f}, {-20, -40}, {0, 0}, {-490, -230, 980, 460}, {0, 0},
     {10, 20}, {-10, -20}},
    {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {100, 50}, {10, 20}, {0, 0, 100, 50}, {-490, -230}, {10, 20},
     {110, 70}},
    {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {100, 50}, {-10, -10}, {-100, -50, 100, 50}, {490, 240},
     {-110, -60}, {-10, -10}},
    {"horizontal band", {0, .5f}, {1, .5f}, {0, .5f}, {0, 30}, {0, 0}, {0, -15, 1000, 30}, {-500, 0}, {0, -15},
     {0, 15}},
};

// No tick runs, so the getters must be right straight after the setters. In the bottom-left case
// the anchor is at (-500, -250); the anchored position (10, 20) puts the pivot at (-490, -230),
// and the size (100, 50) puts the far corner at offset (110, 70). With stretched anchors sizeDelta
// is added to the span between them: 1000 - 20 = 980.
TEST_F(UiLayoutTest, AnchorsPivotSizeAndPositionGiveTheRectangle) {
    auto& parent = GameObject::create("parent").addComponent<RectTransform>();
    parent.setSizeDelta({1000, 500});
    for (const LayoutCase& c : kCases) {
        SCOPED_TRACE(c.name);
        RectTransform& r = child(parent, c.name);
        r.setAnchors(c.anchorMin, c.anchorMax);
        r.setPivot(c.pivot);
        r.setSizeDelta(c.sizeDelta);
        r.setAnchoredPosition(c.anchoredPosition);
        expectRect(r.rect(), c.rect);
        Vector3 lp = r.transform().localPosition();
        expectVec({lp.x, lp.y}, c.localPosition);
        expectVec(r.offsetMin(), c.offsetMin);
        expectVec(r.offsetMax(), c.offsetMax);
    }
}

TEST_F(UiLayoutTest, EdgeOffsetsMoveOneEdgeAndKeepTheOther) {
    auto& parent = GameObject::create("parent").addComponent<RectTransform>();
    parent.setSizeDelta({1000, 500});
    RectTransform& bar = child(parent, "bar");
    bar.setAnchors({0, 0}, {1, 1});
    bar.setSizeDelta({0, 0});
    // Fill a quarter from the left: the right edge moves in, the left stays at the parent's edge.
    float w = bar.rect().width - bar.sizeDelta().x;
    // Rectangle width less sizeDelta is the span between the anchors, here 1000, so the right edge
    // goes in by 750, from 500 to -250.
    bar.setOffsetMax({-w * 0.75f, bar.offsetMax().y});
    auto corners = bar.worldCorners();
    EXPECT_NEAR(corners[0].x, -500, 1e-3f);
    EXPECT_NEAR(corners[2].x, -250, 1e-3f);
    EXPECT_NEAR(corners[2].y, 250, 1e-3f);
    // Now the left edge moves from -500 to -400 while the right one has to stay, which leaves a
    // width of 150.
    bar.setOffsetMin({100, 0});
    EXPECT_NEAR(bar.worldCorners()[0].x, -400, 1e-3f);
    EXPECT_NEAR(bar.worldCorners()[2].x, -250, 1e-3f);
}

TEST_F(UiLayoutTest, MovingTheTransformMovesTheAnchoredPositionAndSurvivesAParentResize) {
    auto& parent = GameObject::create("parent").addComponent<RectTransform>();
    parent.setSizeDelta({1000, 500});
    RectTransform& r = child(parent, "box");
    r.setAnchors({1, 0}, {1, 0});  // bottom-right corner
    r.setAnchoredPosition({-50, 50});
    // The anchor is at (500, -250), so a position of (400, -150) has to read back as (-100, 100).
    // If it did not, the next layout would put the box back at its old offset.
    r.transform().setLocalPosition({400, -150, 0});  // what a tween or follower does
    expectVec(r.anchoredPosition(), {-100, 100});
    parent.setSizeDelta({2000, 500});
    // No frame runs in this test, so layout is called by hand. The anchor is now at x = 1000, and
    // 1000 - 100 = 900.
    r.applyLayout();
    // Still 100 in from the (moved) right edge.
    EXPECT_NEAR(r.transform().localPosition().x, 900, 1e-3f);
}

struct ScaleCase {
    int width, height;
    // 0 follows the width, 1 the height, and values between blend the two ratios.
    float match;
    float scale;
    ScreenMatchMode mode = ScreenMatchMode::MatchWidthOrHeight;
};

TEST_F(UiLayoutTest, CanvasScalesTheReferenceResolutionToTheScreen) {
    // The reference is 1080 x 1920. At 1080 x 1080 the ratios are 1 and 0.5625, and a match of 0.5
    // gives their geometric mean, 0.75, not the average. Expand takes the smaller ratio and Shrink
    // the larger; their rows carry the match that would pick the other one, which shows that match
    // is ignored there.
    const ScaleCase cases[] = {
        {540, 960, 0, 0.5f},   {540, 960, 1, 0.5f},  {1080, 1080, 0, 1},
        {1080, 1080, 1, 0.5625f}, {1080, 1080, 0.5f, 0.75f}, {720, 1920, 0.5f, std::sqrt(720.0f / 1080.0f)},
        // Expand keeps the whole reference area on a 3:4 tablet and on a tall phone; Shrink fills the screen with it.
        {1536, 2048, 0, 2048.0f / 1920.0f, ScreenMatchMode::Expand}, {1080, 2400, 1, 1, ScreenMatchMode::Expand},
        {1536, 2048, 1, 1536.0f / 1080.0f, ScreenMatchMode::Shrink},
    };
    GameObject& root = GameObject::create("Canvas");
    Canvas& canvas = root.addComponent<Canvas>();
    GameObject& box = GameObject::create("box");
    box.transform().setParent(&root.transform(), false);
    auto& r = box.addComponent<RectTransform>();
    r.setAnchors({0, 0}, {0, 0});
    r.setPivot({0, 0});
    // A tenth of the reference each way: at scale 0.5 the box is 54 x 96 pixels, with its left
    // edge at 54.
    r.setSizeDelta({108, 192});
    r.setAnchoredPosition({108, 0});
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " match " + std::to_string(c.match) +
                     " mode " + std::to_string(int(c.mode)));
        Graphics::setScreenSize(c.width, c.height);
        canvas.setMatchWidthOrHeight(c.match);
        canvas.setScreenMatchMode(c.mode);
        Runtime::current().tick();
        EXPECT_NEAR(canvas.scaleFactor(), c.scale, 1e-4f);
        Rect cr = canvas.rectTransform().rect();
        EXPECT_NEAR(cr.width, float(c.width) / c.scale, 1e-2f);
        EXPECT_NEAR(cr.height, float(c.height) / c.scale, 1e-2f);
        // World space is screen pixels.
        expectRect(canvas.rectTransform().screenRect(), {0, 0, float(c.width), float(c.height)});
        expectRect(r.screenRect(), {108 * c.scale, 0, 108 * c.scale, 192 * c.scale});
        // One reference unit inside the left edge at 108, then one unit outside it.
        EXPECT_TRUE(r.containsScreenPoint({109 * c.scale, 1}));
        EXPECT_FALSE(r.containsScreenPoint({107 * c.scale, 1}));
    }
}

TEST_F(UiLayoutTest, ConstantPixelSizeKeepsItsFactor) {
    Graphics::setScreenSize(800, 600);
    Canvas& canvas = GameObject::create("Canvas").addComponent<Canvas>();
    canvas.setScaleMode(CanvasScaleMode::ConstantPixelSize);
    // A unit is two pixels wide, so 800 x 600 pixels make 400 x 300 units, centred on the pivot.
    canvas.setScaleFactor(2);
    Runtime::current().tick();
    expectRect(canvas.rectTransform().rect(), {-200, -150, 400, 300});
}

// Layout runs again only for what can move others; what it must follow it still does.
TEST_F(UiLayoutTest, LayoutFollowsOnlyWhatChanged) {
    Canvas& canvas = GameObject::create("Canvas").addComponent<Canvas>();
    canvas.setScaleMode(CanvasScaleMode::ConstantPixelSize);
    RectTransform& panel = child(canvas.rectTransform(), "panel");
    panel.setSizeDelta({200, 100});
    RectTransform& corner = child(panel, "corner");
    corner.setAnchors({1, 1}, {1, 1});
    RectTransform& other = child(canvas.rectTransform(), "other");
    other.setSizeDelta({400, 300});
    Runtime::current().tick();
    EXPECT_NEAR(corner.transform().localPosition().x, 100, 1e-3f);

    // Quiet frames, and moves that carry their subtree along, ask for no new layout.
    uint64_t revision = RectTransform::layoutRevision();
    Runtime::current().tick();
    panel.setAnchoredPosition({30, 0});
    corner.setAnchors({0.5f, 1}, {0.5f, 1});  // a marker sliding along its parent
    Runtime::current().tick();
    EXPECT_EQ(RectTransform::layoutRevision(), revision);
    // The canvas centre is at 270, the panel stands 30 to the right and the marker is at the
    // panel's middle, so the position is right without a layout run.
    EXPECT_NEAR(corner.transform().position().x, 270 + 30, 1e-3f);
    // Nor does a leaf that grows (a bar's fill): nothing follows it.
    RectTransform& fill = child(other, "fill");
    // Lets the new child settle first, so that the counter read next reflects only the growth.
    Runtime::current().tick();
    revision = RectTransform::layoutRevision();
    fill.setSizeDelta({0, 0});
    fill.setAnchors({0, 0}, {0.25f, 1});
    Runtime::current().tick();
    EXPECT_EQ(RectTransform::layoutRevision(), revision);
    EXPECT_NEAR(fill.rect().width, 100, 1e-3f);

    // A new size reaches the children in the next frame.
    corner.setAnchors({1, 1}, {1, 1});
    panel.setSizeDelta({300, 100});
    Runtime::current().tick();
    EXPECT_NEAR(corner.transform().localPosition().x, 150, 1e-3f);
    // So do a new parent and a new screen.
    corner.transform().setParent(&other.transform(), false);
    // The corner now hangs on the top right of the 400 x 300 box, and half of each side gives 200
    // and 150.
    Runtime::current().tick();
    EXPECT_NEAR(corner.transform().localPosition().x, 200, 1e-3f);
    EXPECT_NEAR(corner.transform().localPosition().y, 150, 1e-3f);
    Graphics::setScreenSize(800, 600);
    Runtime::current().tick();
    expectRect(canvas.rectTransform().rect(), {-400, -300, 800, 600});
}

} // namespace
