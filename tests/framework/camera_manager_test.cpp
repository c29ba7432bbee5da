/*
 * Checks how the camera manager changes the camera in use: at once, by a timed flight of a
 * separate transition camera, or through a push and pop stack. The fixture lays out the scene by
 * hand, and cameras can be looked up by kind only after initialize has collected them. The tests
 * then drive the manager by direct calls or a dispatched event, advance fixed frames, and read
 * back the current camera and which objects are switched on. The last two look at the cameras
 * themselves: their place relative to a target, and a rig loaded from a document.
 */
#include "expect_near.h"
#include <gtest/gtest.h>

#include "framework/camera/camera_manager.h"
#include "framework/core/listener_helpers.h"
#include "platform/assets/document.h"
#include "platform/log/log.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/game_object.h"
#include <stdexcept>

using namespace TolvarLib;
using rt::Quaternion;
using rt::Vector3;

namespace {


// A camera parent, the manager, a transition camera with its motion path and a
// stack camera, as a scene lays them out.
class CameraManagerTest : public ::testing::Test {
protected:
    // The runtime has to exist before the game objects are created. The tag is the manager's only
    // lead to the parent, which it is never handed directly. The stack camera starts switched off
    // so that a test can see initialize turn it on.
    void SetUp() override {
        rt::Log::setStderrEnabled(false);
        rt::Runtime::create({.fixedStep = true});
        parent = &rt::GameObject::create("Cameras");
        parent->setTag(CameraManager::PARENT_TAG);
        manager = &rt::GameObject::create("CameraManager").addComponent<CameraManager>();
        flight = &makeCamera("Flight", CameraType::Transition, {0, 0, 0}, 60);
        flight->gameObject().addComponent<MotionPath>();
        stack = &rt::GameObject::create("Stack").addComponent<rt::Camera>();
        stack->gameObject().setActive(false);
        manager->setTransitionCamera(flight);
        manager->setStackCamera(stack);
    }
    void TearDown() override { rt::Runtime::shutdown(); }

    // The parent is set before the position, so the position passed in is the one the camera ends
    // up with. The kind must be set before initialize, which registers cameras by it.
    BaseCamera& makeCamera(const std::string& name, CameraType type, Vector3 position, float fov,
                           rt::GameObject* under = nullptr) {
        auto& object = rt::GameObject::create(name);
        if (under) object.transform().setParent(&under->transform());
        object.transform().setPosition(position);
        object.addComponent<rt::Camera>().setFieldOfView(fov);
        auto& camera = object.addComponent<BaseCamera>();
        camera.awake();  // takes the camera added after it was created
        camera.setType(type);
        return camera;
    }
    // Main at the origin, Gameplay at (10, 0, 0) turned and with a narrower view.
    void standardSet() {
        // Main is handed to initialize, while Gameplay is left to be found under the tagged
        // parent, so both ways in are used. The turn of 90 degrees and the change from 60 to 40
        // give a flight something to blend besides the 10 units along x.
        main = &makeCamera("MainCam", CameraType::Main, {0, 0, 0}, 60);
        gameplay = &makeCamera("GameplayCam", CameraType::Gameplay, {10, 0, 0}, 40, parent);
        gameplay->transform().setRotation(Quaternion::euler({0, 90, 0}));
        manager->initialize({main});
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) rt::Runtime::current().tick();
    }
    static bool on(const BaseCamera& c) { return c.gameObject().activeSelf(); }

    rt::GameObject* parent = nullptr;
    CameraManager* manager = nullptr;
    BaseCamera* flight = nullptr;
    rt::Camera* stack = nullptr;
    // Null until a test builds them. These pointers do not own the cameras and dangle once a test
    // destroys the object.
    BaseCamera* main = nullptr;
    BaseCamera* gameplay = nullptr;
};

TEST_F(CameraManagerTest, InitializeGathersRegistersAndSwitchesOff) {
    rt::LogCapture log;
    auto& loose = makeCamera("Loose", CameraType::Menu, {3, 4, 5}, 60);
    main = &makeCamera("MainCam", CameraType::Main, {0, 0, 0}, 60);
    gameplay = &makeCamera("GameplayCam", CameraType::Gameplay, {10, 0, 0}, 40, parent);
    manager->initialize({&loose, main});
    // Two given and one found under the parent make three. The given ones are moved under that
    // parent too, yet must not be listed twice.
    ASSERT_EQ(manager->selectedCameras().size(), 3u);
    EXPECT_EQ(manager->selectedCameras()[2].get(), gameplay);  // parent's children follow the given ones
    EXPECT_EQ(loose.transform().parent(), &parent->transform());
    EXPECT_EQ(loose.transform().position(), Vector3(3, 4, 5));
    EXPECT_EQ(&manager->bringCamera(CameraType::Menu), &loose);
    EXPECT_EQ(&manager->bringCamera(CameraType::Gameplay), gameplay);
    EXPECT_FALSE(on(loose) || on(*main) || on(*gameplay) || on(*flight));
    EXPECT_TRUE(stack->gameObject().activeSelf());
    EXPECT_TRUE(log.contains(rt::LogLevel::Info, " GameplayCam"));
}

// A kind has one slot in the lookup, so the camera registered last takes it over from the earlier
// one.
TEST_F(CameraManagerTest, InitializeWithTwoCamerasOfOneKindRegistersTheLater) {
    auto& first = makeCamera("First", CameraType::Menu, {}, 60);
    auto& second = makeCamera("Second", CameraType::Menu, {}, 60);
    manager->initialize({&first, &second});
    EXPECT_EQ(&manager->bringCamera(CameraType::Menu), &second);
}

TEST_F(CameraManagerTest, BringCameraNamesTheMissingKind) {
    // The inner handler checks the exact text, then rethrows so that EXPECT_THROW can check the
    // type. Nothing is registered yet, because initialize has not been called.
    EXPECT_THROW(
        {
            try {
                manager->bringCamera(CameraType::Gameplay);
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "[CameraManager::bringCamera] 'Gameplay' camera cannot be found!");
                throw;
            }
        },
        std::runtime_error);
    standardSet();
    manager->switchCamera(CameraType::Main, 0, rt::Ease::Linear);
    // Gameplay was registered and is destroyed here, so the lookup must notice a dead camera as
    // well as one that was never there. Both calls have to fail before they change anything, which
    // is why Main stays current and on.
    rt::destroyImmediate(gameplay->gameObject());
    EXPECT_THROW(manager->switchCamera(CameraType::Gameplay, 0, rt::Ease::Linear), std::runtime_error);
    EXPECT_THROW(manager->pushCamera(CameraType::Gameplay), std::runtime_error);
    EXPECT_EQ(manager->currentCamera(), main);
    EXPECT_TRUE(on(*main));
    EXPECT_EQ(manager->stackSize(), 0u);
}

// No current camera (none yet, or destroyed): on at once whatever the duration.
TEST_F(CameraManagerTest, SwitchWithoutCurrentCameraIsImmediate) {
    standardSet();
    int calls = 0;
    manager->switchCamera(CameraType::Main, 1, rt::Ease::Linear, [&] { ++calls; });
    EXPECT_EQ(manager->currentCamera(), main);
    EXPECT_TRUE(on(*main));
    EXPECT_EQ(calls, 1);

    // The manager still had this camera as current, so it must notice the loss and not start a
    // flight from it. The main pointer dangles from here on and is not used again.
    rt::destroyImmediate(main->gameObject());
    manager->switchCamera(CameraType::Gameplay, 1, rt::Ease::Linear, [&] { ++calls; });
    EXPECT_EQ(manager->currentCamera(), gameplay);
    EXPECT_TRUE(on(*gameplay));
    EXPECT_FALSE(on(*flight));
    EXPECT_EQ(calls, 2);
}

TEST_F(CameraManagerTest, SwitchWithZeroDurationIsImmediateAndBecomesTheNextStart) {
    standardSet();
    manager->switchCamera(CameraType::Main, 0, rt::Ease::Linear);
    int calls = 0;
    manager->switchCamera(CameraType::Gameplay, 0, rt::Ease::Linear, [&] { ++calls; });
    EXPECT_EQ(manager->currentCamera(), gameplay);
    EXPECT_TRUE(on(*gameplay));
    EXPECT_FALSE(on(*main));
    EXPECT_EQ(calls, 1);
    manager->switchCamera(CameraType::Main, 0, rt::Ease::Linear);
    EXPECT_FALSE(on(*gameplay));
    EXPECT_TRUE(on(*main));
}

TEST_F(CameraManagerTest, TransitionKeepsTheOldCameraCurrentUntilThePositionTweenEnds) {
    standardSet();
    manager->switchCamera(CameraType::Main, 0, rt::Ease::Linear);
    int calls = 0;
    manager->switchCamera(CameraType::Gameplay, 1, rt::Ease::InOutSine, [&] { ++calls; });
    // During the flight the current camera and the visible one differ: Main is still current but
    // switched off, and the transition camera shows. Code that reads currentCamera meanwhile gets
    // the camera being left.
    EXPECT_EQ(manager->currentCamera(), main);
    EXPECT_FALSE(on(*main));
    EXPECT_TRUE(on(*flight));
    EXPECT_EQ(flight->transform().position(), Vector3(0, 0, 0));

    ticks(59);  // a 1 s tween made between frames ends in frame 60
    EXPECT_EQ(manager->currentCamera(), main);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(on(*gameplay));
    ticks(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(manager->currentCamera(), gameplay);
    EXPECT_TRUE(on(*gameplay));
    EXPECT_FALSE(on(*flight));
    // The transition camera must end where Gameplay stands, with its turn and its field of view
    // (60 down to 40), or the handover would show as a jump.
    expectNear(flight->transform().position(), Vector3(10, 0, 0), 1e-3f);
    EXPECT_LT(Quaternion::angle(flight->transform().rotation(), gameplay->transform().rotation()), 0.1f);
    EXPECT_NEAR(flight->cam()->fieldOfView(), 40.0f, 1e-3f);
}

TEST_F(CameraManagerTest, ChangeCameraEventFliesLinearlyOverOneSecond) {
    standardSet();
    manager->switchCamera(CameraType::Main, 0, rt::Ease::Linear);
    auto* bus = SingletonDontDestroy<Dispatcher>::instance();
    // The event carries only the kind, so the duration and the linear ease come from the manager.
    // After 30 of 60 frames that gives 10 * 0.5 = 5, where a quadratic ease-out would already be
    // at 7.5.
    bus->dispatch(nullptr, Event<CameraType>(CameraManager::CHANGE_CAMERA, CameraType::Gameplay));
    EXPECT_TRUE(on(*flight));
    ticks(30);
    expectNear(flight->transform().position(), Vector3(5, 0, 0), 1e-3f);  // linear, not the default ease-out
    ticks(30);
    EXPECT_EQ(manager->currentCamera(), gameplay);

    manager->gameObject().setActive(false);  // no longer listening
    bus->dispatch(nullptr, Event<CameraType>(CameraManager::CHANGE_CAMERA, CameraType::Main));
    // A flight that starts switches the transition camera on within the dispatch, as above, so
    // finding it off at once shows that the event was ignored.
    EXPECT_FALSE(on(*flight));
    EXPECT_EQ(manager->currentCamera(), gameplay);
}

TEST_F(CameraManagerTest, PushAndPop) {
    standardSet();
    manager->switchCamera(CameraType::Main, 0, rt::Ease::Linear);
    manager->pushCamera(CameraType::Gameplay);
    EXPECT_EQ(manager->currentCamera(), gameplay);
    EXPECT_TRUE(on(*gameplay));
    EXPECT_FALSE(on(*main));
    EXPECT_EQ(manager->stackSize(), 1u);
    // Pop uses up the entry the push left and returns to the camera shown before it. On an empty
    // stack it throws instead of quietly doing nothing.
    manager->popCamera();
    EXPECT_EQ(manager->currentCamera(), main);
    EXPECT_TRUE(on(*main));
    EXPECT_FALSE(on(*gameplay));
    EXPECT_EQ(manager->stackSize(), 0u);
    EXPECT_THROW(manager->popCamera(), std::logic_error);
}

// Pushing the current camera's own kind stacks it and keeps it on; it is then
// on the stack, so a further push changes nothing.
TEST_F(CameraManagerTest, PushOfTheCurrentKindThenAnyPushDoesNothing) {
    standardSet();
    manager->switchCamera(CameraType::Main, 0, rt::Ease::Linear);
    manager->pushCamera(CameraType::Main);
    EXPECT_EQ(manager->stackSize(), 1u);
    EXPECT_TRUE(on(*main));
    EXPECT_EQ(manager->currentCamera(), main);
    manager->pushCamera(CameraType::Gameplay);
    EXPECT_EQ(manager->stackSize(), 1u);
    EXPECT_EQ(manager->currentCamera(), main);
    EXPECT_FALSE(on(*gameplay));
}

TEST_F(CameraManagerTest, CamerasPlaceThemselvesAtTheirTargetOffset) {
    auto& target = rt::GameObject::create("Target").transform();
    target.setPosition({1, 0, 0});
    target.setRotation(Quaternion::euler({0, 90, 0}));  // local +z is world +x
    auto& follow = makeCamera("Follow", CameraType::Menu, {}, 60);
    follow.setCameraBehaviour(CameraBehaviour::Follow);
    follow.setTarget(&target);
    follow.setTargetOffset({0, 1, -2});
    auto& placed = makeCamera("Placed", CameraType::End, {}, 60);
    placed.setCameraBehaviour(CameraBehaviour::SetPosition);
    placed.setTarget(&target);
    placed.setTargetOffset({0, 0, 3});
    manager->initialize({&follow, &placed});
    manager->switchCamera(CameraType::Menu, 0, rt::Ease::Linear);
    ticks(1);
    // The offset turns with the target: (0, 1, -2) becomes (-2, 1, 0) in world axes, and the
    // target at (1, 0, 0) makes it (-1, 1, 0). localPosition is measured in the target's axes, so
    // it gives the offset back.
    expectNear(follow.transform().position(), Vector3(-1, 1, 0), 1e-3f);
    expectNear(follow.localPosition(), Vector3(0, 1, -2), 1e-3f);
    target.setPosition({2, 0, 0});
    ticks(1);
    expectNear(follow.transform().position(), Vector3(0, 1, 0), 1e-3f);
    expectNear(placed.transform().position(), Vector3(0, 0, 0), 1e-3f);  // only placed when switched to
    manager->switchCamera(CameraType::End, 0, rt::Ease::Linear);
    // No tick is needed, as the switch itself places the camera: (0, 0, 3) turns into (3, 0, 0),
    // and the target's (2, 0, 0) makes it (5, 0, 0).
    expectNear(placed.transform().position(), Vector3(5, 0, 0), 1e-3f);
}

// A camera rig as designers write it: the manager names its transition
// camera and stack camera by local id; the cameras take their kinds by name.
TEST_F(CameraManagerTest, RigFromADocument) {
    // Manager comes first in the text, so its two references name ids that appear only later and
    // must still resolve. The ids sit on components, not objects, so "#fly" leads to the
    // BaseCamera itself.
    auto rig = rt::Template::fromText(R"({"objects": [{"name": "Rig", "children": [
        {"name": "Manager", "components": [{"type": "CameraManager",
            "fields": {"_transitionCamera": "#fly", "_stackCamera": "#ui"}}]},
        {"name": "Fly", "components": [{"type": "Camera"}, {"type": "MotionPath"},
            {"type": "BaseCamera", "id": "fly", "fields": {"_type": "Transition"}}]},
        {"name": "UI", "components": [{"type": "Camera", "id": "ui"}]},
        {"name": "Menu", "components": [{"type": "Camera", "fields": {"_fieldOfView": 35}},
            {"type": "BaseCamera", "id": "menu", "fields": {"_type": "Menu", "_cameraBehaviour": "Follow",
                "_targetOffset": [0, 1, 2]}}]}]}]})", "rig");
    auto& root = rt::instantiate(*rig);
    auto* loaded = root.transform().find("Manager")->gameObject().getComponent<CameraManager>();
    auto* menu = root.transform().find("Menu")->gameObject().getComponent<BaseCamera>();
    ASSERT_TRUE(loaded && menu);
    EXPECT_EQ(loaded->transitionCamera()->name(), "Fly");
    EXPECT_EQ(menu->type(), CameraType::Menu);
    EXPECT_EQ(menu->cameraBehaviour(), CameraBehaviour::Follow);
    EXPECT_EQ(menu->targetOffset(), Vector3(0, 1, 2));
    // makeCamera has to call awake by hand to connect the Camera. Here instantiate alone must do
    // it, and the 35 shows that the document's own camera was taken.
    ASSERT_NE(menu->cam(), nullptr);
    EXPECT_EQ(menu->cam()->fieldOfView(), 35.0f);
}

} // namespace
