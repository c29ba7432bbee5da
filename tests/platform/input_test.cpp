/*
 * Queues scripted and raw input, advances the runtime frame by frame and checks what the polling
 * calls report. The fixture creates the runtime before a test and shuts it down after, so a test
 * begins at a known frame. Queued events take effect only once a tick runs, so assertions on them
 * follow a tick() call. Down and up edges last one frame, while the held state spans the frames
 * from the press until just before the release.
 */
#include "platform/input/scripted_input.h"
#include "platform/scene/game_object.h"
#include <gtest/gtest.h>

using namespace rt;

namespace {

// What a component sees of the primary pointer in its update.
struct PointerProbe : Component {
    // One three-character entry per update: down edge, held, up edge, with a dash where the query
    // was false. "DH-" is a press frame.
    std::vector<std::string> frames;
    void update() override {
        std::string s;
        s += Input::getMouseButtonDown(0) ? "D" : "-";
        s += Input::getMouseButton(0) ? "H" : "-";
        s += Input::getMouseButtonUp(0) ? "U" : "-";
        frames.push_back(s);
    }
};

class InputTest : public ::testing::Test {
protected:
    // With a fixed step a tick advances game time by a constant amount, so durations in seconds
    // map to exact frame counts.
    void SetUp() override { Runtime::create({.fixedStep = true}); }
    void TearDown() override { Runtime::shutdown(); }
    static void tick(int n = 1) {
        for (int i = 0; i < n; ++i) Runtime::current().tick();
    }
    static ScriptedInput& script() { return ScriptedInput::instance(); }
};

TEST_F(InputTest, TapIsDownOneFrameAndUpTheNextWithYFromTheBottom) {
    auto& probe = GameObject::create("p").addComponent<PointerProbe>();
    tick();  // the probe starts
    // The hold of 2 counts the down frame: down on tick 2, still held on tick 3, up on tick 4. The
    // held query is already false on the up frame.
    script().tap({100, 200}, 2);
    tick(4);
    EXPECT_EQ(probe.frames, (std::vector<std::string>{"---", "DH-", "-H-", "--U", "---"}));
    EXPECT_EQ(Input::mousePosition(), Vector3(100, 200, 0));
    EXPECT_EQ(Input::screenWidth(), 540);
    EXPECT_EQ(Input::screenHeight(), 960);

    // Raw events carry window pixels, y from the top.
    Input::pushEvent(InputEvent::pointerMove({30, 10}));
    tick();
    // The screen is 960 high, so 10 from the top becomes 960 - 10 = 950 from the bottom.
    EXPECT_EQ(Input::mousePosition(), Vector3(30, 950, 0));
    // Order matters: the resize is queued ahead of the move, so the move is flipped with the new
    // height, 1920 - 10 = 1910.
    Input::pushEvent(InputEvent::resize(1080, 1920));
    Input::pushEvent(InputEvent::pointerMove({30, 10}));
    tick();
    EXPECT_EQ(Input::mousePosition(), Vector3(30, 1910, 0));
    EXPECT_THROW(Input::setScreenSize(0, 10), std::invalid_argument);
}

TEST_F(InputTest, ChangesThatUndoEachOtherInOneFrameAreSpreadOverFrames) {
    Input::pushEvent(InputEvent::pointerDown({10, 10}));
    Input::pushEvent(InputEvent::pointerUp({20, 10}));
    Input::pushEvent(InputEvent::keyDown(KeyCode::Space));
    Input::pushEvent(InputEvent::pointerDown({30, 10}));
    // Applies the first down only. The up would cancel it within the same frame, so it waits, and
    // what follows it waits too to keep the queue order.
    tick();
    EXPECT_TRUE(Input::getMouseButtonDown(0));
    EXPECT_FALSE(Input::getKey(KeyCode::Space));  // queued behind the held-back up
    tick();
    EXPECT_TRUE(Input::getMouseButtonUp(0));
    EXPECT_TRUE(Input::getKeyDown(KeyCode::Space));
    // The position travels with its event: x is 20 here although the press at 30 is already
    // queued.
    EXPECT_EQ(Input::mousePosition().x, 20);
    tick();
    EXPECT_TRUE(Input::getMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition().x, 30);
    EXPECT_EQ(Input::pendingEvents(), 0u);
}

TEST_F(InputTest, DragMovesAlongTheLineOverItsTime) {
    script().drag({100, 300}, {400, 360}, 0.5f);  // 30 frames at the fixed step
    std::vector<float> xs;
    int downFrame = -1, upFrame = -1;
    for (int f = 0; f < 40; ++f) {
        tick();
        if (Input::getMouseButtonDown(0)) downFrame = f;
        if (Input::getMouseButtonUp(0)) upFrame = f;
        // The release frame is sampled too, so frames 0 to 30 give 31 positions. Sample 15 is
        // halfway: 100 + 300 * 15 / 30 = 250.
        if (Input::getMouseButton(0) || Input::getMouseButtonUp(0)) xs.push_back(Input::mousePosition().x);
    }
    EXPECT_EQ(downFrame, 0);
    EXPECT_EQ(upFrame, 30);
    ASSERT_EQ(xs.size(), 31u);
    EXPECT_EQ(xs.front(), 100);
    EXPECT_NEAR(xs[15], 250, 0.01f);
    EXPECT_EQ(xs.back(), 400);
    EXPECT_EQ(Input::mousePosition().y, 360);
    EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
    EXPECT_TRUE(script().idle());
}

TEST_F(InputTest, TouchesCarryFingerPhaseAndDeltaAndTheFirstDrivesThePointer) {
    // Steps with no wait between them share a frame. Both fingers land on tick 1, tick 2 is quiet,
    // finger 7 moves on tick 3 and finger 3 lifts on tick 4.
    script().touchDown(3, {100, 800}).touchDown(7, {400, 900}).waitFrames(1)
            .waitFrames(1).touchMove(7, {410, 880}).waitFrames(1).touchUp(3, {100, 800});
    tick();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::getTouch(0).fingerId, 3);
    EXPECT_EQ(Input::getTouch(1).phase, TouchPhase::Began);
    EXPECT_EQ(Input::getTouch(1).position, Vector2(400, 900));
    EXPECT_TRUE(Input::getMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), Vector3(100, 800, 0));
    tick();
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Stationary);
    tick();
    EXPECT_EQ(Input::getTouch(1).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::getTouch(1).deltaPosition, Vector2(10, -20));
    EXPECT_EQ(Input::mousePosition(), Vector3(100, 800, 0));  // finger 7 is not the pointer
    tick();
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::getMouseButtonUp(0));
    // An ended touch stays listed for its final frame and is then dropped, so finger 7 slides from
    // index 1 to index 0. Identify touches by fingerId, not by index.
    tick();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).fingerId, 7);
    EXPECT_THROW(Input::getTouch(1), std::out_of_range);

    // The mouse shows as touch 0 when asked.
    script().touchUp(7, {0, 0});
    // Lets the last real finger end first, so that the count of 1 below comes from the mouse
    // alone.
    tick();
    Input::setMouseAsTouch(true);
    script().tap({50, 60});
    tick();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).fingerId, 0);
    EXPECT_EQ(Input::getTouch(0).position, Vector2(50, 60));
    tick();
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
    tick();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, KeysGoDownHeldAndUpAndIgnoreRepeats) {
    script().keyDown(KeyCode::Escape).waitFrames(1).keyDown(KeyCode::Escape).waitFrames(1).keyUp(KeyCode::Escape);
    tick();
    EXPECT_TRUE(Input::getKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::getKey(KeyCode::Escape));
    EXPECT_TRUE(Input::anyKeyDown());
    EXPECT_FALSE(Input::getKeyDown(KeyCode::Space));
    // A second keyDown with no keyUp between raises no new down edge and leaves the key held.
    tick();  // the repeat changes nothing
    EXPECT_FALSE(Input::getKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::getKey(KeyCode::Escape));
    tick();
    EXPECT_TRUE(Input::getKeyUp(KeyCode::Escape));
    EXPECT_FALSE(Input::getKey(KeyCode::Escape));
    script().keyPress(KeyCode::Space);
    tick();
    EXPECT_TRUE(Input::getKeyDown(KeyCode::Space));
    tick();
    EXPECT_TRUE(Input::getKeyUp(KeyCode::Space));
}

TEST_F(InputTest, AConsumedPressStaysConsumedUntilAfterItsRelease) {
    // An interface layer that owns the top half of the screen.
    int id = Input::addPointerDownFilter([](Vector2 p) { return p.y > 480; });
    // The first tap lands at y 700, above the filter's 480, and is consumed. The second at y 100
    // is not, which gives the trailing dashes.
    script().tap({100, 700}, 2).waitFrames(1).tap({100, 100});
    std::string seen;
    for (int f = 0; f < 6; ++f) {
        tick();
        seen += Input::pointerConsumed() ? "c" : "-";
    }
    EXPECT_EQ(seen, "ccc---");  // down, held, up frames of the first tap
    Input::removePointerDownFilter(id);
    // Same spot as the consumed tap, but the filter is gone, so only the explicit consumePointer()
    // call can claim this press.
    script().tap({100, 700});
    tick();
    EXPECT_FALSE(Input::pointerConsumed());
    Input::consumePointer();  // a widget taking the press during the frame
    EXPECT_TRUE(Input::pointerConsumed());
    // The first of these ticks carries the release, still consumed; the second is the frame after
    // it, where the flag clears.
    tick(2);
    EXPECT_FALSE(Input::pointerConsumed());
}

} // namespace
