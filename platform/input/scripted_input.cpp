/*
 * Plays a scripted list of input steps through the same queue that real input uses. The builder
 * methods only append steps and return the object for chaining; nothing happens until Input polls
 * it at the input stage. poll then runs steps from the front until one reports that it needs
 * another frame. Script positions have y from the bottom, and push flips them to window pixels
 * because Input flips them back.
 */
#include "platform/input/scripted_input.h"
#include <stdexcept>
#include <string>

namespace rt {

namespace {
constexpr float kTimeSlack = 1e-5f;  // summed frame times drift a little from their total
}

ScriptedInput::Step ScriptedInput::eventStep(const InputEvent& e) {
    Step s;
    s.event = e;
    return s;
}

ScriptedInput& ScriptedInput::add(Step s) {
    steps_.push_back(std::move(s));
    return *this;
}

ScriptedInput& ScriptedInput::pointerDown(Vector2 pos, int button) {
    return add(eventStep(InputEvent::pointerDown(pos, button)));
}
ScriptedInput& ScriptedInput::pointerMove(Vector2 pos) { return add(eventStep(InputEvent::pointerMove(pos))); }
ScriptedInput& ScriptedInput::pointerUp(Vector2 pos, int button) {
    return add(eventStep(InputEvent::pointerUp(pos, button)));
}
// The position is left open and filled in when the step runs, since earlier steps have not played
// yet.
ScriptedInput& ScriptedInput::pointerUp(int button) {
    Step s = eventStep(InputEvent::pointerUp({}, button));
    s.kind = Step::Kind::PointerUpHere;
    return add(s);
}

// With holdFrames 1 the press is pushed at one poll and the release at the next.
ScriptedInput& ScriptedInput::tap(Vector2 pos, int holdFrames) {
    if (holdFrames < 1) throw std::invalid_argument("ScriptedInput::tap: holdFrames must be at least 1");
    return pointerDown(pos).waitFrames(holdFrames).pointerUp(pos);
}

ScriptedInput& ScriptedInput::drag(Vector2 from, Vector2 to, float seconds) {
    // Written as a negated test so that NaN is refused too.
    if (!(seconds >= 0.0f)) throw std::invalid_argument("ScriptedInput::drag: seconds must not be negative");
    Step s;
    s.kind = Step::Kind::Drag;
    s.seconds = seconds;
    s.from = from;
    s.to = to;
    return add(s);
}

ScriptedInput& ScriptedInput::touchDown(int id, Vector2 pos) {
    return add(eventStep(InputEvent::touch(InputEvent::Type::TouchDown, id, pos)));
}
ScriptedInput& ScriptedInput::touchMove(int id, Vector2 pos) {
    return add(eventStep(InputEvent::touch(InputEvent::Type::TouchMove, id, pos)));
}
ScriptedInput& ScriptedInput::touchUp(int id, Vector2 pos) {
    return add(eventStep(InputEvent::touch(InputEvent::Type::TouchUp, id, pos)));
}
ScriptedInput& ScriptedInput::touchCancel(int id, Vector2 pos) {
    return add(eventStep(InputEvent::touch(InputEvent::Type::TouchCancel, id, pos)));
}

ScriptedInput& ScriptedInput::keyDown(KeyCode key) { return add(eventStep(InputEvent::keyDown(key))); }
ScriptedInput& ScriptedInput::keyUp(KeyCode key) { return add(eventStep(InputEvent::keyUp(key))); }
// Finger ids are the positions' indexes, from 0. All touches go down in one poll and come up
// together after the wait.
ScriptedInput& ScriptedInput::holdTouches(const std::vector<Vector2>& positions, int frames) {
    if (frames < 1) throw std::invalid_argument("ScriptedInput::holdTouches: frames must be at least 1");
    for (size_t i = 0; i < positions.size(); ++i) touchDown(static_cast<int>(i), positions[i]);
    waitFrames(frames);
    for (size_t i = 0; i < positions.size(); ++i) touchUp(static_cast<int>(i), positions[i]);
    return *this;
}

ScriptedInput& ScriptedInput::keyPress(KeyCode key) { return keyDown(key).waitFrames(1).keyUp(key); }

ScriptedInput& ScriptedInput::waitFrames(int frames) {
    if (frames < 0) throw std::invalid_argument("ScriptedInput::waitFrames: " + std::to_string(frames) + " frames");
    Step s;
    s.kind = Step::Kind::WaitFrames;
    s.frames = frames;
    return add(s);
}

ScriptedInput& ScriptedInput::wait(float seconds) {
    if (!(seconds >= 0.0f)) throw std::invalid_argument("ScriptedInput::wait: seconds must not be negative");
    Step s;
    s.kind = Step::Kind::WaitSeconds;
    s.seconds = seconds;
    return add(s);
}

void ScriptedInput::push(InputEvent e) {
    using T = InputEvent::Type;
    // Must be saved before the flip below, because PointerUpHere sends it through push again.
    if (e.type == T::PointerDown || e.type == T::PointerMove || e.type == T::PointerUp) lastPointer_ = e.position;
    if (e.type != T::KeyDown && e.type != T::KeyUp && e.type != T::Resize) e.position = Input::toWindow(e.position);
    Input::pushEvent(e);
}

// Answers true when the step is finished. Progress is kept in the step itself, so it has to stay
// at the front of the list between polls.
bool ScriptedInput::run(Step& s) {
    switch (s.kind) {
    case Step::Kind::Event:
        push(s.event);
        return true;
    case Step::Kind::PointerUpHere: {
        InputEvent e = s.event;
        e.position = lastPointer_ ? *lastPointer_ : Input::mousePosition().xy();
        push(e);
        return true;
    }
    case Step::Kind::WaitFrames:
        // Counts down one per poll and finishes on the poll after reaching zero, so the next step
        // runs in that same poll. Zero frames do not wait at all.
        if (s.frames == 0) return true;
        --s.frames;
        return false;
    case Step::Kind::WaitSeconds:
        // The first poll only starts the clock, as that frame's time passed before the wait began.
        if (s.started) s.elapsed += Runtime::current().unscaledDeltaTime();
        s.started = true;
        return s.elapsed + kTimeSlack >= s.seconds;
    case Step::Kind::Drag:
        if (!s.started) {
            s.started = true;
            push(InputEvent::pointerDown(s.from));
            // A drag of zero seconds falls through and pushes down, move and up together; Input
            // then holds the up back until the next frame.
            if (s.seconds > 0.0f) return false;
        } else {
            s.elapsed += Runtime::current().unscaledDeltaTime();
        }
        if (s.elapsed + kTimeSlack >= s.seconds) {
            push(InputEvent::pointerMove(s.to));
            push(InputEvent::pointerUp(s.to));
            return true;
        }
        // The time is above zero here, or the branch above would have finished the drag. From x 0
        // to 100 in 0.1 s, with frames of 0.025 s, the moves go to 25, 50 and 75, and the branch
        // above sends 100 with the release.
        push(InputEvent::pointerMove(Vector2::lerp(s.from, s.to, s.elapsed / s.seconds)));
        return false;
    }
    return true;
}

// Steps that finish at once share a frame, so several events can be pushed in one poll.
void ScriptedInput::poll() {
    while (!steps_.empty()) {
        if (!run(steps_.front())) return;
        steps_.pop_front();
    }
}

} // namespace rt
