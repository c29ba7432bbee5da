/*
 * Places the slider's indicator and shape markers by interpolating between a row of points, and
 * shows whether the current shape fits the next gate. The indicator moves on an event carrying a
 * fractional shape index, heard while the component is enabled. Markers and cue are instead
 * refreshed in lateUpdate from the player that the level generator holds. Both go through
 * positionAt, so an index means the same place for the indicator and the markers.
 */
#include "game/ui/ui_slider.h"

#include "framework/core/listener_helpers.h"
#include "game/race/level_generator.h"
#include "game/race/player.h"
#include "game/shared/events.h"
#include "game/ui/ui_generated_sprite.h"
#include "platform/assets/type_registry.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include <algorithm>
#include <cmath>

using namespace TolvarLib;

RT_REGISTER_COMPONENT(UISliderPoint)
RT_REGISTER_COMPONENT(UIShapeMarker)
RT_REGISTER_COMPONENT(UISlider)

void UIShapeMarker::show(float index, rt::Vector3 position, JellyState state) {
    _stateIndex = index;
    transform().setPosition(position);
    rt::Image* icon = _icon.get();
    // The position is set on every call, but the sprite is made again only for a new shape. A
    // change of size or canvas scale alone does not redraw it.
    if (!icon || _shownState == static_cast<int>(state)) return;
    _shownState = static_cast<int>(state);
    float side = 64;
    if (auto* rect = icon->getComponent<rt::RectTransform>()) side = std::max(rect->rect().width, rect->rect().height);
    const rt::Canvas* canvas = icon->canvas();
    // Scales the sprite to the pixels it covers: 64 units at a scale factor of 1.5 give a 96-pixel
    // icon. Without a canvas the factor is 1.
    const float density = std::clamp(canvas ? canvas->scaleFactor() : 1.0f, 0.25f, 4.0f);
    icon->setSprite(shapeIconSprite(state, static_cast<int>(std::lround(side * density))));
}

void UISlider::setup(std::vector<rt::Ref<UISliderPoint>> points, rt::Image* indicator,
                     std::vector<rt::Ref<UIShapeMarker>> markers) {
    _sliderPoints = std::move(points);
    _selectionIndicator = indicator;
    _shapeMarkers = std::move(markers);
}

// With 4 points, s = 1.25 takes points 1 and 2 and goes a quarter of the way. Out of range it
// stays on an end: -0.5 gives t = 0 at point 0, and 5.5 clamps both neighbours to point 3. With no
// points, or a neighbour that is gone, the slider's own position is returned.
rt::Vector3 UISlider::positionAt(float s) const {
    const int n = static_cast<int>(_sliderPoints.size());
    if (n == 0) return transform().position();
    const float whole = std::trunc(s);
    const int i = std::clamp(static_cast<int>(whole), 0, n - 1);
    const int j = std::clamp(i + 1, 0, n - 1);
    const float t = std::clamp(s - whole, 0.0f, 1.0f);
    UISliderPoint* a = _sliderPoints[static_cast<size_t>(i)].get();
    UISliderPoint* b = _sliderPoints[static_cast<size_t>(j)].get();
    if (!a || !b) return transform().position();
    const rt::Vector3 from = a->transform().position();
    return from + (b->transform().position() - from) * t;
}

void UISlider::placeIndicator(float s) {
    rt::Image* indicator = _selectionIndicator.get();
    // Without points the indicator stays where it is instead of jumping to the slider's own
    // position.
    if (!indicator || _sliderPoints.empty()) return;
    indicator->transform().setPosition(positionAt(s));
}

void UISlider::placeMarkers(const Player& player) {
    if (!player.levelData() || player.levelData()->jellyStates().empty()) return;
    const std::vector<float>& indices = player.snapIndices();
    for (size_t i = 0; i < _shapeMarkers.size(); ++i) {
        UIShapeMarker* marker = _shapeMarkers[i].get();
        if (!marker) continue;
        const bool used = i < indices.size();
        // Spare markers are hidden, not removed, so a later level with more indices can use them
        // again: 5 markers and 3 indices leave 2 hidden.
        if (marker->gameObject().activeSelf() != used) marker->gameObject().setActive(used);
        if (used) marker->show(indices[i], positionAt(indices[i]), player.shapesAt(indices[i]).first);
    }
}

void UISlider::lateUpdate() {
    // A slider with neither markers nor badges has nothing to refresh and skips the search for the
    // generator.
    if (_shapeMarkers.empty() && !_passTick && !_blockCross) return;
    // Looked up without the singleton's "not instantiated" line, as the progress bar does.
    if (!_generator) _generator = rt::findObjectOfType<LevelGenerator>();
    LevelGenerator* generator = _generator.get();
    Player* player = generator ? generator->player() : nullptr;
    if (!player) return;
    placeMarkers(*player);
    JellyRacer* racer = player->jellyRacer();
    // A missing racer counts as no gate, which hides both badges and gives the ring the pass
    // colour.
    showPassCue(racer && racer->nextObstacle(), racer && racer->nextObstaclePassable());
}

void UISlider::setPassCue(rt::Image* tick, rt::Image* cross, rt::Color passColor, rt::Color blockColor) {
    _passTick = tick;
    _blockCross = cross;
    _passColor = passColor;
    _blockColor = blockColor;
}

void UISlider::showPassCue(bool hasGate, bool passable) {
    auto showBadge = [](rt::Image* badge, bool on) {
        if (badge && badge->gameObject().activeSelf() != on) badge->gameObject().setActive(on);
    };
    showBadge(_passTick.get(), hasGate && passable);
    showBadge(_blockCross.get(), hasGate && !passable);
    // Tinted only when a badge is set, so a slider without the cue keeps the indicator's own
    // colour.
    if (rt::Image* ring = _selectionIndicator.get(); ring && (_passTick || _blockCross))
        ring->setColor(!hasGate || passable ? _passColor : _blockColor);
}

void UISlider::onJellyStateChanged(rt::Object*, const Event<float>& eventData) { placeIndicator(eventData.data()); }

void UISlider::onEnable() {
    addListener(*this, Events::UI_JELLY_STATE_CHANGED, EventHandler<float>(this, &UISlider::onJellyStateChanged));
}

void UISlider::onDisable() {
    // Must name the same event and method as onEnable, so that the handler added there is the one
    // removed.
    removeListener(*this, Events::UI_JELLY_STATE_CHANGED, EventHandler<float>(this, &UISlider::onJellyStateChanged));
}
