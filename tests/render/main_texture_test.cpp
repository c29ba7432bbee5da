// Draws whose _MainTex is the white default skip the sample; any other texture,
// set on the material or as a global, is still sampled. A declared variant runs
// only while its texture is the property's own default.
#include "render_fixture.h"

using namespace rt;
using namespace rt::test;

namespace {

// One quad, large enough to cover the middle of the view, is drawn over black, and the colour of
// the centre pixel tells which shader path ran. Each test changes a texture or a material, calls
// centre() to draw a fresh frame, and compares. Colours are picked so that a sampled and an
// unsampled draw can be told apart.
class MainTextureTest : public GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        mainCamera({0, 0, -3}).setBackgroundColor(Color(0, 0, 0));
        material = Material::create("Unlit");
        auto& g = GameObject::create("quad");
        g.transform().setLocalScale(Vector3::one() * 4);
        g.addComponent<MeshFilter>().setSharedMesh(Mesh::createQuad());
        g.addComponent<MeshRenderer>().setSharedMaterial(material);
    }

    Color centre() {
        Runtime::current().tick();
        return pixel(Graphics::readScreen(), kWidth / 2, kHeight / 2);
    }

    // A single texel, so the result does not depend on where it is sampled.
    static std::shared_ptr<Texture2D> solid(Color c) {
        auto t = std::make_shared<Texture2D>(1, 1);
        t->setPixel(0, 0, c);
        t->apply();
        return t;
    }

    std::shared_ptr<Material> material;
};

TEST_F(MainTextureTest, OnlyTheWhiteDefaultGoesUnsampled) {
    material->setColor(Color(1, 1, 0.5f));
    EXPECT_TRUE(near(centre(), Color(1, 1, 0.5f)));

    material->setTexture("_MainTex", solid(Color(0.2f, 0.6f, 1)));
    // Texture times colour: blue is 1 * 0.5, while red and green come straight from the texture.
    EXPECT_TRUE(near(centre(), Color(0.2f, 0.6f, 0.5f)));

    material->setTexture("_MainTex", Texture2D::white());
    EXPECT_TRUE(near(centre(), Color(1, 1, 0.5f)));
}

TEST_F(MainTextureTest, AGlobalTextureStandsInForAnUnsetOne) {
    Graphics::setGlobalTexture("_MainTex", solid(Color(0, 1, 0)));
    Color c = centre();
    // The global is not tied to this test's material, so white is put back for later draws.
    Graphics::setGlobalTexture("_MainTex", Texture2D::white());
    EXPECT_TRUE(near(c, Color(0, 1, 0)));
}

TEST_F(MainTextureTest, AVariantRunsOnlyWhileItsTextureIsTheDefault) {
    // The variant paints plain blue and the sampling path adds 0.5 green, so red ink gives (1,
    // 0.5, 0), and a black texture that is sampled gives (0, 0.5, 0), not blue.
    auto shader = Shader::parse("@property _Ink texture black\n@variant RT_NO_INK _Ink\n@vertex\n"
                                "void main() { gl_Position = rt_MatrixVP * (rt_ObjectToWorld * vec4(rt_Position, 1.0)); }\n"
                                "@fragment\nvoid main() {\n#ifdef RT_NO_INK\nfragColor = vec4(0, 0, 1, 1);\n#else\n"
                                "fragColor = texture(_Ink, vec2(0.5)) + vec4(0, 0.5, 0, 1);\n#endif\n}\n",
                                "ink.glsl");
    auto inked = std::make_shared<Material>(shader);
    findObjectOfType<MeshRenderer>()->setSharedMaterial(inked);
    EXPECT_TRUE(near(centre(), Color(0, 0, 1)));

    inked->setTexture("_Ink", solid(Color(1, 0, 0)));
    EXPECT_TRUE(near(centre(), Color(1, 0.5f, 0)));
    // Another black texture is not the default: it is sampled.
    inked->setTexture("_Ink", solid(Color(0, 0, 0)));
    EXPECT_TRUE(near(centre(), Color(0, 0.5f, 0)));

    // Putting the default object itself back brings the variant back, so the choice follows the
    // current texture and is not fixed at first use.
    inked->setTexture("_Ink", Texture2D::black());
    EXPECT_TRUE(near(centre(), Color(0, 0, 1)));
}

} // namespace
