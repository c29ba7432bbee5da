/*
 * Stores and fires a button's click actions. A press works through the calls bound in the document
 * before the code listeners, while start() turns an unusable bound call into an exception.
 */
#include "platform/ui/button.h"
#include "platform/assets/type_registry.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include <stdexcept>

namespace rt {

RT_REGISTER_COMPONENT(Button)

UiEvent::Id UiEvent::addListener(std::function<void()> fn) {
    // Ids count up from 1 and are not handed out twice, so removing a stale id does nothing.
    listeners_.emplace_back(next_, std::move(fn));
    return next_++;
}

void UiEvent::removeListener(Id id) {
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
        if (it->first == id) {
            listeners_.erase(it);
            return;
        }
}

void UiEvent::invoke() const {
    // With a copy, a listener added during the loop first runs on the next invoke, and one removed
    // during it still runs this time.
    auto copy = listeners_;
    for (auto& [id, fn] : copy)
        if (fn) fn();
}

bool Button::isInteractable() const {
    return _interactable && isActiveAndEnabled() && groupStateOf(gameObject()).interactable;
}

Image* Button::image() const { return getComponent<Image>(); }

void Button::press() {
    Ref<Button> self(this);
    // Iterates a copy, since a call may change _onClick or destroy the button holding it.
    for (const UiCall& call : std::vector<UiCall>(_onClick)) {
        std::string error = call.invoke();
        if (!error.empty()) Log::error("[Button::press] '" + name() + "': " + error);
        if (!self) return;  // a call destroyed the button
    }
    codeListeners_.invoke();
}

void Button::start() {
    for (size_t i = 0; i < _onClick.size(); ++i) {
        const UiCall& call = _onClick[i];
        if (!call.action.empty()) continue;  // actions may be bound later, from code
        std::string problem = call.problem();
        if (!problem.empty())
            throw std::runtime_error("button '" + name() + "' _onClick[" + std::to_string(i) + "]: " + problem);
    }
}

} // namespace rt
