// The object hand-off: the traveller flies from one object to the other on the
// camera manager, the first rides hidden under the player meanwhile.
#include "framework/camera/camera_manager.h"
#include "framework/scenes/custom_transition.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/game_object.h"
#include <gtest/gtest.h>

using namespace TolvarLib;

namespace {

class CustomTransitionTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt::Runtime::create({.fixedStep = true});
        rt::GameObject::create("Cameras").setTag(CameraManager::PARENT_TAG);
        manager = &rt::GameObject::create("CameraManager").addComponent<CameraManager>();
        player = &rt::GameObject::create("Player");
        player->setTag("Player");
        home = &rt::GameObject::create("Home");
        from = &rt::GameObject::create("From");
        from->transform().setParent(&home->transform());
        from->transform().setPosition({0, 0, 0});
        to = &rt::GameObject::create("To");
        to->transform().setPosition({0, 0, 12});
        to->transform().setRotation(rt::Quaternion::euler(0, 90, 0));
        to->setActive(false);
        traveller = &rt::GameObject::create("Traveller");
        traveller->setActive(false);
        rt::Runtime::current().tick();  // a frame, so frame time is 1/60 s
    }
    void TearDown() override { rt::Runtime::shutdown(); }
    void start(float duration) {
        hand.transition(*traveller, *from, *to, duration, [this](rt::GameObject* arrived) {
            done.push_back(arrived);
            doneAtFrame = frames;
        });
    }
    void tick() {
        ++frames;
        rt::Runtime::current().tick();
    }

    CameraManager* manager = nullptr;
    rt::GameObject *player = nullptr, *home = nullptr, *from = nullptr, *to = nullptr, *traveller = nullptr;
    CustomTransition hand;
    std::vector<rt::GameObject*> done;
    int frames = 0, doneAtFrame = -1;
};

TEST_F(CustomTransitionTest, TravellerFliesOverTheDurationThenHandsOver) {
    start(2);
    // First step at once: the source rides hidden under the player, the traveller shows.
    EXPECT_EQ(from->transform().parent(), &player->transform());
    EXPECT_FALSE(from->activeSelf());
    EXPECT_TRUE(traveller->activeSelf());
    EXPECT_GT(traveller->transform().position().z, 0);
    for (int i = 0; i < 59; ++i) tick();  // one second of frame time, with the first step
    EXPECT_NEAR(traveller->transform().position().z, 6, 1e-3f);
    EXPECT_TRUE(done.empty());
    while (done.empty() && frames < 200) tick();
    EXPECT_EQ(doneAtFrame, 119);  // the step that adds up two seconds
    EXPECT_EQ(done, (std::vector<rt::GameObject*>{to}));
    EXPECT_NEAR(traveller->transform().position().z, 12, 1e-3f);
    EXPECT_LT(rt::Quaternion::angle(traveller->transform().rotation(), to->transform().rotation()), 0.01f);
    EXPECT_EQ(from->transform().parent(), &home->transform());
    EXPECT_FALSE(traveller->activeSelf());
    EXPECT_TRUE(to->activeSelf());
}

TEST_F(CustomTransitionTest, ZeroDurationArrivesInTheFirstStep) {
    start(0);
    EXPECT_EQ(done, (std::vector<rt::GameObject*>{to}));
    EXPECT_NEAR(traveller->transform().position().z, 12, 1e-3f);
}

TEST_F(CustomTransitionTest, EndsWhenTheCameraManagerGoes) {
    start(2);
    rt::destroy(manager->gameObject());
    for (int i = 0; i < 200; ++i) tick();
    EXPECT_TRUE(done.empty());
    EXPECT_LT(traveller->transform().position().z, 1);
}

} // namespace
