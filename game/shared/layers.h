// The game's physics layers.
#pragma once

// Gives each kind of collision object its own layer number, from 10 to 15 without gaps.
struct Layers {
    static constexpr int PLAYER = 10;
    static constexpr int ENEMY = 11;
    static constexpr int TURN_TRIGGER = 12;
    static constexpr int GROUND = 13;
    static constexpr int OBSTACKLE = 14;
    static constexpr int FINISH_TRIGGER = 15;
};
