// A known scene rendered for real on llvmpipe and checked by pixels.
#include "platform/image/image_io.h"
#include "platform/runtime/shared_random.h"
#include "render_fixture.h"
#include <filesystem>
#include <functional>
#include <unistd.h>

using namespace rt;
using namespace rt::test;

namespace {

const Color kTop(0.2f, 0.4f, 0.9f), kBottom(0.9f, 0.6f, 0.3f), kFog(0.8f, 0.8f, 0.85f);

class SceneRenderTest : public GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        camera = &mainCamera({0, 1, -5});
        camera->setFarClipPlane(500);

        auto sky = Material::create("Sky");
        sky->setColor("_TopColor", kTop);
        sky->setColor("_BottomColor", kBottom);
        RenderSettings::get().skybox = sky;
        RenderSettings::get().fog = true;
        RenderSettings::get().fogMode = FogMode::Linear;
        RenderSettings::get().fogColor = kFog;
        RenderSettings::get().fogStartDistance = 10;
        RenderSettings::get().fogEndDistance = 100;
        RenderSettings::get().ambientLight = Color(0.3f, 0.3f, 0.3f);

        auto& sun = GameObject::create("Sun");
        sun.transform().setRotation(Quaternion::euler(30, 20, 0));  // shining forward and down
        sun.addComponent<Light>();

        auto red = Material::create("Lit");
        red->setColor(Color(1, 0.1f, 0.1f));
        nearCube = &addCube("near", {0, 1, 0}, 1.5f, red);
        farCube = &addCube("far", {40, 1, 200}, 20, red);
    }

    GameObject& addCube(const std::string& name, Vector3 at, float size, std::shared_ptr<Material> m) {
        auto& g = GameObject::create(name);
        g.transform().setPosition(at);
        g.transform().setLocalScale(Vector3::one() * size);
        g.addComponent<MeshFilter>().setSharedMesh(Mesh::createCube());
        g.addComponent<MeshRenderer>().setSharedMaterial(std::move(m));
        return g;
    }

    Color at(const std::vector<uint8_t>& px, Vector3 world) {
        Vector3 s = camera->worldToScreenPoint(world);
        return pixel(px, int(s.x), int(s.y));
    }

    Camera* camera = nullptr;
    GameObject* nearCube = nullptr;
    GameObject* farCube = nullptr;
};

TEST_F(SceneRenderTest, SkyMeshAndFogLandWhereTheyShould) {
    Runtime::current().tick();
    std::vector<uint8_t> px = Graphics::readScreen();
    int w = Graphics::screenWidth(), h = Graphics::screenHeight();

    // The gradient is exact at the edges of a 60 degree view looking level.
    EXPECT_TRUE(near(pixel(px, w / 2, h - 1), kTop, 0.04f));
    EXPECT_TRUE(near(pixel(px, w / 2, 0), kBottom, 0.04f));

    Color cube = at(px, nearCube->transform().position());
    EXPECT_GT(cube.r, 0.5f);
    EXPECT_LT(cube.g, 0.2f);
    EXPECT_LT(cube.b, 0.2f);
    // Beside the near cube it is sky again.
    Vector3 side = camera->worldToScreenPoint({1.25f, 1, 0});
    EXPECT_GT(pixel(px, int(side.x), int(side.y)).b, 0.3f);

    // Past the fog's end the same red material is all fog.
    EXPECT_TRUE(near(at(px, farCube->transform().position() - Vector3(0, 0, 10)), kFog, 0.02f));
    EXPECT_EQ(Graphics::lastFrameStats().cameras, 1);
}

TEST_F(SceneRenderTest, ASkyCameraLeavesNothingOfWhatWasThereBefore) {
    // The camera no longer clears the colour under a sky: every pixel must be drawn over.
    const Color stale(1, 0, 1);
    Graphics::bindTarget(nullptr);
    Graphics::clear(true, true, stale);
    Runtime::current().tick();
    std::vector<uint8_t> px = Graphics::readScreen();
    int left = 0;
    for (int y = 0; y < Graphics::screenHeight(); ++y)
        for (int x = 0; x < Graphics::screenWidth(); ++x) left += near(pixel(px, x, y), stale, 0.1f);
    EXPECT_EQ(left, 0);
}

// The sky light falls on faces by which way they face: in full from above, half
// on upright faces (those turned from the sun after a turn are not left dark),
// none from below; and a scene's lighting holds only while it is enabled.
using SceneLightingTest = GlFixture;

TEST_F(SceneLightingTest, SkyLightLightsFacesByTheirTurnToTheSky) {
    auto& camObj = GameObject::create("Main Camera");
    camObj.setTag("MainCamera");
    camObj.transform().setPosition({0, 4, -6});
    camObj.transform().setRotation(Quaternion::euler(26.565f, 0, 0));
    Camera& camera = camObj.addComponent<Camera>();
    auto white = Material::create("Lit");
    white->setColor(Color(1, 1, 1));
    auto& cube = GameObject::create("cube");
    cube.transform().setPosition({0, 1, 0});
    cube.transform().setLocalScale(Vector3::one() * 1.5f);
    cube.addComponent<MeshFilter>().setSharedMesh(Mesh::createCube());
    cube.addComponent<MeshRenderer>().setSharedMaterial(white);
    auto& lightingObject = GameObject::create("Lighting");
    lightingObject.setActive(false);
    lightingObject.addComponent<SceneLighting>().set(Color(0.1f, 0.1f, 0.1f), Color(0.8f, 0.6f, 0.4f));
    lightingObject.setActive(true);
    EXPECT_TRUE(near(RenderSettings::get().skyLight, Color(0.8f, 0.6f, 0.4f), 1e-6f));

    auto face = [&](Vector3 world) {
        Vector3 p = camera.worldToScreenPoint(world);
        return pixel(Graphics::readScreen(), int(p.x), int(p.y));
    };
    Runtime::current().tick();  // no light in the scene: ambient and sky only
    EXPECT_TRUE(near(face({0, 1.75f, 0}), Color(0.9f, 0.7f, 0.5f)));      // top: all the sky
    EXPECT_TRUE(near(face({0, 1, -0.75f}), Color(0.5f, 0.4f, 0.3f)));     // upright: half of it

    lightingObject.setActive(false);
    EXPECT_TRUE(near(RenderSettings::get().ambientLight, Color(0.2f, 0.2f, 0.2f), 1e-6f));
    Runtime::current().tick();
    EXPECT_TRUE(near(face({0, 1, -0.75f}), Color(0.2f, 0.2f, 0.2f)));
}

TEST_F(SceneRenderTest, CurvedWorldBendsDistantGeometryDown) {
    // Bend only the far cube: at 200 ahead a small power drops it out of view.
    auto bent = Material::create("Lit");
    bent->setColor(Color(0, 1, 0));
    bent->setFloat("_CurvePower", 0.001f);
    bent->setVector("_CurveFactor", {0, -1, 0, 0});
    bent->setFloat("_CurveOffset", 0);
    farCube->getComponent<MeshRenderer>()->setSharedMaterial(bent);
    RenderSettings::get().fog = false;
    Runtime::current().tick();
    std::vector<uint8_t> px = Graphics::readScreen();
    Color straight = at(px, farCube->transform().position() - Vector3(0, 0, 10));
    EXPECT_LT(straight.g, 0.5f) << "the far cube should have moved down by about 36 units";
}

TEST_F(SceneRenderTest, ScreenshotIsAnUprightPng) {
    std::string dir = (std::filesystem::temp_directory_path() /
                       ("jr-render-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(dir);
    std::string path = dir + "/shot.png";
    Graphics::requestScreenshot(path);
    Runtime::current().tick();

    ImageData img = loadImage(path);  // rows from the bottom, like GL
    ASSERT_EQ(img.width, Graphics::screenWidth());
    ASSERT_EQ(img.height, Graphics::screenHeight());
    auto px = [&](int x, int y) {
        size_t i = (size_t(y) * size_t(img.width) + size_t(x)) * 4;
        return Color::from8(img.rgba[i], img.rgba[i + 1], img.rgba[i + 2], img.rgba[i + 3]);
    };
    EXPECT_TRUE(near(px(img.width / 2, img.height - 1), kTop, 0.04f));
    EXPECT_TRUE(near(px(img.width / 2, 0), kBottom, 0.04f));
    EXPECT_EQ(px(0, 0).a, 1.0f);
    std::filesystem::remove_all(dir);
}

TEST_F(SceneRenderTest, TranslucentJellyBlendsOverWhatIsBehind) {
    auto& g = GameObject::create("jelly");
    g.transform().setPosition({0, 1, -2});
    g.addComponent<MeshFilter>().setSharedMesh(Mesh::createSphere(0.5f));
    auto glossy = Material::create("Glossy");
    glossy->setColor(Color(0, 0, 1, 0.5f));
    g.addComponent<MeshRenderer>().setSharedMaterial(glossy);
    Runtime::current().tick();
    std::vector<uint8_t> px = Graphics::readScreen();
    Color c = at(px, {0, 1, -2});
    // Half blue over the red cube: both show.
    EXPECT_GT(c.r, 0.2f);
    EXPECT_GT(c.b, 0.2f);
}

} // namespace

namespace {

// What a runtime sets for the scene's look goes with it.
class RuntimeLookTest : public GlFixture {
protected:
    // A fresh runtime: `look` sets its render settings, then one frame of a grey cube
    // near the camera and one far down the view.
    std::vector<uint8_t> frame(const std::function<void()>& look) {
        Runtime::create({.fixedStep = true});
        look();
        mainCamera({0, 1, -5}).setFarClipPlane(500);
        auto grey = Material::create("Lit");
        grey->setColor(Color(0.6f, 0.6f, 0.6f));
        for (auto [at, size] : {std::pair{Vector3(0, 1, 0), 1.5f}, std::pair{Vector3(0, 1, 80), 12.0f}}) {
            auto& g = GameObject::create("cube");
            g.transform().setPosition(at);
            g.transform().setLocalScale(Vector3::one() * size);
            g.addComponent<MeshFilter>().setSharedMesh(Mesh::createCube());
            g.addComponent<MeshRenderer>().setSharedMaterial(grey);
        }
        Runtime::current().tick();
        return Graphics::readScreen();
    }
};

TEST_F(RuntimeLookTest, ANewRuntimeDrawsAsIfTheOneBeforeHadNeverSetItsLook) {
    auto plain = [] {};
    auto dim = [] { RenderSettings::get().ambientLight = Color(0.05f, 0.05f, 0.05f); };
    auto dusk = [] {
        RenderSettings& s = RenderSettings::get();
        s.fog = true;
        s.fogMode = FogMode::ExponentialSquared;
        s.fogColor = Color(0.9f, 0.2f, 0.1f);
        s.fogDensity = 0.03f;
        s.ambientLight = Color(0.8f, 0.8f, 0.2f);
        s.skyLight = Color(0, 0, 0.6f);
        auto sky = Material::create("Sky");
        sky->setColor("_TopColor", Color(0.1f, 0.9f, 0.1f));
        sky->setColor("_BottomColor", Color(0.9f, 0.1f, 0.9f));
        s.skybox = sky;
        auto& sun = GameObject::create("Sun");
        sun.transform().setRotation(Quaternion::euler(60, -40, 0));
        s.sun = Ref<Light>(&sun.addComponent<Light>());
    };
    const std::vector<uint8_t> plainFirst = frame(plain), dimFirst = frame(dim);
    const std::vector<uint8_t> duskFrame = frame(dusk);
    EXPECT_NE(dimFirst, plainFirst);
    EXPECT_NE(duskFrame, plainFirst);
    EXPECT_NE(duskFrame, dimFirst);
    // After the dusk runtime: the same pixels as before it, byte for byte.
    EXPECT_TRUE(frame(plain) == plainFirst);
    EXPECT_TRUE(frame(dim) == dimFirst);
}

TEST_F(RuntimeLookTest, ANewRuntimeFindsNoTraceOfTheRunBefore) {
    auto draws = [] { return std::vector<float>{Random::value(), Random::range(-5.0f, 5.0f), Random::value()}; };
    std::vector<float> freshDraws;
    const std::vector<uint8_t> plain = frame([&] { freshDraws = draws(); });

    // A run that leaves everything behind: an overlay painting the screen, a
    // pre-render callback, overdraw counting, a global, draws from the shared
    // random source, then (after its frame) a queued draw and an active target.
    int preRenders = 0;
    const std::vector<uint8_t> littered = frame([&] {
        Graphics::addOverlayPass([] { Graphics::clear(true, false, Color(1, 0, 1)); });
        Camera::addPreRenderCallback([&](Camera&) { ++preRenders; });
        Graphics::setOverdrawCounting(true);
        Graphics::setGlobalFloat("_LeftBehind", 1);
        for (int i = 0; i < 5; ++i) draws();
    });
    EXPECT_NE(littered, plain);
    EXPECT_EQ(preRenders, 1);
    auto white = Material::create("Unlit");
    Graphics::drawMesh(Mesh::createCube(), Matrix4x4::TRS({0, 1, 0}, Quaternion::identity(), Vector3::one() * 3), white);
    RenderTexture::setActive(std::make_shared<RenderTexture>(8, 8));

    std::shared_ptr<RenderTexture> activeAtStart;
    size_t globalsAtStart = 1;
    std::vector<float> drawsAtStart;
    const std::vector<uint8_t> after = frame([&] {
        activeAtStart = RenderTexture::active();
        globalsAtStart = Graphics::globals().size();
        drawsAtStart = draws();
    });
    EXPECT_EQ(activeAtStart, nullptr);
    EXPECT_EQ(globalsAtStart, 0u);
    EXPECT_EQ(drawsAtStart, freshDraws);
    EXPECT_EQ(preRenders, 1);
    EXPECT_TRUE(after == plain);
}

} // namespace
