// Shapes drawn in code mark where their texture is solid white or empty, so the
// interface can draw those parts without sampling: every marked texel must be so.
#include "null_runtime.h"
#include "game/ui/ui_generated_sprite.h"
#include "platform/scene/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include <gtest/gtest.h>

namespace {

using UiGeneratedSpriteTest = NullRuntimeTest;

// Each shape is applied to an Image and its marked regions are then read back texel by texel,
// since a wrongly marked texel would be drawn without a look at the texture.
TEST_F(UiGeneratedSpriteTest, MarkedRegionsAreSolidWhiteOrEmpty) {
    auto& root = rt::GameObject::create("Canvas");
    root.addComponent<rt::Canvas>().setScaleMode(rt::CanvasScaleMode::ConstantPixelSize);
    struct Case {
        UIGeneratedShape shape;
        size_t solids, clears;
    };
    // A rounded rectangle's cross of two bands, a disc's middle, the holes of a ring and a gear.
    for (Case c : {Case{UIGeneratedShape::RoundedRect, 2, 0}, Case{UIGeneratedShape::Circle, 1, 0},
                   Case{UIGeneratedShape::Ring, 0, 1}, Case{UIGeneratedShape::Gear, 0, 1}}) {
        SCOPED_TRACE(int(c.shape));
        auto& g = rt::GameObject::create("shape");
        g.transform().setParent(&root.transform(), false);
        g.addComponent<rt::RectTransform>().setSizeDelta({90, 70});
        auto& image = g.addComponent<rt::Image>();
        auto& drawn = g.addComponent<UIGeneratedSprite>();
        drawn.setShape(c.shape, 20, 8);
        drawn.apply();
        const rt::Sprite& sprite = *image.sprite();
        // Pixels can be read only from a Texture2D, so the cast has to succeed before the regions
        // are walked.
        auto texture = std::dynamic_pointer_cast<rt::Texture2D>(sprite.texture());
        ASSERT_TRUE(texture);
        EXPECT_EQ(sprite.solidRegions().size(), c.solids);
        EXPECT_EQ(sprite.clearRegions().size(), c.clears);
        int wrong = 0, texels = 0;
        auto check = [&](const std::vector<rt::Rect>& regions, bool solid) {
            // Bounds are half open: a region from 3 to 5 covers texels 3 and 4.
            for (const rt::Rect& r : regions)
                for (int y = int(r.yMin()); y < int(r.yMax()); ++y)
                    for (int x = int(r.xMin()); x < int(r.xMax()); ++x, ++texels) {
                        const rt::Color p = texture->getPixel(x, y);
                        // A solid texel needs all four channels at exactly 1. For an empty one
                        // only alpha counts, as the colour of an invisible texel never shows.
                        wrong += solid ? !(p.r == 1 && p.g == 1 && p.b == 1 && p.a == 1) : p.a != 0;
                    }
        };
        check(sprite.solidRegions(), true);
        check(sprite.clearRegions(), false);
        EXPECT_EQ(wrong, 0);
        // Without a least count, empty or tiny regions would pass with zero wrong texels.
        EXPECT_GT(texels, 100);
    }
}

TEST_F(UiGeneratedSpriteTest, RoundedCornersShowAtTheirRadiusOnEveryScreen) {
    auto& root = rt::GameObject::create("Canvas");
    auto& canvas = root.addComponent<rt::Canvas>();
    canvas.setScaleMode(rt::CanvasScaleMode::ConstantPixelSize);
    for (float scale : {1.0f, 2.5f})
        for (float radius : {6.0f, 20.0f}) {
            // The scale is in place before apply(), so the sprite is made for this screen. The
            // expected radius stays in canvas units and does not change with it.
            canvas.setScaleFactor(scale);
            auto& g = rt::GameObject::create("rounded");
            g.transform().setParent(&root.transform(), false);
            g.addComponent<rt::RectTransform>().setSizeDelta({200, 80});
            auto& image = g.addComponent<rt::Image>();
            auto& drawn = g.addComponent<UIGeneratedSprite>();
            drawn.setShape(UIGeneratedShape::RoundedRect, radius);
            drawn.apply();
            const rt::Sprite& sprite = *image.sprite();
            // The corner is the texture's side less the two stretchable texels, halved.
            const float cornerTexels = (sprite.rect().width - 2) / 2;
            // Texels and density have to grow together: 20 texels at 100 pixels per unit and 50
            // texels at 250 both show a corner of 20.
            EXPECT_NEAR(cornerTexels * 100 / sprite.pixelsPerUnit(), radius, 1e-3f) << scale << " " << radius;
        }
}

} // namespace
