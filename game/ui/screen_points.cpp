/*
 * Finds the screen point at a control's centre; the overload taking a name only looks the object
 * up and passes it on.
 */
#include "game/ui/screen_points.h"

#include "platform/scene/game_object.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include <stdexcept>

rt::Vector2 screenPointOf(const rt::GameObject& object) {
    auto* rect = object.getComponent<rt::RectTransform>();
    if (!rect) throw std::invalid_argument("screenPointOf: '" + object.name() + "' has no RectTransform");
    // Layout runs before the rectangle is read, so a control just moved or resized does not give a
    // stale centre.
    rt::UiSystem::current().updateLayout();
    return rect->screenRect().center();
}

rt::Vector2 screenPointOf(const std::string& objectName) {
    rt::GameObject* object = rt::GameObject::find(objectName);
    if (!object) throw std::invalid_argument("screenPointOf: no active object named '" + objectName + "'");
    return screenPointOf(*object);
}
