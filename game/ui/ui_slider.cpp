/*
 * Slides an indicator image along a row of markers to follow a fractional index. Enabling the
 * component subscribes it to the index event and disabling it unsubscribes; each event's value
 * goes straight to placeIndicator(), which blends the positions of two neighbouring markers.
 */
#include "game/ui/ui_slider.h"

#include "framework/core/listener_helpers.h"
#include "game/shared/events.h"
#include "platform/assets/type_registry.h"
#include "platform/scene/transform.h"
#include "platform/ui/graphic.h"
#include <algorithm>
#include <cmath>

using namespace TolvarLib;

RT_REGISTER_COMPONENT(UISliderPoint)
RT_REGISTER_COMPONENT(UISlider)

void UISlider::setup(std::vector<rt::Ref<UISliderPoint>> points, rt::Image* indicator) {
    _sliderPoints = std::move(points);
    _selectionIndicator = indicator;
}

void UISlider::placeIndicator(float s) {
    rt::Image* indicator = _selectionIndicator.get();
    const int n = static_cast<int>(_sliderPoints.size());
    if (!indicator || n == 0) return;
    const float whole = std::trunc(s);
    // With four markers, 1.25 gives i = 1, j = 2 and t = 0.25, a quarter of the way along. Past
    // the end, 3.5 gives i = j = 3, so the indicator rests on the last marker; -0.5 gives t = 0
    // and rests on the first.
    const int i = std::clamp(static_cast<int>(whole), 0, n - 1);
    const int j = std::clamp(i + 1, 0, n - 1);
    const float t = std::clamp(s - whole, 0.0f, 1.0f);
    UISliderPoint* a = _sliderPoints[static_cast<size_t>(i)].get();
    UISliderPoint* b = _sliderPoints[static_cast<size_t>(j)].get();
    if (!a || !b) return;
    const rt::Vector3 from = a->transform().position();
    indicator->transform().setPosition(from + (b->transform().position() - from) * t);
}

void UISlider::onJellyStateChanged(rt::Object*, const Event<float>& eventData) { placeIndicator(eventData.data()); }

void UISlider::onEnable() {
    addListener(*this, Events::UI_JELLY_STATE_CHANGED, EventHandler<float>(this, &UISlider::onJellyStateChanged));
}

void UISlider::onDisable() {
    removeListener(*this, Events::UI_JELLY_STATE_CHANGED, EventHandler<float>(this, &UISlider::onJellyStateChanged));
}
