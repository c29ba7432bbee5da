// A tappable control: pointer down and up on the same button clicks it while it
// is interactable (its own flag, enabled, and every canvas group above allows
// it). While the finger is down on it, it and everything on it draw darker and
// a little smaller, until the finger lifts or leaves it. A click runs the document's calls (_onClick, in order) and then the
// listeners added in code.
#pragma once
#include "platform/scene/component.h"
#include "platform/ui/ui_actions.h"
#include <functional>
#include <vector>

namespace rt {

class Image;

// Callbacks fired together; listeners may add or remove listeners while it fires.
class UiEvent {
public:
    using Id = int;
    Id addListener(std::function<void()> fn);
    void removeListener(Id id);
    void removeAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }
    void invoke() const;

private:
    std::vector<std::pair<Id, std::function<void()>>> listeners_;
    Id next_ = 1;
};

class Button final : public Component {
public:
    bool interactable() const { return _interactable; }
    void setInteractable(bool on) { _interactable = on; }
    bool isInteractable() const;

    // Listeners added in code; they run after the document's calls.
    UiEvent& onClick() { return codeListeners_; }
    const std::vector<UiCall>& persistentCalls() const { return _onClick; }
    void addPersistentCall(UiCall call) { _onClick.push_back(std::move(call)); }

    // The image on the button's object (what the button shows), or null.
    Image* image() const;

    // How it looks while held: colours times the tint, drawn at the scale.
    float pressedTint() const { return _pressedTint; }
    float pressedScale() const { return _pressedScale; }

    // Fires the click as a tap would (no interactable check).
    void press();

    // Document calls that cannot run are content errors: reported when the button starts.
    void start() override;

    FIELDS(_interactable, _onClick, _pressedTint, _pressedScale)

private:
    bool _interactable = true;
    float _pressedTint = 0.8f;
    float _pressedScale = 0.94f;
    // The calls the document binds by name (its "_onClick" field).
    std::vector<UiCall> _onClick;
    UiEvent codeListeners_;
};

} // namespace rt
