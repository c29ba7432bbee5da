// A confetti burst over the win panel: paper pieces shot up from two cannons at
// the lower corners of the rectangle, then a shower from its top edge, each
// piece falling under gravity and air drag, spinning, and tumbling (it narrows
// and shows its darker back as it turns over) until it leaves the bottom or
// fades out. Drawn as one element, one plain quad per piece. It bursts each
// time its object becomes active. Its own random source keeps the game's
// sequence untouched, so a seeded run is the same with or without it.
#pragma once
#include "platform/math/color.h"
#include "platform/math/random.h"
#include "platform/math/vector.h"
#include "platform/ui/graphic.h"
#include <vector>

class UIConfettiBurst final : public rt::Graphic {
public:
    struct Piece {
        rt::Vector2 position, velocity;  // canvas units in the rectangle, from its lower-left corner
        rt::Vector2 size;
        float angle = 0, spin = 0;       // degrees, degrees per second
        float flip = 0, flipSpeed = 0;   // tumbling phase and its rate (radians)
        float sway = 0;                  // phase of the side-to-side flutter
        float age = 0, life = 0;
        rt::Color color;
    };

    // Taps go through to the buttons under it.
    UIConfettiBurst() { _raycastTarget = false; }

    const std::vector<Piece>& pieces() const { return pieces_; }
    // Starts a new burst (the pieces of the last one go on falling).
    void burst();

    void onEnable() override;
    void update() override;
    void populate(rt::UiQuadBuilder& out, float alpha) override;

    // Designer data.
    // Speeds and gravity are in rectangle heights, so any screen shape gets the same burst.
    int _cannonPieces = 120;
    int _showerPieces = 50;
    float _showerDelay = 0.45f;         // seconds after the cannons
    rt::Vector2 _cannonSpeed{2.2f, 3.2f};
    rt::Vector2 _cannonAngle{62, 84};   // degrees above the horizontal, towards the middle
    float _gravity = 0.73f;             // per second squared
    float _drag = 3.0f;                 // per second: paper soon drifts at gravity / drag
    float _flutter = 140;               // side-to-side canvas units per second once drifting
    float _life = 4.2f;                 // seconds, the last 0.6 a fade
    rt::Vector2 _pieceWidth{16, 26};
    rt::Vector2 _pieceLength{26, 44};
    std::vector<rt::Color> _colors{{1, 0.32f, 0.42f, 1}, {1, 0.78f, 0.16f, 1}, {0.3f, 0.78f, 1, 1}, {0.45f, 0.9f, 0.35f, 1},
                                   {0.7f, 0.45f, 1, 1},  {1, 0.55f, 0.2f, 1},  {1, 1, 1, 1}};

    FIELDS_BASE(rt::Graphic, _cannonPieces, _showerPieces, _showerDelay, _cannonSpeed, _cannonAngle, _gravity, _drag,
                _flutter, _life, _pieceWidth, _pieceLength, _colors)

private:
    Piece newPiece(rt::Vector2 position, rt::Vector2 velocity);
    void spawnShower();

    std::vector<Piece> pieces_;
    rt::RandomSource random_{20240611};
    float showerIn_ = -1;
};
