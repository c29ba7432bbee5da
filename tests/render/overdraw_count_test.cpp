// The overdraw count on llvmpipe: fragments the depth test keeps count, those
// it rejects do not, and blended layers count one each.
#include "render_fixture.h"

using namespace rt;
using namespace rt::test;

namespace {

class OverdrawCountTest : public GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        camera = &mainCamera({0, 0, -10});
        RenderSettings::get().skybox = Material::create("Sky");
    }

    void quad(const std::string& shader, float z, float size) {
        auto& g = GameObject::create("quad");
        g.transform().setPosition({0, 0, z});
        g.transform().setLocalScale(Vector3::one() * size);
        g.addComponent<MeshFilter>().setSharedMesh(Mesh::createQuad());
        g.addComponent<MeshRenderer>().setSharedMaterial(Material::create(shader));
    }

    int count(const std::vector<uint8_t>& px, Vector3 world) {
        Vector3 s = camera->worldToScreenPoint(world);
        return px[(size_t(s.y) * size_t(Graphics::screenWidth()) + size_t(s.x)) * 4];
    }

    Camera* camera = nullptr;
};

TEST_F(OverdrawCountTest, CountsKeptOpaqueFragmentsAndEveryBlendedLayer) {
    quad("Lit", 0, 4);       // the nearer opaque quad, drawn first
    quad("Lit", 5, 8);       // hidden where the near one is
    quad("Glossy", -2, 2);   // translucent, in front of both
    Graphics::setOverdrawCounting(true);
    Runtime::current().tick();
    Graphics::setOverdrawCounting(false);
    std::vector<uint8_t> px = Graphics::readScreen();

    EXPECT_EQ(count(px, {0, 0, -2}), 2);       // near quad and the glossy one
    EXPECT_EQ(count(px, {1.5f, 1.5f, 0}), 1);  // near quad only: the far one fails the depth test
    Vector3 side(3.5f, 0, 5);
    EXPECT_EQ(count(px, side), 1);             // far quad only: the sky behind it fails
    Vector3 corner = camera->screenToWorldPoint({1, 1, 10});
    EXPECT_EQ(count(px, corner), 1);           // sky only

    // Counting leaves the picture alone once it is off.
    Runtime::current().tick();
    px = Graphics::readScreen();
    EXPECT_GT(int(px[(size_t(10) * size_t(Graphics::screenWidth()) + 10) * 4 + 2]), 100);  // the sky's blue
}

} // namespace
