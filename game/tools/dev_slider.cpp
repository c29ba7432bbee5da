/*
 * Turns the pointer's place on the rectangle into a value each frame while a drag lasts, and hands
 * it to setValue, which clamps it, fills the bar and calls the bound methods.
 */
#include "game/tools/dev_slider.h"

#include "game/tools/dev_widgets.h"

#include "platform/assets/type_registry.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/math/mathf.h"
#include "platform/ui/rect_transform.h"

RT_REGISTER_COMPONENT(DevSlider)

void DevSlider::start() {
    // Shows the starting value without calling the bound methods.
    if (_fill) _fill->setFillAmount(_value);
}

void DevSlider::update() {
    auto* rect = gameObject().getComponent<rt::RectTransform>();
    if (!rect) return;
    const rt::Vector2 pointer(rt::Input::mousePosition().x, rt::Input::mousePosition().y);
    if (rt::Input::getMouseButtonDown(0)) dragging_ = rect->containsScreenPoint(pointer);
    // The release frame still counts as dragging, so the last pointer position is applied before
    // the drag ends.
    if (!rt::Input::getMouseButton(0) && !rt::Input::getMouseButtonUp(0)) dragging_ = false;
    if (!dragging_) return;
    const rt::Rect r = rect->screenRect();
    // With a left edge at 100 and a width of 200, a pointer at 150 gives 0.25; an empty rectangle
    // gives 0.
    const float v = r.width > 0 ? rt::mathf::clamp01((pointer.x - r.xMin()) / r.width) : 0.0f;
    if (v != _value) setValue(v);
}

void DevSlider::setValue(float value) {
    _value = rt::mathf::clamp01(value);
    if (_fill) _fill->setFillAmount(_value);
    invokeWithArgument(_onValueChanged, _value, "DevSlider::setValue");
}
