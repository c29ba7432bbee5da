// Rays from the main camera through the pointer: onto planes and into layers.
#include "expect_near.h"
#include "framework/core/physics_helper.h"
#include "platform/input/scripted_input.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"
#include "platform/render/graphics.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/game_object.h"
#include <gtest/gtest.h>

using namespace TolvarLib;

namespace {

class PhysicsHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt::Graphics::useNullDevice();
        rt::Graphics::setScreenSize(540, 960);
        rt::Runtime::create({.fixedStep = true});
        auto& cam = rt::GameObject::create("Main Camera");
        cam.setTag("MainCamera");
        cam.addComponent<rt::Camera>();  // at the origin, looking along +z
        rt::ScriptedInput::instance().pointerMove({270, 480});  // the screen's centre
        rt::Runtime::current().tick();
    }
    void TearDown() override { rt::Runtime::shutdown(); }
    static void box(float z, int layer) {
        auto& b = rt::GameObject::create("Box");
        b.setLayer(layer);
        b.transform().setPosition({0, 0, z});
        b.addComponent<rt::BoxCollider>().size = {4, 4, 1};
    }
};

TEST_F(PhysicsHelperTest, PlanePointIsWhereverTheIntersectionSays) {
    expectNear(PhysicsHelper::raycastPlane(rt::Plane({0, 0, -1}, rt::Vector3{0, 0, 10})), {0, 0, 10}, 1e-3f);
    // Not consulted: a plane behind the camera gives a point behind it, a parallel one the ray's origin.
    expectNear(PhysicsHelper::raycastPlane(rt::Plane({0, 0, 1}, rt::Vector3{0, 0, -5}), {270, 480, 0}), {0, 0, -5}, 1e-3f);
    rt::Vector3 origin = rt::Camera::main()->screenPointToRay(rt::Vector3{270, 480, 0}).origin;
    expectNear(PhysicsHelper::raycastPlane(rt::Plane({1, 0, 0}, rt::Vector3{5, 0, 0}), {270, 480, 0}), origin, 1e-3f);
}

TEST_F(PhysicsHelperTest, LayerRayHitsWithinAThousandUnitsOnTheMaskOnly) {
    box(20, 5);
    box(1200, 6);
    auto hit = PhysicsHelper::raycast(1 << 5);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.z, 19.5f, 1e-3f);
    EXPECT_FALSE(PhysicsHelper::raycast(1 << 7));
    EXPECT_FALSE(PhysicsHelper::raycast(1 << 6));  // beyond 1000
}

} // namespace
