/*
 * Simulates paper pieces and draws the living ones as quads. Enabling the object fires the cannons
 * and arms a countdown; update lets the shower go when it runs out, then moves, ages and removes
 * pieces, and populate turns what is left into geometry. Positions stay relative to the
 * rectangle's corner until populate adds the rectangle's own offset.
 */
#include "game/ui/ui_confetti.h"

#include "platform/assets/type_registry.h"
#include "platform/math/matrix4x4.h"
#include "platform/math/quaternion.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/rect_transform.h"
#include <algorithm>
#include <cmath>

RT_REGISTER_COMPONENT(UIConfettiBurst)

namespace {
constexpr float kFadeSeconds = 0.6f;
constexpr float kDegrees = float(M_PI) / 180;
} // namespace

void UIConfettiBurst::onEnable() { burst(); }

// All pieces draw from one seeded source, so adding or reordering a draw here changes every piece
// made afterwards.
UIConfettiBurst::Piece UIConfettiBurst::newPiece(rt::Vector2 position, rt::Vector2 velocity) {
    Piece p;
    p.position = position;
    p.velocity = velocity;
    p.size = {random_.range(_pieceWidth.x, _pieceWidth.y), random_.range(_pieceLength.x, _pieceLength.y)};
    // One in five is a thin streamer.
    if (random_.value() < 0.2f) p.size = {p.size.x * 0.45f, p.size.y * 1.6f};
    p.angle = random_.range(0.0f, 360.0f);
    p.spin = random_.range(-720.0f, 720.0f);
    p.flip = random_.range(0.0f, 6.283f);
    p.flipSpeed = random_.range(5.0f, 14.0f);
    p.sway = random_.range(0.0f, 6.283f);
    p.life = _life * random_.range(0.8f, 1.0f);
    p.color = _colors.empty() ? rt::Color::white() : _colors[size_t(random_.range(0, int(_colors.size())))];
    return p;
}

void UIConfettiBurst::burst() {
    const rt::Rect r = rectTransform().rect();
    for (int i = 0; i < _cannonPieces; ++i) {
        const bool left = i % 2 == 0;
        const float angle = random_.range(_cannonAngle.x, _cannonAngle.y) * kDegrees;
        // Scaled to the rectangle: 2.2 in one 1000 units high is 2200 units per second.
        const float speed = random_.range(_cannonSpeed.x, _cannonSpeed.y) * r.height;
        const rt::Vector2 from{left ? r.width * 0.03f : r.width * 0.97f, r.height * random_.range(0.03f, 0.06f)};
        pieces_.push_back(newPiece(from, {(left ? 1 : -1) * std::cos(angle) * speed, std::sin(angle) * speed}));
    }
    // A second burst before the shower restarts the delay, so the two bursts share one shower.
    showerIn_ = _showerDelay;
}

void UIConfettiBurst::spawnShower() {
    const rt::Rect r = rectTransform().rect();
    for (int i = 0; i < _showerPieces; ++i) {
        const rt::Vector2 from{random_.range(0.0f, r.width), r.height + random_.range(0.01f, 0.12f) * r.height};
        pieces_.push_back(newPiece(from, {random_.range(-120.0f, 120.0f), -random_.range(0.1f, 0.22f) * r.height}));
    }
}

void UIConfettiBurst::update() {
    const float dt = rt::Time::deltaTime();
    // Below 0 means no shower is due, and the countdown then stands still. Crossing 0 therefore
    // spawns just once: with 0.45 s and frames of 0.1 s, on the fifth frame.
    if (showerIn_ >= 0 && (showerIn_ -= dt) < 0) spawnShower();
    // Exponential decay makes the drag independent of frame rate: at drag 3, two steps of 0.05 s
    // keep the same 74% of the speed as one of 0.1 s.
    const float keep = std::exp(-_drag * dt);
    const float gravity = _gravity * rectTransform().rect().height;
    for (Piece& p : pieces_) {
        p.age += dt;
        p.velocity.y -= gravity * dt;
        p.velocity = p.velocity * keep;
        p.sway += 3.0f * dt;
        // Paper flutters sideways as it drifts down; the faster it moves the less.
        const float slow = std::clamp(1.0f - p.velocity.magnitude() / 1200.0f, 0.0f, 1.0f);
        p.position = p.position + (p.velocity + rt::Vector2{std::sin(p.sway) * _flutter * slow, 0}) * dt;
        p.angle += p.spin * dt;
        p.flip += p.flipSpeed * dt;
    }
    // The margin lets a piece sink out of view first; at the default sizes the longest streamer
    // measures 44 * 1.6 = 70.4 units.
    std::erase_if(pieces_, [](const Piece& p) { return p.age >= p.life || p.position.y < -100; });
}

void UIConfettiBurst::populate(rt::UiQuadBuilder& out, float alpha) {
    if (pieces_.empty()) return;
    const rt::Rect r = rectTransform().rect();
    const rt::Matrix4x4 toWorld = transform().localToWorldMatrix();
    for (const Piece& p : pieces_) {
        const float turn = std::cos(p.flip);
        rt::Color c = p.color;
        // The back of the paper, turned away from the light, is darker.
        if (turn < 0) c = {c.r * 0.72f, c.g * 0.72f, c.b * 0.72f, c.a};
        // Full strength until the fade begins; with 0.3 s left the factor is 0.5.
        c.a *= alpha * _color.a * std::clamp((p.life - p.age) / kFadeSeconds, 0.0f, 1.0f);
        // The narrowing acts before the rotation, so a piece shrinks across its own width at any
        // angle. The floor of 0.08 leaves a sliver when it is edge-on.
        const rt::Matrix4x4 m = toWorld *
                                rt::Matrix4x4::TRS({r.x + p.position.x, r.y + p.position.y, 0}, rt::Quaternion::euler(0, 0, p.angle),
                                                   {std::max(0.08f, std::abs(turn)), 1, 1});
        out.quad(nullptr, m, rt::Rect(-p.size.x / 2, -p.size.y / 2, p.size.x, p.size.y), rt::Rect(0, 0, 1, 1), c);
    }
}
