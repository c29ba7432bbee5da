/*
 * Moves a shown ratio toward a stored target and turns it into the position of the bar's right
 * edge. The overload with a ratio only sets the target and the image's visibility; the one run
 * each frame does the moving.
 */
#include "game/ui/ui_level_game_progress.h"

#include "platform/assets/type_registry.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include <algorithm>
#include <limits>

RT_REGISTER_COMPONENT(UILevelGameProgress)

void UILevelGameProgress::setup(rt::Image* progressBar, rt::RectTransform* barRect, float progressAnimateSpeed) {
    _progressBar = progressBar;
    _progressBarRectTransform = barRect;
    _progressAnimateSpeed = progressAnimateSpeed;
}

void UILevelGameProgress::update(float fillRatio) {
    _ratio = fillRatio;
    if (auto* bar = _progressBar.get()) bar->setEnabled(fillRatio > std::numeric_limits<float>::denorm_min());
}

void UILevelGameProgress::start() { _animatedRatioValue = 0; }

void UILevelGameProgress::update() {
    // Taking the smaller value stops the bar at the target: at speed 0.1, half a second adds at
    // most 0.05.
    _animatedRatioValue = std::min(_animatedRatioValue + rt::Time::deltaTime() * _progressAnimateSpeed, _ratio);
    rt::RectTransform* rect = _progressBarRectTransform.get();
    if (!rect) return;
    // The width between the anchors, whatever the edges are now.
    float w = rect->rect().width - rect->sizeDelta().x;
    // With a width of 200 and a ratio of 0.25, the right edge sits 150 left of its anchor.
    rect->setOffsetMax({-(w * (1 - _animatedRatioValue)), rect->offsetMax().y});
}
