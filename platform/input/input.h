// Pointer, touch and key input for one runtime, read by game code through
// static functions (Input::getMouseButtonDown(0), Input::mousePosition(), ...).
//
// Events. Every source (the window backend, ScriptedInput) pushes raw
// InputEvents into one queue with Input::pushEvent. Their positions are
// WINDOW PIXELS WITH Y FROM THE TOP, as the window system reports them (touch
// positions already multiplied by the window size); Input flips them, so every
// position it answers has y from the bottom: y = screenHeight - windowY.
// Key repeats are ignored (a KeyDown for a held key changes nothing).
//
// Frames. At FrameStage::Input the per-frame flags are cleared, the sources
// registered with addSource are polled, and the queued events are applied in
// order, so "down this frame" means "went down at this frame's input stage".
// One control changes at most once per frame: an event that would undo a
// change made earlier in the same frame (an up after a down, a down after an
// up) stays queued, with everything after it, for the next frame. A quick tap
// therefore always shows one frame down (held) and the next frame up.
//
// Pointer and touches. The primary pointer is mouse button 0. A real touch
// also drives the primary pointer when no pointer is held (touch as mouse);
// with setMouseAsTouch(true) the mouse's button 0 also shows as touch 0
// (fingerId 0). Touches are listed in the order they began; an Ended or
// Canceled touch is listed for that one frame.
//
// Consuming. A press that the interface layer takes (a tap on a button) must
// not also steer the game. Pointer-down filters (addPointerDownFilter) run at
// the input stage on the frame the primary pointer goes down, before any
// update; a filter answering true consumes the press, as does a call to
// consumePointer(). pointerConsumed() then stays true until the frame after
// the press is released, and game code that reads drags checks it:
//     if (Input::getMouseButtonDown(0) && !Input::pointerConsumed()) ...
// The raw button queries are not affected.
#pragma once
#include "platform/math/vector.h"
#include "platform/runtime/runtime.h"
#include <array>
#include <deque>
#include <functional>
#include <vector>

namespace rt {

enum class KeyCode {
    None,
    Escape, Space, Return, Backspace, Tab, Delete,
    LeftArrow, RightArrow, UpArrow, DownArrow,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;       // pixels, y from the bottom
    Vector2 deltaPosition;  // movement since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

struct InputEvent {
    enum class Type { PointerDown, PointerMove, PointerUp, TouchDown, TouchMove, TouchUp, TouchCancel, KeyDown, KeyUp, Resize };
    Type type = Type::PointerMove;
    Vector2 position;  // window pixels, y from the top
    int button = 0;    // pointer events: 0 primary, 1 secondary, 2 middle
    int fingerId = 0;  // touch events
    KeyCode key = KeyCode::None;
    int width = 0, height = 0;  // Resize

    static InputEvent make(Type type, Vector2 windowPos = {}) {
        InputEvent e;
        e.type = type;
        e.position = windowPos;
        return e;
    }
    static InputEvent pointerDown(Vector2 windowPos, int button = 0) {
        InputEvent e = make(Type::PointerDown, windowPos);
        e.button = button;
        return e;
    }
    static InputEvent pointerMove(Vector2 windowPos) { return make(Type::PointerMove, windowPos); }
    static InputEvent pointerUp(Vector2 windowPos, int button = 0) {
        InputEvent e = make(Type::PointerUp, windowPos);
        e.button = button;
        return e;
    }
    static InputEvent touch(Type type, int fingerId, Vector2 windowPos) {
        InputEvent e = make(type, windowPos);
        e.fingerId = fingerId;
        return e;
    }
    static InputEvent keyDown(KeyCode k) {
        InputEvent e = make(Type::KeyDown);
        e.key = k;
        return e;
    }
    static InputEvent keyUp(KeyCode k) {
        InputEvent e = make(Type::KeyUp);
        e.key = k;
        return e;
    }
    static InputEvent resize(int w, int h) {
        InputEvent e = make(Type::Resize);
        e.width = w;
        e.height = h;
        return e;
    }
};

class Input;

// Something that produces events when polled at the input stage.
class InputSource {
public:
    virtual ~InputSource() = default;
    virtual void poll(Input& input) = 0;
};

class Input final : public FrameSystem {
public:
    static constexpr int kMouseButtons = 3;

    static Input& instance() { return Runtime::current().system<Input>(); }

    // Pointer (buttons 0..2; other numbers answer false).
    static bool getMouseButtonDown(int button) { return instance().buttonDown(button, Edge::Down); }
    static bool getMouseButton(int button) { return instance().buttonDown(button, Edge::Held); }
    static bool getMouseButtonUp(int button) { return instance().buttonDown(button, Edge::Up); }
    // Pixels, y from the bottom, z = 0.
    static Vector3 mousePosition() { return Vector3(instance().pointer_, 0.0f); }

    // Touches.
    static int touchCount() { return static_cast<int>(instance().touches_.size()); }
    // Throws std::out_of_range for an index outside 0..touchCount()-1.
    static Touch getTouch(int index);
    static const std::vector<Touch>& touches() { return instance().touches_; }
    static bool mouseAsTouch() { return instance().mouseAsTouch_; }
    static void setMouseAsTouch(bool on) { instance().mouseAsTouch_ = on; }

    // Keys.
    static bool getKeyDown(KeyCode k) { return instance().keyState(k, Edge::Down); }
    static bool getKey(KeyCode k) { return instance().keyState(k, Edge::Held); }
    static bool getKeyUp(KeyCode k) { return instance().keyState(k, Edge::Up); }
    static bool anyKeyDown();

    // Screen size in pixels (the backend sets it; 540x960 until then).
    static int screenWidth() { return instance().width_; }
    static int screenHeight() { return instance().height_; }
    static void setScreenSize(int width, int height);

    // Consuming presses (see the header comment).
    static void consumePointer() { instance().consumed_ = true; }
    static bool pointerConsumed() { return instance().consumed_; }
    static int addPointerDownFilter(std::function<bool(Vector2 position)> filter);
    static void removePointerDownFilter(int id);

    // The event queue and its sources.
    static void pushEvent(const InputEvent& e) { instance().queue_.push_back(e); }
    static size_t pendingEvents() { return instance().queue_.size(); }
    static void addSource(InputSource& source);
    static void removeSource(InputSource& source);

    // Window pixels (y from the top) of a position with y from the bottom, and back.
    static Vector2 toWindow(Vector2 screen) { return {screen.x, static_cast<float>(instance().height_) - screen.y}; }
    static Vector2 fromWindow(Vector2 window) { return {window.x, static_cast<float>(instance().height_) - window.y}; }

    void frameStage(FrameStage stage) override;
    // The input stage's work, for tests driving it by hand.
    void beginFrame();

private:
    enum class Edge { Down, Held, Up };
    // Per-control state: held now, and what changed this frame.
    struct Button {
        bool held = false, down = false, up = false;
    };
    bool buttonDown(int button, Edge e) const;
    bool keyState(KeyCode k, Edge e) const;
    static bool read(const Button& b, Edge e) { return e == Edge::Down ? b.down : (e == Edge::Held ? b.held : b.up); }
    // Applies one event; false when it must wait for the next frame.
    bool apply(const InputEvent& e);
    bool pressButton(int button, bool down, Vector2 pos);
    bool touchDown(int fingerId, Vector2 pos, bool simulated);
    bool touchMove(int fingerId, Vector2 pos);
    bool touchEnd(int fingerId, Vector2 pos, TouchPhase phase);
    Touch* findTouch(int fingerId);

    std::deque<InputEvent> queue_;
    std::vector<InputSource*> sources_;
    std::array<Button, kMouseButtons> buttons_{};
    std::array<Button, static_cast<size_t>(KeyCode::Count)> keys_{};
    Vector2 pointer_;
    std::vector<Touch> touches_;
    std::vector<int> touchChangedThisFrame_;  // finger ids that began or ended this frame
    int primaryFinger_ = -1;                  // the touch that drives the pointer, if any
    bool mouseAsTouch_ = false;
    bool consumed_ = false;
    bool releaseClearsConsumed_ = false;
    int width_ = 540, height_ = 960;
    struct Filter {
        int id;
        std::function<bool(Vector2)> fn;
    };
    std::vector<Filter> filters_;
    int nextFilterId_ = 1;
};

} // namespace rt
