// Shows the player when the jelly earns its not-changing speed bonus: while no
// finger is on the screen (the bonus rule), light streaks rush down both edges
// of the screen; a finger down fades them out. A finger that rests without
// moving for a while (it keeps the bonus off for nothing) brings up a short hint
// to let go, a few times a level at most. Drawn as one element: one quad per streak.
#pragma once
#include "platform/math/random.h"
#include "platform/math/vector.h"
#include "platform/scene/game_object.h"
#include "platform/ui/graphic.h"
#include <vector>

class JellyRacer;

class UISpeedCue final : public rt::Graphic {
public:
    UISpeedCue() { _raycastTarget = false; }

    // 0 (no streaks) to 1 (the bonus is on and fully shown).
    float strength() const { return strength_; }
    bool hintShown() const { return hintShown_; }

    void update() override;
    void populate(rt::UiQuadBuilder& out, float alpha) override;

    // Designer data.
    int _streaks = 14;
    float _fadeSeconds = 0.25f;
    float _edgeBand = 0.12f;        // fraction of the width on each side the streaks keep to
    rt::Vector2 _length{120, 300};  // canvas units
    rt::Vector2 _speed{1.2f, 2.2f}; // rectangle heights per second
    float _width = 6;
    float _restSeconds = 1.2f;      // a still finger this long brings up the hint
    float _restMove = 6;            // screen pixels of movement that still count as resting
    int _hintsPerLevel = 3;
    rt::Ref<rt::GameObject> _hint;

    FIELDS_BASE(rt::Graphic, _streaks, _fadeSeconds, _edgeBand, _length, _speed, _width, _restSeconds, _restMove,
                _hintsPerLevel, _hint)

private:
    struct Streak {
        float x = 0, y = 0, length = 0, speed = 0;  // x, y as fractions of the rectangle
    };
    void place(Streak& s, bool anywhere);
    void showHint(bool on);
    static JellyRacer* playerRacer();

    std::vector<Streak> streaks_;
    rt::RandomSource random_{77};
    float strength_ = 0;
    float restTime_ = 0;
    rt::Vector2 restAt_;
    bool hintShown_ = false;
    int hintsLeft_ = -1;
    rt::Ref<JellyRacer> racer_;
};
