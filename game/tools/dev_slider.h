// A horizontal slider for the developer screens: a press on its rectangle and
// the drag that follows set its value from 0 (left edge) to 1 (right edge),
// fill its bar, and call its bound methods with the value.
#pragma once
#include "platform/scene/component.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_actions.h"
#include <vector>

class DevSlider : public rt::Behaviour {
public:
    float value() const { return _value; }
    // Moves the bar and calls the bound methods.
    void setValue(float value);

    void start() override;
    void update() override;

private:
    float _value = 0.5f;
    rt::Ref<rt::Image> _fill;
    // Calls whose argument is replaced by the value.
    std::vector<rt::UiCall> _onValueChanged;
    bool dragging_ = false;

    FIELDS(_value, _fill, _onValueChanged)
};
