// Turns a trigger volume's contacts into named events on the event bus: an
// Event<Collider*> carrying the other body's volume, sent globally or
// propagated up from this object. Without a designer-set volume it takes the
// one on its own object, and fails at start when there is none.
#pragma once
#include "platform/math/color.h"
#include "platform/physics/collider.h"
#include "platform/scene/component.h"
#include <string>
#include <vector>

namespace TolvarLib {

class TriggerArea : public rt::Behaviour {
public:
    static constexpr const char* DEFAULT_ENTER_EVENT = "TriggerArea.DefaultEnterEvent";
    static constexpr const char* DEFAULT_EXIT_EVENT = "TriggerArea.DefaultExitEvent";

    void start() override;
    void onTriggerEnter(rt::Collider& other) override;
    void onTriggerExit(rt::Collider& other) override;

    rt::Collider* collider() const { return triggerCollider.get(); }

    // Designer data, for set-up in code.
    void setTriggerCollider(rt::Collider* c) { triggerCollider = c; }
    void setEventNames(std::string enter, std::string exit) {
        triggerEnterEventName = std::move(enter);
        triggerExitEventName = std::move(exit);
    }
    void setUseGlobalDispatch(bool global) { useGlobalDispatch = global; }

    FIELDS_AS("_triggerCollider, _useWireframe, _color, _triggerEnterEventName, _triggerExitEventName, "
              "_useGlobalDispatch",
              triggerCollider, useWireframe, color, triggerEnterEventName, triggerExitEventName, useGlobalDispatch)

private:
    void send(const std::string& eventName, rt::Collider& other);
    // Contacts of the object's other volumes reach this component too; only the
    // chosen volume's count.
    bool ours(rt::Collider& other) const;

    rt::Ref<rt::Collider> triggerCollider;
    bool useWireframe = false;
    rt::Color color = rt::Color(1, 0, 0, 1);
    std::string triggerEnterEventName = DEFAULT_ENTER_EVENT;
    std::string triggerExitEventName = DEFAULT_EXIT_EVENT;
    bool useGlobalDispatch = false;

    std::vector<rt::Ref<rt::Collider>> _inside;  // bodies announced as entered
};

} // namespace TolvarLib
