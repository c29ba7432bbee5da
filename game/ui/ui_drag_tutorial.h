// Teaches the drag: a hand that slides over the shape slider from one end to
// the other, with a short hint. Shown on the first level until the first
// touch, and on any level once the player has crashed into the same gate a few
// times (until the next touch or the gate is passed).
#pragma once
#include "framework/core/event.h"
#include "game/ui/ui_slider.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/ui/graphic.h"

class JellyRacer;

class UIDragTutorial : public rt::Behaviour {
public:
    bool showing() const { return _showing; }
    void setup(rt::GameObject* content, rt::Image* hand, UISlider* slider, int crashesToShow, float sweepSeconds);

    void onEnable() override;
    void onDisable() override;
    void update() override;
    void onRacerCrashed(rt::Object* sender, const TolvarLib::Event<JellyRacer*>& eventData);
    void onRacerPassed(rt::Object* sender, const TolvarLib::Event<JellyRacer*>& eventData);

private:
    void show(bool on);
    static bool isPlayer(const JellyRacer* racer);

    rt::Ref<rt::GameObject> _content;  // the hand and the hint, shown together
    rt::Ref<rt::Image> _hand;
    rt::Ref<UISlider> _slider;
    int _crashesToShow = 3;
    float _sweepSeconds = 1.6f;  // one way across the slider

    bool _showing = false;
    bool _firstLevelChecked = false;
    float _clock = 0;
    int _crashesAtGate = 0;
    uint64_t _gate = 0;

    FIELDS(_content, _hand, _slider, _crashesToShow, _sweepSeconds)
};
