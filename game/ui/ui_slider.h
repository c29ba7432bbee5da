// The shape slider: an indicator placed between the markers of the two shape
// indices around the player's fractional shape index ("UI_JELLY_STATE_CHANGED"),
// and one shape marker for each index where a shape passes, showing that shape.
#pragma once
#include "framework/core/event.h"
#include "game/jelly/jelly_state.h"
#include "platform/scene/component.h"
#include "game/race/player.h"
#include "platform/ui/graphic.h"
#include <vector>

class LevelGenerator;

// A marker of one shape index; only its position matters.
class UISliderPoint : public rt::Behaviour {};

// A marker of a place where one of the level's shapes passes; its icon shows that shape.
class UIShapeMarker : public rt::Behaviour {
public:
    rt::Image* icon() const { return _icon.get(); }
    float stateIndex() const { return _stateIndex; }
    void setIcon(rt::Image* icon) { _icon = icon; }
    // Stands at shape index `index` showing `state`.
    void show(float index, rt::Vector3 position, JellyState state);

private:
    rt::Ref<rt::Image> _icon;
    float _stateIndex = -1;
    int _shownState = -1;

    FIELDS(_icon)
};

class UISlider : public rt::Behaviour {
public:
    const std::vector<rt::Ref<UISliderPoint>>& sliderPoints() const { return _sliderPoints; }
    const std::vector<rt::Ref<UIShapeMarker>>& shapeMarkers() const { return _shapeMarkers; }
    rt::Image* selectionIndicator() const { return _selectionIndicator.get(); }
    void setup(std::vector<rt::Ref<UISliderPoint>> points, rt::Image* indicator,
               std::vector<rt::Ref<UIShapeMarker>> markers = {});

    // Where shape index `stateIndex` lies between the points (in index order).
    rt::Vector3 positionAt(float stateIndex) const;
    // Puts the indicator at shape index `stateIndex`.
    void placeIndicator(float stateIndex);
    // One marker per snap index of the player, showing the shape there; spare markers hide.
    void placeMarkers(const Player& player);
    void onJellyStateChanged(rt::Object* sender, const TolvarLib::Event<float>& eventData);

    void onEnable() override;
    void onDisable() override;
    // Whether the shape now fits the next gate, told by more than colour: a tick
    // or a cross badge on the indicator (each shown by its object), and a bright or a dark ring.
    void showPassCue(bool hasGate, bool passable);
    void setPassCue(rt::Image* tick, rt::Image* cross, rt::Color passColor, rt::Color blockColor);
    // The markers follow the layout (a resized screen moves the points); the cue follows the next gate.
    void lateUpdate() override;

private:
    std::vector<rt::Ref<UISliderPoint>> _sliderPoints;
    rt::Ref<rt::Image> _selectionIndicator;
    std::vector<rt::Ref<UIShapeMarker>> _shapeMarkers;
    rt::Ref<rt::Image> _passTick;
    rt::Ref<rt::Image> _blockCross;
    rt::Color _passColor{1, 1, 1, 1};
    rt::Color _blockColor{1, 1, 1, 1};
    rt::Ref<LevelGenerator> _generator;

    FIELDS(_sliderPoints, _selectionIndicator, _shapeMarkers, _passTick, _blockCross, _passColor, _blockColor)
};
