// Gives the Image on its object a sprite drawn in code at the screen's pixel
// density: a rounded rectangle (a sliced tile, so it stretches to any size with
// round corners), a circle or a ring, white with soft edges, so the Image's
// colour tints it. The game ships no interface art files.
// A gear is a toothed wheel with a hole; a star has five points, one up; a tick
// and a cross are two thick rounded strokes (their line width); toggleSprite draws a switch in colour.
#pragma once
#include "game/jelly/jelly_state.h"
#include "platform/scene/component.h"
#include "platform/math/color.h"
#include "platform/ui/sprite.h"
#include <memory>

enum class UIGeneratedShape { RoundedRect, Circle, Ring, Gear, Star, Tick, Cross };
RT_ENUM_NAMES(UIGeneratedShape, "RoundedRect", "Circle", "Ring", "Gear", "Star", "Tick", "Cross")

// A jelly shape's outline filled white on a clear square of px pixels, with a
// margin, so an Image's colour tints it; shared by shape and size.
std::shared_ptr<rt::Sprite> shapeIconSprite(JellyState state, int px);

// A switch of w x h pixels: a pill in `track` colour with a white knob at the right (on) or left (off).
std::shared_ptr<rt::Sprite> toggleSprite(int w, int h, bool on, rt::Color track);

class UIGeneratedSprite : public rt::Behaviour {
public:
    UIGeneratedShape shape() const { return _shape; }
    // Corner radius of a rounded rectangle and line width of a ring, canvas units.
    float cornerRadius() const { return _cornerRadius; }
    float lineWidth() const { return _lineWidth; }
    void setShape(UIGeneratedShape shape, float cornerRadius = 0, float lineWidth = 0);

    // Draws (or reuses) the sprite for the image's current size.
    void apply();

    // Built once the canvas has placed the rectangle.
    void start() override;

private:
    UIGeneratedShape _shape = UIGeneratedShape::RoundedRect;
    float _cornerRadius = 24;
    float _lineWidth = 12;

    FIELDS(_shape, _cornerRadius, _lineWidth)
};
