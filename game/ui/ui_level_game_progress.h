// A bar that fills from the left of its anchored area toward a target ratio
// at a fixed speed, and drops at once when the target falls below what it shows.
#pragma once
#include "platform/scene/component.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"


class UILevelGameProgress : public rt::Behaviour {
public:
    float ratio() const { return _ratio; }
    float animatedRatioValue() const { return _animatedRatioValue; }
    float progressAnimateSpeed() const { return _progressAnimateSpeed; }
    void setup(rt::Image* progressBar, rt::RectTransform* barRect, float progressAnimateSpeed = 0.1f);

    void initialize() { update(0); }
    // New target fill; the bar is hidden while the target is 0.
    void update(float fillRatio);

    void start() override;
    void update() override;

private:
    rt::Ref<rt::Image> _progressBar;
    rt::Ref<rt::RectTransform> _progressBarRectTransform;
    float _progressAnimateSpeed = 0.1f;
    float _ratio = 0;
    float _animatedRatioValue = 0;

    FIELDS(_progressBar, _progressBarRectTransform, _progressAnimateSpeed, _ratio, _animatedRatioValue)
};
