/*
 * Turns changes of enabled state and hierarchy activity into hooks: deliverActivation runs awake
 * and onEnable and queues start, deliverDeactivation runs onDisable and tells the systems. The
 * flags change before each hook, so a re-entrant call does not repeat it.
 */
#include "platform/scene/component.h"
#include "platform/runtime/runtime.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"

namespace rt {

Component::~Component() = default;

void logCallbackFailure(const Component& c, const char* what, const std::exception& e) {
    Log::error("[" + demangle(typeid(c)) + "::" + what + "] " + e.what());
}

Transform& Component::transform() const { return gameObject_->transform(); }
const std::string& Component::name() const { return gameObject_->name(); }
const std::string& Component::tag() const { return gameObject_->tag(); }
bool Component::compareTag(const std::string& t) const { return gameObject_->compareTag(t); }

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroying_ && gameObject_ && gameObject_->activeInHierarchy();
}

// Before awake only the flag changes; deliverActivation reads it later.
void Component::setEnabled(bool enabled) {
    if (!canDisable() || enabled_ == enabled) return;
    enabled_ = enabled;
    if (!gameObject_->activeInHierarchy() || !awoken_) return;
    if (enabled) deliverActivation();
    else deliverDeactivation();
}

void Component::deliverActivation() {
    if (destroying_) return;
    // awake runs even on a disabled component; only onEnable and start wait for enabled_.
    if (!awoken_) {
        awoken_ = true;
        awake();
        // awake may have disabled the component or deactivated the object.
        if (destroying_ || !gameObject_->activeInHierarchy()) return;
    }
    if (enabled_ && !enableDelivered_) {
        enableDelivered_ = true;
        onEnable();
        // onEnable may have disabled the component again, and startQueued_ keeps toggling within a
        // frame from queueing start twice.
        if (!started_ && !startQueued_ && enableDelivered_) {
            startQueued_ = true;
            Runtime::current().queueStart(*this);
        }
    }
}

void Component::deliverDeactivation() {
    if (!enableDelivered_) return;
    enableDelivered_ = false;
    onDisable();
    Runtime::current().notifyDisabled(*this);
}

} // namespace rt
