// Ink inside a jelly: drives a JellyInjectionSim from what its racer does. A
// morph injects a splash in the new shape's colour, a crash a burst that stirs
// the body, and the ink fades by itself between gates. Without a racer it
// paints random splashes at an interval (the demonstration scene). Once the
// swirl has calmed the fluid stops stepping and the ink fades through the
// output material's _InkStrength instead, at the fluid's own rate, until it no
// longer shows.
#pragma once
#include "game/jelly/jelly_injection_sim.h"
#include "game/jelly/jelly_state.h"
#include "platform/math/color.h"
#include "platform/math/random.h"
#include "platform/scene/component.h"
#include <vector>

class JellyRacer;

class JellyInk : public rt::Behaviour {
public:
    void start() override;
    void update() override;
    void onDestroy() override;

    // The colour a shape's ink has (the list is indexed by JellyState, and wraps).
    rt::Color colorOf(JellyState state) const;
    int splashes() const { return _splashes; }
    bool sleeping() const { return _sleeping; }
    // While asleep: the share of the ink left, which the material shows; 0 once hidden.
    float inkShown() const { return _inkHidden ? 0.0f : _inkShown; }

    // Designer data; set in code by tests and tools.
    rt::Ref<JellyInjectionSim> _sim;
    rt::Ref<JellyRacer> _racer;
    std::vector<rt::Color> _shapeColors;
    rt::Color _crashColor = rt::Color(1, 1, 1, 1);
    float _morphScale = 3.5f;
    float _crashScale = 6;
    float _crashSpeed = 400;
    float _morphSpeed = 120;
    // Seconds between painted splashes when there is no racer; 0 paints none.
    float _paintInterval = 0;
    // Seconds after the last splash when the calmed fluid stops being simulated
    // until the next splash (its ink fades on without it); 0 never sleeps.
    float _sleepAfter = 0;

private:
    void splash(rt::Color color, float scale, float speed);
    void fadeAsleep();
    void restoreStrength();

    // Its own draws, so drawing or not drawing the ink never changes the race.
    rt::RandomSource _random{7};
    JellyState _lastShape = JellyState::SPHERE;
    int _lastCrashes = 0;
    float _paintTimer = 0;
    float _sinceSplash = 0;
    bool _sleeping = false;
    bool _inkHidden = false;
    float _inkShown = 1;
    // The output material's own _InkStrength while the fade scales it; < 0 when untouched.
    float _inkStrength = -1;
    int _splashes = 0;
    bool _hasShape = false;

    FIELDS(_sim, _racer, _shapeColors, _crashColor, _morphScale, _crashScale, _crashSpeed, _morphSpeed,
           _paintInterval, _sleepAfter)
};
