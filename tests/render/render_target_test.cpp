// Half-float render targets: values outside [0, 1] survive a write, a blit and a read-back.
#include "render_fixture.h"

using namespace rt;
using namespace rt::test;

namespace {

// Sends known float colours through half-float targets and compares what is read back. The
// parameterised test fills a texture, blits it into one target and from there into a second, once
// for each format, with the channel count saying which components should survive. The other test
// skips the blits and draws a quad straight into a target through the immediate calls.
struct FormatCase {
    TextureFormat format;
    int channels;
};

class RenderTargetTest : public GlFixture, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(RenderTargetTest, HalfFloatRoundTrip) {
    const FormatCase& fc = GetParam();
    // Each value is exact in half precision, so equality can be checked, and three of them lie
    // outside [0, 1], where clamping would show.
    const Color value(1.5f, -2.25f, 0.125f, 12.0f);
    auto src = std::make_shared<Texture2D>(8, 8, TextureFormat::RGBA32F);
    src->setPixels(std::vector<Color>(64, value));
    src->apply();

    auto a = std::make_shared<RenderTexture>(8, 8, 0, fc.format);
    auto b = std::make_shared<RenderTexture>(8, 8, 0, fc.format);
    EXPECT_EQ(a->wrapMode(), WrapMode::Clamp);
    Graphics::blit(src, a);
    // The second blit samples the first target, so the format is tested as a source as well as a
    // destination.
    Graphics::blit(a, b);
    std::vector<Color> out = b->readPixelsFloat();
    ASSERT_EQ(out.size(), 64u);
    // Channels the format lacks read back as 0 (and alpha as 1).
    Color expect(value.r, fc.channels > 1 ? value.g : 0, fc.channels > 2 ? value.b : 0, fc.channels > 3 ? value.a : 1);
    for (const Color& c : {out.front(), out[27], out.back()}) {
        EXPECT_FLOAT_EQ(c.r, expect.r);
        EXPECT_FLOAT_EQ(c.g, expect.g);
        EXPECT_FLOAT_EQ(c.b, expect.b);
        EXPECT_FLOAT_EQ(c.a, expect.a);
    }
}

// The channel count names each case, such as "4Channels", so it has to differ between formats.
INSTANTIATE_TEST_SUITE_P(Formats, RenderTargetTest,
                         ::testing::Values(FormatCase{TextureFormat::RGBA16F, 4}, FormatCase{TextureFormat::RG16F, 2},
                                           FormatCase{TextureFormat::R16F, 1}),
                         [](const auto& info) { return std::to_string(info.param.channels) + "Channels"; });

TEST_F(GlFixture, DrawMeshNowWritesIntoTheActiveTargetWithinItsViewport) {
    auto target = std::make_shared<RenderTexture>(16, 16, 0, TextureFormat::RGBA16F);
    auto m = Material::create("Unlit");
    m->setColor(Color(3, 0.5f, 0, 1));
    // A 2 by 2 quad spans -1 to 1 on both axes.
    auto quad = Mesh::createQuad(2, 2);  // covers clip space with identity matrices
    RenderTexture::setActive(target);
    Graphics::setViewProjection(Matrix4x4::identity(), Matrix4x4::identity());
    // Columns 0 to 7 of 16 are open to drawing, so in the first row pixel 3 is inside and pixel 12
    // outside.
    Graphics::setViewport({0, 0, 8, 16});
    Graphics::drawMeshNow(*quad, Matrix4x4::identity(), *m);
    RenderTexture::setActive(nullptr);
    std::vector<Color> px = target->readPixelsFloat();
    EXPECT_FLOAT_EQ(px[3].r, 3.0f);   // inside the left half
    EXPECT_FLOAT_EQ(px[12].r, 0.0f);  // right half untouched
}

} // namespace
