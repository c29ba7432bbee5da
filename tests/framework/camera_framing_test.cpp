// Field of view by screen shape, widening and letterboxing on tall screens,
// the frustum watch in pixels and world units, and culling switched off.
#include <gtest/gtest.h>

#include "framework/camera/camera_aspect_controller.h"
#include "framework/camera/camera_aspect_fitter.h"
#include "framework/camera/camera_frustum_controller.h"
#include "framework/camera/disable_frustrum_culling.h"
#include "framework/camera/fov_controller.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/render/graphics.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/game_object.h"

using namespace TolvarLib;
using rt::Vector3;

namespace {

// Each test gets a fresh runtime and picks its own screen size, which the framing components turn
// into a field of view or viewport.
class FramingTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt::Log::setStderrEnabled(false);
        rt::Runtime::create({.fixedStep = true});
    }
    void TearDown() override {
        // Leaves the same screen size behind whatever shape the test chose.
        setScreen(540, 960);
        rt::Runtime::shutdown();
    }
    // A main camera on an inactive object, so framing components added to it act
    // when the object is switched on.
    static void setScreen(int w, int h) {
        // Input and graphics each take the size separately, so both are set together to keep them
        // in agreement.
        rt::Input::setScreenSize(w, h);
        rt::Graphics::setScreenSize(w, h);
    }
    // The caller adds its components and then activates the object. Each call makes another object
    // tagged as the main camera, so a test that needs a second one destroys the first beforehand.
    rt::Camera& mainCamera(int w, int h, float fov = 60) {
        setScreen(w, h);
        auto& go = rt::GameObject::create("Main Camera");
        go.setTag("MainCamera");
        go.setActive(false);
        auto& cam = go.addComponent<rt::Camera>();
        cam.setFieldOfView(fov);
        return cam;
    }
};

TEST_F(FramingTest, FieldOfViewFollowsTheScreenShape) {
    // Width over height decides: about 0.45 to 0.47 gives 65, 0.5625 gives 60, and 0.75 or wider
    // gives 55. The camera starts at 40, which is none of these, so a match means the controller
    // set it.
    struct Case {
        int w, h;
        float fov;
    } cases[] = {{1080, 2280, 65}, {1080, 2400, 65}, {1170, 2532, 65}, {1080, 1920, 60},
                 {540, 960, 60},   {720, 1280, 60},  {1536, 2048, 55}, {2048, 1536, 55}};
    for (const Case& c : cases) {
        auto& cam = mainCamera(c.w, c.h, 40);
        auto& fov = cam.gameObject().addComponent<FOVController>();
        cam.gameObject().setActive(true);
        EXPECT_FLOAT_EQ(fov.currentFOV(), c.fov) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(cam.fieldOfView(), c.fov) << c.w << "x" << c.h;
        rt::destroyImmediate(cam.gameObject());
    }
}

TEST_F(FramingTest, FitterWidensOnlyBelowHalfAndTakesTheOtherCameras) {
    auto& other = rt::GameObject::create("Effects").addComponent<rt::Camera>();
    other.setFieldOfView(30);
    auto& cam = mainCamera(1080, 2400, 60);
    cam.gameObject().addComponent<CameraAspectFitter>().setOtherCameras({rt::Ref<rt::Camera>(&other)});
    cam.gameObject().setActive(true);
    // The amount added is twice the main camera's field of view times the shortfall from 750:1334:
    // 120 * (0.5622 - 0.45) = 13.47 degrees. The other camera gains the same degrees, not a share
    // of its own 30, so it ends near 43.47.
    const float twice = 2 * 60 * (750.0f / 1334 - 0.45f);
    EXPECT_NEAR(cam.fieldOfView(), 73.47f, 0.01f);
    EXPECT_NEAR(other.fieldOfView(), 30 + twice, 1e-3f);
    rt::destroyImmediate(cam.gameObject());

    // At 0.5625 the same formula would give about 59.97, so an exact 60 shows that this shape is
    // left untouched.
    auto& ordinary = mainCamera(1080, 1920, 60);
    ordinary.gameObject().addComponent<CameraAspectFitter>();
    ordinary.gameObject().setActive(true);
    EXPECT_FLOAT_EQ(ordinary.fieldOfView(), 60);
}

TEST_F(FramingTest, AspectControllerLetterboxesTallScreens) {
    auto& cam = mainCamera(1080, 2400);
    cam.gameObject().addComponent<CameraAspectController>();
    cam.gameObject().setActive(true);
    rt::Runtime::current().tick();
    // The height is the screen's ratio over the reference ratio, 0.45 / 0.5622 = 0.8004, and the
    // rest is split evenly above and below: (1 - 0.8004) / 2 = 0.0998.
    EXPECT_NEAR(cam.rect().height, 0.8004f, 1e-4f);
    EXPECT_NEAR(cam.rect().y, 0.0998f, 1e-4f);
    EXPECT_EQ(cam.rect().x, 0);
    EXPECT_EQ(cam.rect().width, 1);
    EXPECT_EQ(CameraAspectController::viewportFor(1080.0f / 1920), rt::ViewportRect{});
    EXPECT_EQ(CameraAspectController::viewportFor(1080.0f / 2160), rt::ViewportRect{}) << "exactly 1:2 is not narrow";
}

// With a 90 degree view on a square screen, the visible half width and half height at any depth
// equal that depth, so the expected edges can be read straight off the target's z.
class FrustumTest : public FramingTest {
protected:
    void SetUp() override {
        FramingTest::SetUp();
        cam = &mainCamera(1000, 1000, 90);  // square: half extent = depth
        cam->setNearClipPlane(0.5f);
        cam->setFarClipPlane(100);
        target = &rt::GameObject::create("Target");
        watch = &cam->gameObject().addComponent<CameraFrustumController>();
        watch->setTarget(&target->transform());
        cam->gameObject().setActive(true);
        rt::Runtime::current().tick();
    }
    // Refreshes by hand after the move, so the answer and the edges read afterwards belong to this
    // position without another tick.
    bool insideAt(Vector3 p) {
        target->transform().setPosition(p);
        watch->refresh();
        return watch->isInside();
    }
    rt::Camera* cam = nullptr;
    rt::GameObject* target = nullptr;
    CameraFrustumController* watch = nullptr;
};

TEST_F(FrustumTest, UnitModeMeasuresAtTheTargetsDepth) {
    EXPECT_TRUE(insideAt({0, 0, 10}));
    EXPECT_NEAR(watch->viewportPosition().x, 0, 1e-4f);
    EXPECT_NEAR(watch->viewportPosition().y, 0, 1e-4f);
    EXPECT_NEAR(watch->viewportPosition().z, 10, 1e-4f);
    EXPECT_NEAR(watch->leftEdge().x, -10, 1e-3f);
    EXPECT_NEAR(watch->topEdge().y, 10, 1e-3f);

    // The edge is read while the watch still holds the refresh at depth 10, so the target lands
    // exactly on the border at x = -10.
    EXPECT_TRUE(insideAt({watch->leftEdge().x, 0, 10}));  // the edge itself is inside
    EXPECT_TRUE(insideAt({watch->rightEdge().x, 3, 10}));
    EXPECT_NEAR(watch->viewportPosition().x, 1, 1e-4f);
    // Unit points count from the left and bottom edges: at (10, 3) with edges at -10 that is 10 +
    // 10 = 20 and 3 + 10 = 13.
    EXPECT_NEAR(watch->unitPoint().x, 20, 1e-3f);
    EXPECT_NEAR(watch->unitPoint().y, 13, 1e-3f);
    EXPECT_FALSE(insideAt({10.5f, 0, 10}));
    EXPECT_FALSE(insideAt({0, 0, -2}));   // behind the camera
    EXPECT_FALSE(insideAt({0, 0, 0.2f})); // nearer than the near plane
    EXPECT_TRUE(insideAt({0, 0, 0.5f}));   // on the near plane
    // Corners belong to the far plane, not to the target's depth: the target was last at 0.5, yet
    // they lie at 100, the far clip distance.
    struct Corner {
        Vector3 (CameraFrustumController::*get)() const;
        Vector3 at;
    } corners[] = {
        {&CameraFrustumController::topRight, {100, 100, 100}},     {&CameraFrustumController::topLeft, {-100, 100, 100}},
        {&CameraFrustumController::bottomRight, {100, -100, 100}}, {&CameraFrustumController::bottomLeft, {-100, -100, 100}},
        {&CameraFrustumController::midRight, {100, 0, 100}},       {&CameraFrustumController::midLeft, {-100, 0, 100}},
    };
    for (const Corner& c : corners) EXPECT_LT(((watch->*c.get)() - c.at).magnitude(), 1e-2f) << c.at.x << " " << c.at.y;

    watch->setEnabled(false);
    // The edge was not zero before, so a disabled watch must not go on reporting its last
    // measurement.
    EXPECT_EQ(watch->rightEdge(), Vector3());
}

TEST_F(FrustumTest, PixelModeAndUnknownModes) {
    watch->setScreenEdgeControlType(ScreenEdgeControlType::PixelPoint);
    EXPECT_TRUE(insideAt({0, 0, 10}));
    EXPECT_NEAR(watch->screenPoint().x, 500, 0.5f);
    EXPECT_NEAR(watch->screenPoint().y, 500, 0.5f);
    EXPECT_NEAR(watch->screenPoint().z, 10, 1e-3f);
    // Projects to 500 + 500 * 11 / 10 = 1050 pixels, beyond the 1000 pixel screen.
    EXPECT_FALSE(insideAt({11, 0, 10}));
    EXPECT_FALSE(insideAt({0, 0, -10}));
    EXPECT_FALSE(insideAt({0, 0, 150}));  // past the far plane
    // A mode outside the enum counts as outside, even at the point that was inside a moment ago.
    watch->setScreenEdgeControlType(static_cast<ScreenEdgeControlType>(7));
    EXPECT_FALSE(insideAt({0, 0, 10}));
}

TEST_F(FramingTest, CullingBoxReachesBehindAndFarAhead) {
    auto& cam = mainCamera(540, 960);
    cam.gameObject().addComponent<DisableFrustrumCulling>();
    cam.gameObject().setActive(true);
    rt::Runtime::current().tick();  // start subscribes
    // Raises the pre-render event by hand, since the culling matrix is read directly afterwards.
    // It has to follow the tick, or nobody is listening yet.
    rt::Camera::notifyPreRender(cam);
    const rt::Matrix4x4 m = cam.cullingMatrix();
    for (Vector3 p : {Vector3(0, 0, -40000), Vector3(0, 0, 40000), Vector3(90000, -90000, 10)}) {
        rt::Vector4 c = m * rt::Vector4(p.x, p.y, p.z, 1);
        // After the division by w, a coordinate between -1 and 1 is within the culling volume. An
        // ordinary perspective matrix would reject the point 40000 behind the camera.
        EXPECT_LE(std::abs(c.x / c.w), 1.0f) << p.z;
        EXPECT_LE(std::abs(c.z / c.w), 1.0f) << p.z;
    }
    // The box is large but finite: 60000 ahead falls outside it.
    rt::Vector4 far = m * rt::Vector4(0, 0, 60000, 1);
    EXPECT_GT(std::abs(far.z / far.w), 1.0f);
}

} // namespace
