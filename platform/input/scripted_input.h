// A scripted input device for tests and for bots that play through input. It feeds the same
// event queue as the window backend, so scripted presses go through exactly
// the path real ones take. Positions are pixels with y from the bottom (what
// Input answers); the device converts them to window pixels when it pushes.
//
// Steps run in order, at each frame's input stage: events are pushed at once,
// waits hold the rest back. A script written between frames starts at the
// next frame:
//     ScriptedInput::instance().tap({270, 480}).waitFrames(10).drag({100, 300}, {400, 300}, 0.5f);
// tap: down on the next frame, up one frame later (holdFrames). drag: down at
// `from` on the first frame, then one move per frame along the line by elapsed
// unscaled time, and on the frame `seconds` have passed a move to `to` and
// the up.
#pragma once
#include "platform/input/input.h"
#include <deque>
#include <optional>
#include <vector>

namespace rt {

class ScriptedInput final : public FrameSystem {
public:
    static ScriptedInput& instance() { return Runtime::current().system<ScriptedInput>(); }
    // Input polls the device, so it must exist for the script to run.
    ScriptedInput() { Input::instance(); }

    ScriptedInput& pointerDown(Vector2 pos, int button = 0);
    ScriptedInput& pointerMove(Vector2 pos);
    // At the last scripted pointer position (or the current one).
    ScriptedInput& pointerUp(int button = 0);
    ScriptedInput& pointerUp(Vector2 pos, int button = 0);
    ScriptedInput& tap(Vector2 pos, int holdFrames = 1);
    ScriptedInput& drag(Vector2 from, Vector2 to, float seconds);

    ScriptedInput& touchDown(int fingerId, Vector2 pos);
    ScriptedInput& touchMove(int fingerId, Vector2 pos);
    ScriptedInput& touchUp(int fingerId, Vector2 pos);
    ScriptedInput& touchCancel(int fingerId, Vector2 pos);
    // Fingers 0..n-1 down together on the next frame, held still for `frames`
    // frames, then lifted together: a multi-finger hold (three fingers for the
    // developer panel).
    ScriptedInput& holdTouches(const std::vector<Vector2>& positions, int frames);

    ScriptedInput& keyDown(KeyCode key);
    ScriptedInput& keyUp(KeyCode key);
    // Down on the next frame, up the frame after.
    ScriptedInput& keyPress(KeyCode key);

    ScriptedInput& waitFrames(int frames);
    // Unscaled seconds, counted from the frame the wait is reached.
    ScriptedInput& wait(float seconds);

    bool idle() const { return steps_.empty(); }
    size_t pendingSteps() const { return steps_.size(); }
    void clear() { steps_.clear(); }

    // Runs the steps due at this input stage (Input calls it before applying events).
    void poll();

private:
    struct Step {
        enum class Kind { Event, PointerUpHere, WaitFrames, WaitSeconds, Drag } kind = Kind::Event;
        InputEvent event;  // positions with y from the bottom until pushed
        int frames = 0;
        float seconds = 0, elapsed = 0;
        Vector2 from, to;
        bool started = false;
    };
    static Step eventStep(const InputEvent& e);
    ScriptedInput& add(Step s);
    void push(InputEvent e);
    // True when the step is finished; false when it holds the script until a later frame.
    bool run(Step& s);

    std::deque<Step> steps_;
    std::optional<Vector2> lastPointer_;
};

} // namespace rt
