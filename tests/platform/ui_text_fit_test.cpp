// Best fit: a label shrinks to the largest size, between its minimum and its
// designed size, at which it stays inside its rectangle with every word whole.
#include "platform/render/graphics.h"
#include "platform/scene/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/font.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include <gtest/gtest.h>

using namespace rt;

namespace {

// The tests share one label of 400 by 100 under a canvas, designed at size 80 and allowed to
// shrink to 20. Layout runs once at the end of the setup, so a test that resizes the rectangle has
// to run it again before it reads a size.
class UiTextFitTest : public ::testing::Test {
protected:
    void SetUp() override {
        Graphics::useNullDevice();
        Graphics::setScreenSize(1080, 1920);
        Runtime::create({.fixedStep = true});
        GameObject& root = GameObject::create("canvas");
        root.addComponent<RectTransform>();
        root.addComponent<Canvas>();
        GameObject& g = GameObject::create("label");
        g.transform().setParent(&root.transform(), false);
        g.addComponent<RectTransform>().setSizeDelta({400, 100});
        text_ = &g.addComponent<Text>();
        text_->setFontSize(80);
        text_->setMinFontSize(20);
        text_->setBestFit(true);
        UiSystem::current().updateLayout();
    }
    void TearDown() override { Runtime::shutdown(); }
    Text* text_ = nullptr;
};

TEST_F(UiTextFitTest, ShrinksToTheLargestSizeThatFits) {
    struct Case {
        const char* text;
        HorizontalWrapMode wrap;
        bool shrinks;
    } cases[] = {
        {"OK", HorizontalWrapMode::Overflow, false},
        {"LEVEL ABGESCHLOSSEN", HorizontalWrapMode::Overflow, true},
        {"KOPPINTS AZ INDÍTÁSHOZ", HorizontalWrapMode::Wrap, true},
        {"ЗАВАНТАЖЕННЯ", HorizontalWrapMode::Wrap, true},  // one long word: never split
    };
    for (auto& c : cases) {
        text_->setText(c.text);
        text_->setHorizontalOverflow(c.wrap);
        float size = text_->shownFontSize();
        // 80 is the designed size, so anything below it means best fit took effect. "OK" has to
        // stay at 80.
        EXPECT_EQ(size < 80, c.shrinks) << c.text;
        EXPECT_TRUE(text_->fits()) << c.text;
        // The largest: one unit more would not fit.
        if (c.shrinks) {
            // With best fit off the label uses exactly the size it is given, so fits() answers for
            // size + 1 alone. Both settings are put back afterwards because the next case uses the
            // same label.
            Text& t = *text_;
            t.setBestFit(false);
            t.setFontSize(size + 1);
            EXPECT_FALSE(t.fits()) << c.text << " at " << size + 1;
            t.setFontSize(80);
            t.setBestFit(true);
        }
        // Best fit is on again here, so this measures the text at its shrunken size. The extra
        // 0.01 allows for float rounding against the 400 by 100 box.
        Vector2 used = text_->preferredSize();
        EXPECT_LE(used.x, 400.01f) << c.text;
        EXPECT_LE(used.y, 100.01f) << c.text;
    }
}

TEST_F(UiTextFitTest, StopsAtTheMinimumAndFollowsTheRectangle) {
    // Even at 20 this text is too wide for one line. The size stops at the minimum and fits()
    // reports the overflow instead of the label shrinking further.
    text_->setText("A VERY LONG LABEL THAT CANNOT FIT IN THIS BOX AT ANY SIZE AT ALL");
    text_->setHorizontalOverflow(HorizontalWrapMode::Overflow);
    EXPECT_FLOAT_EQ(text_->shownFontSize(), 20);
    EXPECT_FALSE(text_->fits());

    text_->setText("LEVEL ABGESCHLOSSEN");
    float narrow = text_->shownFontSize();
    // Only the width grows, from 400 to 800. The same text must then get a larger size, which
    // shows that the fitted size is worked out again for the new rectangle.
    text_->rectTransform().setSizeDelta({800, 100});
    UiSystem::current().updateLayout();
    EXPECT_GT(text_->shownFontSize(), narrow);

    // The designed size survives the shrinking: setFontSize(80) from the setup still holds once
    // best fit is off.
    text_->setBestFit(false);
    EXPECT_FLOAT_EQ(text_->shownFontSize(), 80);
}

// A right-to-left paragraph keeps its side on every wrapped line, also on one
// that starts with a number or a Latin word; a left-to-right one keeps the left.
TEST_F(UiTextFitTest, WrappedLinesStayOnTheirParagraphsSide) {
    struct Case {
        const char* text;
        bool right;
    } cases[] = {
        {"المرحلة الأولى 24 LEVEL", true},
        {"LEVEL ONE DONE 24", false},
    };
    // A fixed size of 60 makes the text wrap rather than shrink. The check for at least two lines
    // below guards this, as a single line would prove nothing about wrapped ones.
    text_->setBestFit(false);
    text_->setFontSize(60);
    // The alignment is left for both cases, yet the right-to-left paragraph is expected at the
    // right edge: its direction decides the side.
    text_->setAlignment(TextAnchor::UpperLeft);
    text_->setHorizontalOverflow(HorizontalWrapMode::Wrap);
    for (const Case& c : cases) {
        text_->setText(c.text);
        ASSERT_GE(text_->layoutLines().size(), 2u) << c.text;
        UiQuadBuilder quads;
        text_->populate(quads, 1);
        Rect r = text_->rectTransform().rect();
        // The corners go through the label's world matrix to be comparable with the vertices that
        // populate() produced. Only their x is used.
        Vector3 origin = text_->transform().localToWorldMatrix().multiplyPoint(Vector3(r.xMin(), r.yMin(), 0));
        Vector3 end = text_->transform().localToWorldMatrix().multiplyPoint(Vector3(r.xMax(), r.yMin(), 0));
        // The last line's glyphs: the lowest quads.
        float lowest = 1e9f;
        // World y grows upwards, so the smallest y belongs to the last line.
        for (const UiVertex& v : quads.vertices()) lowest = std::min(lowest, v.position.y);
        float left = 1e9f, right = -1e9f;
        // The band of 30 is half the font size: high enough to take in the bottom corners of
        // glyphs that sit at slightly different heights, yet low enough to leave out the line
        // above.
        for (const UiVertex& v : quads.vertices())
            if (v.position.y < lowest + 30) left = std::min(left, v.position.x), right = std::max(right, v.position.x);
        if (c.right) EXPECT_NEAR(right, end.x, 8) << c.text;
        else EXPECT_NEAR(left, origin.x, 8) << c.text;
    }
}

} // namespace
