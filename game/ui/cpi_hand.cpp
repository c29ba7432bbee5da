#include "game/ui/cpi_hand.h"

#include "platform/assets/type_registry.h"
#include "platform/input/input.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/transform.h"
#include "platform/tween/tween.h"

RT_REGISTER_COMPONENT(CPIHand)

namespace {
bool touchPhase(rt::TouchPhase phase) {
    for (int i = 0; i < rt::Input::touchCount(); ++i)
        if (rt::Input::getTouch(i).phase == phase) return true;
    return false;
}
} // namespace

void CPIHand::update() {
    rt::Transform& t = transform();
    const bool down = rt::Input::getMouseButtonDown(0) || touchPhase(rt::TouchPhase::Began);
    const bool up = rt::Input::getMouseButtonUp(0) || touchPhase(rt::TouchPhase::Ended);
    // Until the first touch there is no pointer position worth following (it reads
    // as the lower-left corner): the hand waits where its template placed it.
    if (down || rt::Input::getMouseButton(0) || rt::Input::touchCount() > 0) following_ = true;
    if (following_) {
        rt::Vector3 pointer = rt::Input::mousePosition();
        pointer.z = t.position().z;
        t.setPosition(rt::Vector3::moveTowards(t.position(), pointer, maxSpeed * rt::Time::deltaTime()));
    }

    if (down) {
        rt::Tween::killAll(t);
        rt::Tween::scale(t, scaleOnPress, 0.15f);
    }
    if (up) {
        rt::Tween::killAll(t);
        rt::Tween::scale(t, 1.0f, 0.15f);
    }
}
