/*
 * Translates the events a backend has gathered into the forms the rest of the runtime expects.
 * Each poll drains the backend's list in order: pointer, touch and key events are converted and
 * queued on the input object, while focus, pause and quit go straight to the current runtime. A
 * resize takes both routes, as a queued event and as an immediate change of the screen size. Key
 * events arrive with a text name, which is looked up first, and those without a matching key code
 * never reach the queue.
 */
#include "platform/app/backend_input.h"
#include "platform/render/graphics.h"
#include <unordered_map>

namespace rt {

// Matches lower-case names exactly, so "a" is found and "A" gives None. The table is tried first,
// then single letters, digits and function keys.
KeyCode keyCodeFromName(const std::string& name) {
    static const std::unordered_map<std::string, KeyCode> named = {
        {"escape", KeyCode::Escape}, {"space", KeyCode::Space}, {"return", KeyCode::Return},
        {"backspace", KeyCode::Backspace}, {"tab", KeyCode::Tab}, {"delete", KeyCode::Delete},
        {"left", KeyCode::LeftArrow}, {"right", KeyCode::RightArrow}, {"up", KeyCode::UpArrow},
        {"down", KeyCode::DownArrow}, {"left shift", KeyCode::LeftShift}, {"right shift", KeyCode::RightShift},
        {"left ctrl", KeyCode::LeftControl}, {"right ctrl", KeyCode::RightControl}, {"left alt", KeyCode::LeftAlt},
        {"right alt", KeyCode::RightAlt}, {"ac back", KeyCode::Escape},
    };
    if (auto it = named.find(name); it != named.end()) return it->second;
    // The offset relies on the letter codes being consecutive from A: "c" is A + 2. Digits and
    // function keys need the same of their codes.
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (name[0] - 'a'));
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (name[0] - '0'));
    if (name.size() >= 2 && name[0] == 'f') {
        int n = std::atoi(name.c_str() + 1);
        // "f12" gives F1 + 11, while "f0" and "f13" fall through to None. A lone "f" was already
        // taken as a letter.
        if (n >= 1 && n <= 12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + n - 1);
    }
    return KeyCode::None;
}

void BackendInput::poll(Input& input) {
    // Read once, so every event of this batch is flipped with the same height, even after a resize
    // among them. With a height of 960, y = 100 becomes 860.
    const float h = static_cast<float>(backend_.drawableHeight());
    // The backend measures y from the bottom; the input queue takes window pixels from the top.
    auto window = [h](const BackendEvent& e) { return Vector2{e.x, h - e.y}; };
    // The backend numbers mouse buttons left, middle, right; input numbers primary, secondary, middle.
    auto button = [](int b) { return b == 1 ? 2 : (b == 2 ? 1 : b); };
    for (const BackendEvent& e : backend_.takeEvents()) {
        using T = BackendEvent::Type;
        switch (e.type) {
        case T::PointerDown: input.pushEvent(InputEvent::pointerDown(window(e), button(e.button))); break;
        case T::PointerMove: input.pushEvent(InputEvent::pointerMove(window(e))); break;
        case T::PointerUp: input.pushEvent(InputEvent::pointerUp(window(e), button(e.button))); break;
        case T::TouchDown:
        case T::TouchMove:
        case T::TouchUp: {
            InputEvent ie = InputEvent::make(e.type == T::TouchDown   ? InputEvent::Type::TouchDown
                                             : e.type == T::TouchMove ? InputEvent::Type::TouchMove
                                                                      : InputEvent::Type::TouchUp,
                                             window(e));
            ie.fingerId = static_cast<int>(e.pointerId);
            input.pushEvent(ie);
            break;
        }
        case T::KeyDown:
        case T::KeyUp: {
            // Held keys are reported again by the backend; dropping the repeats leaves one KeyDown
            // per press.
            if (e.repeat) break;
            KeyCode k = keyCodeFromName(e.key);
            if (k == KeyCode::None) break;
            InputEvent ie = InputEvent::make(e.type == T::KeyDown ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp);
            ie.key = k;
            input.pushEvent(ie);
            break;
        }
        case T::Resize: {
            InputEvent ie = InputEvent::make(InputEvent::Type::Resize);
            ie.width = e.width;
            ie.height = e.height;
            input.pushEvent(ie);
            Graphics::setScreenSize(e.width, e.height);
            break;
        }
        case T::FocusGained: Runtime::current().sendApplicationFocus(true); break;
        case T::FocusLost: Runtime::current().sendApplicationFocus(false); break;
        case T::Pause: Runtime::current().sendApplicationPause(true); break;
        case T::Resume: Runtime::current().sendApplicationPause(false); break;
        case T::Quit: Runtime::current().requestQuit(); break;
        }
    }
}

} // namespace rt
