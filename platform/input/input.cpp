/*
 * Turns queued window events into the per-frame state that the static queries read. beginFrame
 * clears the last frame's changes, lets the sources fill the queue, then feeds it to apply until
 * an event asks to wait. The handlers below apply answer true for an event that is finished with,
 * even if it was ignored, and false to keep it queued. Mouse and touch share button 0 and
 * pointer_, and primaryFinger_ decides which of them is driving.
 */
#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include <algorithm>
#include <stdexcept>
#include <string>

namespace rt {

// Returns a copy, so the caller's Touch does not follow later frames.
Touch Input::getTouch(int index) {
    Input& in = instance();
    if (index < 0 || index >= static_cast<int>(in.touches_.size()))
        throw std::out_of_range("Input::getTouch: index " + std::to_string(index) + " with " +
                                std::to_string(in.touches_.size()) + " touches");
    return in.touches_[static_cast<size_t>(index)];
}

// Mouse buttons count too, and so does a touch that drives button 0.
bool Input::anyKeyDown() {
    Input& in = instance();
    for (auto& k : in.keys_)
        if (k.down) return true;
    for (auto& b : in.buttons_)
        if (b.down) return true;
    return false;
}

void Input::setScreenSize(int width, int height) {
    if (width <= 0 || height <= 0)
        throw std::invalid_argument("Input::setScreenSize: " + std::to_string(width) + "x" + std::to_string(height) +
                                    " is not a screen size");
    instance().width_ = width;
    instance().height_ = height;
}

// Ids count up from 1 and are not handed out again after a removal, so an old id cannot remove a
// newer filter.
int Input::addPointerDownFilter(std::function<bool(Vector2)> filter) {
    Input& in = instance();
    int id = in.nextFilterId_++;
    in.filters_.push_back({id, std::move(filter)});
    return id;
}

void Input::removePointerDownFilter(int id) {
    auto& f = instance().filters_;
    f.erase(std::remove_if(f.begin(), f.end(), [id](const Filter& x) { return x.id == id; }), f.end());
}

// Stores a bare pointer and ignores a second registration. The source stays the caller's, and must
// be removed before it is destroyed.
void Input::addSource(InputSource& source) {
    auto& s = instance().sources_;
    if (std::find(s.begin(), s.end(), &source) == s.end()) s.push_back(&source);
}

void Input::removeSource(InputSource& source) {
    auto& s = instance().sources_;
    s.erase(std::remove(s.begin(), s.end(), &source), s.end());
}

bool Input::buttonDown(int button, Edge e) const {
    if (button < 0 || button >= kMouseButtons) return false;
    return read(buttons_[static_cast<size_t>(button)], e);
}

bool Input::keyState(KeyCode k, Edge e) const {
    auto i = static_cast<size_t>(k);
    if (k == KeyCode::None || i >= keys_.size()) return false;
    return read(keys_[i], e);
}

void Input::frameStage(FrameStage stage) {
    if (stage == FrameStage::Input) beginFrame();
}

void Input::beginFrame() {
    // The release was seen last frame, so game code had that whole frame to find the press still
    // consumed.
    if (releaseClearsConsumed_) {
        consumed_ = false;
        releaseClearsConsumed_ = false;
    }
    for (auto& b : buttons_) b.down = b.up = false;
    for (auto& k : keys_) k.down = k.up = false;
    // Finished touches must go before the phases are reset below, or they would turn Stationary
    // and stay listed.
    touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                  [](const Touch& t) {
                                      return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
                                  }),
                   touches_.end());
    for (auto& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vector2::zero();
    }

    if (auto* scripted = Runtime::current().findSystem<ScriptedInput>()) scripted->poll();
    // Polls from a copy, so a source that adds or removes sources while polled does not upset the
    // loop. A source added this way is first polled next frame.
    auto sources = sources_;
    for (InputSource* s : sources) s->poll(*this);

    // Stops at the first refused event instead of skipping it, which keeps the order. Down, up,
    // down for one key, all queued at once, takes three frames.
    while (!queue_.empty()) {
        if (!apply(queue_.front())) break;
        queue_.pop_front();
    }

    // Runs after the whole queue, so filters get the pointer's latest position, including moves
    // that followed the press. A new press first drops any older consumed mark, and the first
    // filter to answer true ends the search.
    if (buttons_[0].down) {
        consumed_ = false;
        auto filters = filters_;
        for (auto& f : filters)
            if (f.fn(pointer_)) {
                consumed_ = true;
                break;
            }
    }
    if (buttons_[0].up) releaseClearsConsumed_ = true;
}

Touch* Input::findTouch(int fingerId) {
    for (auto& t : touches_)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

bool Input::apply(const InputEvent& e) {
    using T = InputEvent::Type;
    // Flips with the height known now, so a Resize earlier in the queue already counts. At height
    // 960 a window y of 100 becomes 860.
    Vector2 pos = fromWindow(e.position);
    switch (e.type) {
    case T::PointerDown: return pressButton(e.button, true, pos);
    case T::PointerUp: return pressButton(e.button, false, pos);
    case T::PointerMove:
        // While a finger drives the pointer, mouse moves leave it alone.
        if (primaryFinger_ < 0) pointer_ = pos;
        if (mouseAsTouch_ && buttons_[0].held && primaryFinger_ < 0) touchMove(0, pos);
        return true;
    case T::TouchDown: return touchDown(e.fingerId, pos, false);
    case T::TouchMove: return touchMove(e.fingerId, pos);
    case T::TouchUp: return touchEnd(e.fingerId, pos, TouchPhase::Ended);
    case T::TouchCancel: return touchEnd(e.fingerId, pos, TouchPhase::Canceled);
    case T::KeyDown:
    case T::KeyUp: {
        auto i = static_cast<size_t>(e.key);
        if (e.key == KeyCode::None || i >= keys_.size()) return true;
        Button& k = keys_[i];
        if (e.type == T::KeyDown) {
            if (k.held) return true;  // repeat
            if (k.up) return false;
            k.held = k.down = true;
        } else {
            if (!k.held) return true;
            if (k.down) return false;
            k.held = false;
            k.up = true;
        }
        return true;
    }
    case T::Resize:
        // A size of zero or less is dropped quietly here, where setScreenSize would throw.
        if (e.width > 0 && e.height > 0) {
            width_ = e.width;
            height_ = e.height;
        }
        return true;
    }
    return true;
}

bool Input::pressButton(int button, bool down, Vector2 pos) {
    if (button < 0 || button >= kMouseButtons) return true;
    Button& b = buttons_[static_cast<size_t>(button)];
    // A touch already drives the primary pointer: the mouse waits its turn.
    bool primary = button == 0 && primaryFinger_ < 0;
    // The mouse's button 0 events are dropped, not queued, while a finger drives the pointer.
    if (button == 0 && primaryFinger_ >= 0) return true;
    if (down) {
        if (b.held) return true;
        if (b.up) return false;
        if (primary && mouseAsTouch_) {
            Touch* t = findTouch(0);
            // Touch 0 is still listed as finished this frame, so a new one with the same id has to
            // wait.
            if (t && (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled)) return false;
        }
        b.held = b.down = true;
        if (primary) {
            pointer_ = pos;
            if (mouseAsTouch_) touchDown(0, pos, true);
        }
    } else {
        if (!b.held) return true;
        if (b.down) return false;
        b.held = false;
        b.up = true;
        if (primary) {
            pointer_ = pos;
            if (mouseAsTouch_) touchEnd(0, pos, TouchPhase::Ended);
        }
    }
    return true;
}

bool Input::touchDown(int fingerId, Vector2 pos, bool simulated) {
    if (Touch* t = findTouch(fingerId)) {
        if (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) return false;
        return touchMove(fingerId, pos);  // already down
    }
    // A touch made from the mouse must not claim the pointer, since pressButton has already set
    // button 0 for it.
    bool drivesPointer = !simulated && primaryFinger_ < 0 && !buttons_[0].held;
    // Button 0 went up this frame. Pressing it again now would show both changes at once, so the
    // touch waits.
    if (drivesPointer && buttons_[0].up) return false;
    touches_.push_back(Touch{fingerId, pos, Vector2::zero(), TouchPhase::Began});
    if (drivesPointer) {
        primaryFinger_ = fingerId;
        buttons_[0].held = buttons_[0].down = true;
        pointer_ = pos;
    }
    return true;
}

bool Input::touchMove(int fingerId, Vector2 pos) {
    Touch* t = findTouch(fingerId);
    if (!t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) return true;
    // Adds up over the frame: moves of 3 and then 4 pixels give a delta of 7. A touch that began
    // this frame keeps its Began phase.
    t->deltaPosition += pos - t->position;
    t->position = pos;
    if (t->phase == TouchPhase::Stationary) t->phase = TouchPhase::Moved;
    if (fingerId == primaryFinger_) pointer_ = pos;
    return true;
}

bool Input::touchEnd(int fingerId, Vector2 pos, TouchPhase phase) {
    Touch* t = findTouch(fingerId);
    if (!t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) return true;
    if (t->phase == TouchPhase::Began) return false;  // shown down for one frame first
    t->deltaPosition += pos - t->position;
    t->position = pos;
    t->phase = phase;
    // Letting go of the pointer here also releases button 0, so the mouse or another new touch can
    // take over.
    if (fingerId == primaryFinger_) {
        primaryFinger_ = -1;
        buttons_[0].held = false;
        buttons_[0].up = true;
        pointer_ = pos;
    }
    return true;
}

} // namespace rt
