/*
 * Filters physics contacts, remembers the bodies let in, and sends an exit only for a body
 * remembered as entered. start() settles which collider counts, and until one is set ours()
 * refuses all contacts.
 */
#include "framework/core/trigger_area.h"

#include "framework/core/listener_helpers.h"
#include "platform/assets/type_registry.h"
#include "platform/scene/game_object.h"
#include "platform/physics/physics_world.h"
#include <algorithm>
#include <stdexcept>

namespace TolvarLib {

RT_REGISTER_COMPONENT(TriggerArea)

void TriggerArea::start() {
    if (triggerCollider) return;
    triggerCollider = getComponent<rt::Collider>();
    if (!triggerCollider) throw std::runtime_error("[TriggerArea::Start] TriggerArea MUST have a collider!");
}

bool TriggerArea::ours(rt::Collider& other) const {
    if (!triggerCollider) return false;
    if (&triggerCollider->gameObject() != &gameObject()) return true;  // a volume elsewhere: trust the runtime
    // A lone collider needs no check; with several, the physics world is asked which one is
    // touched.
    if (getComponents<rt::Collider>().size() < 2) return true;
    auto* world = rt::Runtime::current().findSystem<rt::PhysicsWorld>();
    return world && world->inContact(*triggerCollider, other);
}

void TriggerArea::onTriggerEnter(rt::Collider& other) {
    if (!ours(other)) return;
    _inside.emplace_back(&other);
    send(triggerEnterEventName, other);
}

void TriggerArea::onTriggerExit(rt::Collider& other) {
    // Matched against the list rather than ours(), which asks about current contact and could
    // refuse one that has just ended.
    auto it = std::find_if(_inside.begin(), _inside.end(), [&](const rt::Ref<rt::Collider>& c) { return c.get() == &other; });
    if (it == _inside.end()) return;
    _inside.erase(it);
    send(triggerExitEventName, other);
}

void TriggerArea::send(const std::string& eventName, rt::Collider& other) {
    Event<rt::Collider*> e(eventName, &other);
    if (useGlobalDispatch) dispatchEvent(*this, e, false);
    else propagateEvent(*this, e);
}

} // namespace TolvarLib
