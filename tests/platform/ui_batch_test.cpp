// Interface batching: quads of one texture share a draw unless a quad of
// another texture between them overlaps, and quads off the screen are left out.
#include "platform/render/graphics.h"
#include "platform/render/texture.h"
#include "platform/ui/ui_renderer.h"
#include <gtest/gtest.h>

using namespace rt;

namespace {

TEST(UiBatchTest, SameTextureQuadsShareADrawUnlessAnOverlapOrdersThem) {
    Graphics::useNullDevice();
    auto a = std::make_shared<Texture2D>(4, 4), b = std::make_shared<Texture2D>(4, 4);
    UiQuadBuilder quads;
    auto at = [&](const std::shared_ptr<Texture2D>& t, float x, float y) {
        quads.quad(t, Matrix4x4::identity(), Rect(x, y, 10, 10), Rect(0, 0, 1, 1), Color::white());
    };
    at(a, 0, 0);
    at(b, 5, 5);     // over the first
    at(a, 20, 0);    // clear of b: joins the first
    at(a, 8, 8);     // over b: must come after it
    at(b, 40, 0);    // clear of everything: joins b
    at(a, 540, 0);   // off the screen
    at(b, -10, 30);  // off the screen
    std::vector<UiRenderer::DrawBatch> batches;
    UiRenderer::sortIntoBatches(quads, {540, 960}, batches);
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[0].texture, a);
    EXPECT_EQ(batches[0].quads, (std::vector<int>{0, 2}));
    EXPECT_EQ(batches[1].texture, b);
    EXPECT_EQ(batches[1].quads, (std::vector<int>{1, 4}));
    EXPECT_EQ(batches[2].texture, a);
    EXPECT_EQ(batches[2].quads, (std::vector<int>{3}));
}

} // namespace
