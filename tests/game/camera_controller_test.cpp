/*
 * Checks where the race camera sits: on a mount behind the racer during the race, then blended to
 * a mount in front of it after the finish. Both mounts are children of the player's racer, so the
 * expected pose moves with it and is read from the mounts after a tick. The blend is endLerp,
 * where 0 is the playing mount and 1 the end mount; the finish event starts it and the
 * level-loaded event puts it back to 0.
 */
#include "expect_near.h"
#include "race_fixture.h"

#include "game/race/camera_controller.h"

using namespace race_test;
using rt::Quaternion;
using rt::Vector3;

namespace {


// The race camera in a generated level, with mounts behind and in front of the player's racer.
class CameraControllerTest : public LevelWorld {
protected:
    void SetUp() override {
        LevelWorld::SetUp();
        camera = &rt::GameObject::create("RaceCamera").addComponent<CameraController>();
        // Starts away from both mounts, so a camera that is never moved cannot pass expectOn.
        camera->transform().setPosition({7, 7, 7});
        LevelGenerator& generator = generate(makeLevel({{200}}, {}));
        racer = generator.player()->jellyRacer();
        playing = &mount("Playing", {0, 3, -6}, Quaternion::identity());
        end = &mount("End", {0, 2, 6}, Quaternion::euler({0, 90, 0}));
        racer->setCameraPoints(playing, end);
    }
    rt::Transform& mount(const std::string& name, Vector3 local, const Quaternion& rotation) {
        auto& t = rt::GameObject::create(name).transform();
        // Parented first, so the pose set next is relative to the racer.
        t.setParent(&racer->transform(), false);
        t.setLocalPosition(local);
        t.setLocalRotation(rotation);
        return t;
    }
    void expectOn(const rt::Transform& target) {
        expectNear(camera->transform().position(), target.position());
        EXPECT_LT(Quaternion::angle(camera->transform().rotation(), target.rotation()), 0.01f);
    }
    // Sends the completion event directly, so a test need not drive the whole road.
    void finish() {
        auto* bus = TolvarLib::SingletonDontDestroy<TolvarLib::Dispatcher>::instance();
        bus->dispatch(nullptr, TolvarLib::Event<rt::Object*>(Events::PLAYER_REACHED_COMPLETE, nullptr));
    }

    CameraController* camera = nullptr;
    JellyRacer* racer = nullptr;
    rt::Transform* playing = nullptr;
    rt::Transform* end = nullptr;
};

TEST_F(CameraControllerTest, RidesOnThePlayingMountBeforeTheFinish) {
    EXPECT_EQ(camera->followingRacer(), racer);
    tick();
    expectOn(*playing);
    startLevel();
    tick(30);
    // Without real movement, the next check would also pass for a camera that stays where it was.
    ASSERT_GT(racer->totalMoveDistance(), 1.0f);
    expectOn(*playing);
    EXPECT_EQ(camera->endLerp(), 0.0f);
}

TEST_F(CameraControllerTest, HalfBlendIsHalfWayInPositionAndRotation) {
    // Sets the blend through its serialized field. The mounts differ by a yaw of 90 degrees, so
    // half way is 45.
    rt::fromJsonOverwrite(R"({"_endLerp": 0.5})", *camera);
    tick();
    expectNear(camera->transform().position(), (playing->position() + end->position()) * 0.5f);
    expectNear(camera->transform().rotation() * Vector3::forward(),
               racer->transform().rotation() * Quaternion::euler({0, 45, 0}) * Vector3::forward());
}

TEST_F(CameraControllerTest, FinishBlendsToTheEndMountWithTheDefaultEasing) {
    camera->setEndLerpDuration(1);
    startLevel();
    tick();
    finish();
    tick(30);
    // With a duration of one second, 30 ticks are half of it: 1 - (1 - 0.5)² = 0.75.
    EXPECT_NEAR(camera->endLerp(), 0.75f, 1e-3f);  // ease-out quad at half time
    tick(30);
    EXPECT_EQ(camera->endLerp(), 1.0f);
    expectOn(*end);

    // The next level starts again from the playing mount.
    auto* bus = TolvarLib::SingletonDontDestroy<TolvarLib::Dispatcher>::instance();
    bus->dispatch(nullptr, TolvarLib::Event<int>(Events::LEVEL_LOADED, 0));
    // The blend is reset by the event itself, before a tick; the camera moves on the next one.
    EXPECT_EQ(camera->endLerp(), 0.0f);
    tick();
    expectOn(*playing);
}

} // namespace
