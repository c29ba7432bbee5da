// The race progress bar: markers for the player's and the enemy's jelly slide
// along the bar in proportion to the distance each has covered, and a mask
// fills behind the player: a Filled mask by its fill amount, any other (a
// sliced rounded bar) by its right anchor, so its rounded ends keep their shape. Reads the level generator's jellies every frame;
// before a level is built it shows nothing new.
#pragma once
#include "platform/math/vector.h"
#include "platform/scene/component.h"
#include "game/race/level_generator.h"
#include "platform/ui/graphic.h"


class UIProgressBar : public rt::Behaviour {
public:
    rt::Vector2 lerpRange() const { return _lerp; }
    void setup(rt::Image* playerProgress, rt::Image* playerProgressMask, rt::Image* enemyProgress, rt::Vector2 lerp);

    // Places the markers and the mask for the two distances along a road of `roadLength`.
    void place(float playerDistance, float enemyDistance, float roadLength);

    void update() override;

private:
    rt::Ref<rt::Image> _playerProgress;
    rt::Ref<rt::Image> _playerProgressMask;
    rt::Ref<rt::Image> _enemyProgress;
    rt::Vector2 _lerp{0, 1};
    rt::Ref<LevelGenerator> generator_;

    FIELDS(_playerProgress, _playerProgressMask, _enemyProgress, _lerp)
};
