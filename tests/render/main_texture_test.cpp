// Draws whose _MainTex is the white default skip the sample; any other texture,
// set on the material or as a global, is still sampled.
#include "render_fixture.h"

using namespace rt;
using namespace rt::test;

namespace {

class MainTextureTest : public GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        auto& camObj = GameObject::create("Main Camera");
        camObj.setTag("MainCamera");
        camObj.transform().setPosition({0, 0, -3});
        camObj.addComponent<Camera>().setBackgroundColor(Color(0, 0, 0));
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
    EXPECT_TRUE(near(centre(), Color(0.2f, 0.6f, 0.5f)));

    material->setTexture("_MainTex", Texture2D::white());
    EXPECT_TRUE(near(centre(), Color(1, 1, 0.5f)));
}

TEST_F(MainTextureTest, AGlobalTextureStandsInForAnUnsetOne) {
    Graphics::setGlobalTexture("_MainTex", solid(Color(0, 1, 0)));
    Color c = centre();
    Graphics::setGlobalTexture("_MainTex", Texture2D::white());
    EXPECT_TRUE(near(c, Color(0, 1, 0)));
}

} // namespace
