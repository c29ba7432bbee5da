/*
 * Checks when the drag lesson is on screen. On the first level it shows as soon as it wakes and
 * goes at the first touch; on level 2 it stays hidden until the player has crashed three times,
 * and a passed gate hides it again. The tests drive it with pointer input and with racer events.
 */
#include "race_fixture.h"

#include "game/ui/ui_drag_tutorial.h"
#include "platform/input/input.h"

using namespace race_test;

namespace {

class DragTutorialTest : public RaceWorld {
protected:
    // The lesson's screen, woken as the gameplay screen is when the race starts.
    UIDragTutorial& lesson() {
        auto& root = rt::GameObject::create("DragTutorial");
        // Kept inactive until setup has run, so the component does not wake without its content.
        root.setActive(false);
        content = &rt::GameObject::create("Content");
        content->transform().setParent(&root.transform(), false);
        // Starts hidden, so visible content proves that the lesson switched it on.
        content->setActive(false);
        auto& tutorial = root.addComponent<UIDragTutorial>();
        tutorial.setup(content, nullptr, nullptr, 3, 1.6f);
        root.setActive(true);
        return tutorial;
    }
    void crash(JellyRacer& racer) {
        TolvarLib::dispatchEvent(racer, TolvarLib::Event<JellyRacer*>(Events::RACER_CRASHED_GATE, &racer));
    }
    void tick() { rt::Runtime::current().tick(); }

    rt::GameObject* content = nullptr;
};

TEST_F(DragTutorialTest, TheFirstLevelOpensWithTheLessonUntilTheFirstTouch) {
    UIDragTutorial& tutorial = lesson();
    EXPECT_TRUE(tutorial.showing());
    EXPECT_TRUE(content->activeSelf());
    tick();
    EXPECT_TRUE(tutorial.showing());
    // The event is only queued here; the next tick handles it.
    rt::Input::pushEvent(rt::InputEvent::pointerDown({100, 480}));
    tick();
    EXPECT_FALSE(tutorial.showing());
    EXPECT_FALSE(content->activeSelf());
}

TEST_F(DragTutorialTest, RepeatedCrashesAtOneGateBringItBackUntilAPass) {
    // Set before the lesson is built, because it decides on waking whether to show.
    progress->level = 2;
    UIDragTutorial& tutorial = lesson();
    EXPECT_FALSE(tutorial.showing());
    JellyRacer& player = makeRacer(RacerType::PLAYER, {0, 0, 0});
    JellyRacer& rival = makeRacer(RacerType::ENEMY, {2, 0, 0});
    // Five is more than the three needed, so counting the rival's crashes would show the lesson.
    for (int i = 0; i < 5; ++i) crash(rival);  // the rival's troubles are its own
    crash(player);
    crash(player);
    EXPECT_FALSE(tutorial.showing());
    crash(player);
    EXPECT_TRUE(tutorial.showing());
    EXPECT_TRUE(content->activeSelf());
    TolvarLib::dispatchEvent(player, TolvarLib::Event<JellyRacer*>(Events::RACER_PASSED_GATE, &player));
    EXPECT_FALSE(tutorial.showing());
    crash(player);  // counting starts again at the next gate
    EXPECT_FALSE(tutorial.showing());
}

} // namespace
