// The shape slider: an indicator placed between the markers of the two shape
// indices around the player's fractional shape index ("UI_JELLY_STATE_CHANGED").
#pragma once
#include "framework/core/event.h"
#include "platform/scene/component.h"
#include <vector>
#include "platform/ui/graphic.h"


// A marker of one shape index; only its position matters.
class UISliderPoint : public rt::Behaviour {};

class UISlider : public rt::Behaviour {
public:
    const std::vector<rt::Ref<UISliderPoint>>& sliderPoints() const { return _sliderPoints; }
    rt::Image* selectionIndicator() const { return _selectionIndicator.get(); }
    void setup(std::vector<rt::Ref<UISliderPoint>> points, rt::Image* indicator);

    // Puts the indicator at shape index `stateIndex` (markers in index order).
    void placeIndicator(float stateIndex);
    void onJellyStateChanged(rt::Object* sender, const TolvarLib::Event<float>& eventData);

    void onEnable() override;
    void onDisable() override;

private:
    std::vector<rt::Ref<UISliderPoint>> _sliderPoints;
    rt::Ref<rt::Image> _selectionIndicator;

    FIELDS(_sliderPoints, _selectionIndicator)
};
