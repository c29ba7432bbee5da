#include "game/ui/ui_generated_sprite.h"

#include "game/jelly/shape_outlines.h"
#include "platform/assets/type_registry.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>

RT_REGISTER_COMPONENT(UIGeneratedSprite)

namespace {

constexpr int kMaxSide = 512;

// Sprites are shared by shape and pixel size; kept with the runtime so their
// textures go before the render device does.
struct SpriteCache final : rt::FrameSystem {
    using Key = std::tuple<int, int, int, int, int>;
    std::map<Key, std::shared_ptr<rt::Sprite>> sprites;
};

// Signed distance (pixels) from a rounded rectangle centred at the origin.
float roundedBoxDistance(float x, float y, float halfW, float halfH, float radius) {
    const float qx = std::fabs(x) - (halfW - radius);
    const float qy = std::fabs(y) - (halfH - radius);
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

// Signed distance from a gear of eight teeth filling a w x h box, with a round hole.
float gearDistance(float x, float y, float halfW, float halfH) {
    const float outer = std::min(halfW, halfH), inner = outer * 0.74f, hole = outer * 0.3f;
    const float len = std::hypot(x, y);
    const float tooth = std::cos(8.0f * std::atan2(y, x));
    // Teeth are the angles where the cosine is high; the flank blends the two radii over a few degrees.
    const float radius = inner + (outer - inner) * std::clamp((tooth - 0.1f) * 4.0f, 0.0f, 1.0f);
    return std::max(len - radius, hole - len);
}

// Signed distance from a five-pointed star filling a w x h box, a point up.
float starDistance(float x, float y, float halfW, float halfH) {
    const float outer = std::min(halfW, halfH), inner = outer * 0.46f;
    constexpr float kPi = 3.14159265f;
    float corners[10][2];
    for (int i = 0; i < 10; ++i) {
        const float a = kPi * 0.5f + float(i) * kPi / 5.0f, r = i % 2 ? inner : outer;
        corners[i][0] = r * std::cos(a);
        corners[i][1] = r * std::sin(a) - outer * 0.08f;  // the points' box sits a little low: centre it
    }
    float nearest = 1e9f;
    bool inside = false;
    for (int i = 0, j = 9; i < 10; j = i++) {
        const float ax = corners[j][0], ay = corners[j][1], bx = corners[i][0], by = corners[i][1];
        const float ex = bx - ax, ey = by - ay;
        const float t = std::clamp(((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
        nearest = std::min(nearest, std::hypot(x - ax - ex * t, y - ay - ey * t));
        if ((ay > y) != (by > y) && x < ax + (y - ay) * ex / ey) inside = !inside;
    }
    return inside ? -nearest : nearest;
}

// Distance from the segment a-b, less half the stroke: a rounded stroke.
float strokeDistance(float x, float y, float ax, float ay, float bx, float by, float halfWidth) {
    const float ex = bx - ax, ey = by - ay;
    const float t = std::clamp(((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
    return std::hypot(x - ax - ex * t, y - ay - ey * t) - halfWidth;
}

// A tick (short stroke down to the bottom, long one up to the right) or a cross,
// in a w x h box with strokes of `line` pixels; y grows upwards.
float markDistance(bool tick, float x, float y, float halfW, float halfH, float line) {
    const float r = std::min(halfW, halfH), hw = line * 0.5f, in = r - hw;
    if (tick)
        return std::min(strokeDistance(x, y, -in * 0.8f, in * 0.05f, -in * 0.25f, -in * 0.6f, hw),
                        strokeDistance(x, y, -in * 0.25f, -in * 0.6f, in * 0.85f, in * 0.7f, hw));
    const float c = in * 0.75f;
    return std::min(strokeDistance(x, y, -c, -c, c, c, hw), strokeDistance(x, y, -c, c, c, -c, hw));
}

enum class Grow { Both, XFirst, YFirst };

// The largest block of texels around the centre whose every texel passes `ok`,
// grown a row or column at a time (along one axis first, or both in turn);
// empty if the centre fails.
template <class Ok> rt::Rect growFromCentre(int w, int h, Grow how, Ok ok) {
    int x0 = (w - 1) / 2, x1 = w / 2 + 1, y0 = (h - 1) / 2, y1 = h / 2 + 1;
    auto block = [&](int xa, int xb, int ya, int yb) {
        for (int y = ya; y < yb; ++y)
            for (int x = xa; x < xb; ++x)
                if (!ok(x, y)) return false;
        return true;
    };
    if (!block(x0, x1, y0, y1)) return {};
    auto growX = [&] {
        const bool left = x0 > 0 && block(x0 - 1, x0, y0, y1);
        x0 -= left;
        const bool right = x1 < w && block(x1, x1 + 1, y0, y1);
        x1 += right;
        return left || right;
    };
    auto growY = [&] {
        const bool down = y0 > 0 && block(x0, x1, y0 - 1, y0);
        y0 -= down;
        const bool up = y1 < h && block(x0, x1, y1, y1 + 1);
        y1 += up;
        return down || up;
    };
    if (how == Grow::XFirst) {
        while (growX()) {}
        while (growY()) {}
    } else if (how == Grow::YFirst) {
        while (growY()) {}
        while (growX()) {}
    } else {
        while (growX() | growY()) {}
    }
    return rt::Rect(float(x0), float(y0), float(x1 - x0), float(y1 - y0));
}

// Tells the interface where the white shape is solid and where it is empty: a
// rounded rectangle's cross of two bands (its sliced edges stretch one way), the
// middle of a disc, the hole of a ring or gear.
void markRegions(rt::Sprite& sprite, UIGeneratedShape shape, int w, int h, const std::vector<uint8_t>& rgba) {
    auto at = [&](int x, int y) { return &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4]; };
    auto solid = [&](int x, int y) {
        const uint8_t* p = at(x, y);
        return p[0] == 255 && p[1] == 255 && p[2] == 255 && p[3] == 255;
    };
    auto clear = [&](int x, int y) { return at(x, y)[3] == 0; };
    std::vector<rt::Rect> solids, clears;
    auto keep = [](std::vector<rt::Rect>& into, rt::Rect r) {
        if (r.width >= 2 && r.height >= 2) into.push_back(r);
    };
    if (shape == UIGeneratedShape::RoundedRect) {
        keep(solids, growFromCentre(w, h, Grow::YFirst, solid));
        keep(solids, growFromCentre(w, h, Grow::XFirst, solid));
    } else {
        keep(solids, growFromCentre(w, h, Grow::Both, solid));
        keep(clears, growFromCentre(w, h, Grow::Both, clear));
    }
    sprite.setSolidRegions(std::move(solids));
    sprite.setClearRegions(std::move(clears));
}

std::shared_ptr<rt::Sprite> spriteFrom(int w, int h, const std::vector<uint8_t>& rgba) {
    auto texture = rt::Texture2D::fromRGBA8(w, h, rgba.data());
    texture->name = "generated interface sprite";
    texture->setWrapMode(rt::WrapMode::Clamp);
    return rt::Sprite::create(texture, rt::Rect(0, 0, float(w), float(h)));
}

std::shared_ptr<rt::Sprite> draw(UIGeneratedShape shape, int w, int h, float radius, float line) {
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4, 255);
    const float halfW = w * 0.5f, halfH = h * 0.5f;
    const float r = shape == UIGeneratedShape::RoundedRect ? std::clamp(radius, 0.0f, std::min(halfW, halfH))
                                                           : std::min(halfW, halfH);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Half a pixel in from the border so the edge is antialiased inside the texture.
            const float px = x + 0.5f - halfW, py = y + 0.5f - halfH;
            const bool mark = shape == UIGeneratedShape::Tick || shape == UIGeneratedShape::Cross;
            float d = shape == UIGeneratedShape::Gear   ? gearDistance(px, py, halfW - 0.5f, halfH - 0.5f)
                      : shape == UIGeneratedShape::Star ? starDistance(px, py, halfW - 0.5f, halfH - 0.5f)
                      : mark ? markDistance(shape == UIGeneratedShape::Tick, px, py, halfW - 0.5f, halfH - 0.5f, line)
                             : roundedBoxDistance(px, py, halfW - 0.5f, halfH - 0.5f, r);
            if (shape == UIGeneratedShape::Ring) d = std::fabs(d + line * 0.5f) - line * 0.5f;
            const float a = std::clamp(0.5f - d, 0.0f, 1.0f);
            rgba[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3] = static_cast<uint8_t>(std::lround(a * 255));
        }
    auto sprite = spriteFrom(w, h, rgba);
    markRegions(*sprite, shape, w, h, rgba);
    return sprite;
}

} // namespace

std::shared_ptr<rt::Sprite> shapeIconSprite(JellyState state, int px) {
    px = std::clamp(px, 8, kMaxSide);
    auto& sprite = rt::Runtime::current().system<SpriteCache>().sprites[{-1 - int(state), px, px, 0, 0}];
    if (sprite) return sprite;
    const std::vector<rt::Vector2>& outline = shapeOutline(state);
    // The outline spans the unit square; a margin keeps its tips off the texture's edge.
    const float span = 0.86f;
    constexpr int kSub = 4;  // 4x4 samples a pixel for smooth edges
    std::vector<uint8_t> rgba(size_t(px) * size_t(px) * 4, 255);
    for (int y = 0; y < px; ++y)
        for (int x = 0; x < px; ++x) {
            int inside = 0;
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx) {
                    const float u = ((x + (sx + 0.5f) / kSub) / px - 0.5f) / span;
                    const float v = ((y + (sy + 0.5f) / kSub) / px - 0.5f) / span;
                    inside += outlineContains(outline, {u, v});
                }
            rgba[(size_t(y) * size_t(px) + size_t(x)) * 4 + 3] = uint8_t(std::lround(255.0f * inside / (kSub * kSub)));
        }
    sprite = spriteFrom(px, px, rgba);
    return sprite;
}

std::shared_ptr<rt::Sprite> toggleSprite(int w, int h, bool on, rt::Color track) {
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4, 0);
    const float halfW = w * 0.5f, halfH = h * 0.5f;
    const float knobR = halfH * 0.8f;
    const float knobX = on ? w - halfH : halfH;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            const float pill = std::clamp(0.5f - roundedBoxDistance(px - halfW, py - halfH, halfW - 0.5f, halfH - 0.5f,
                                                                     halfH - 0.5f),
                                          0.0f, 1.0f);
            const float knob = std::clamp(0.5f - (std::hypot(px - knobX, py - halfH) - knobR), 0.0f, 1.0f);
            rt::Color c = rt::Color::lerp(track, rt::Color::white(), knob);
            c.a = 1;
            uint8_t* out = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
            out[0] = uint8_t(std::lround(c.r * 255));
            out[1] = uint8_t(std::lround(c.g * 255));
            out[2] = uint8_t(std::lround(c.b * 255));
            out[3] = uint8_t(std::lround(pill * 255));
        }
    return spriteFrom(w, h, rgba);
}

void UIGeneratedSprite::setShape(UIGeneratedShape shape, float cornerRadius, float lineWidth) {
    _shape = shape;
    _cornerRadius = cornerRadius;
    _lineWidth = lineWidth;
    if (started()) apply();
}

void UIGeneratedSprite::start() { apply(); }

void UIGeneratedSprite::apply() {
    auto* image = getComponent<rt::Image>();
    auto* rect = getComponent<rt::RectTransform>();
    if (!image || !rect) return;
    rt::Vector2 size = rect->rect().size();
    if (!(size.x >= 1 && size.y >= 1)) size = {64, 64};
    // Drawn at the screen's pixel density so edges stay sharp on large screens.
    const rt::Canvas* canvas = image->canvas();
    const float density = std::clamp(canvas ? canvas->scaleFactor() : 1.0f, 0.25f, 4.0f);
    auto& cache = rt::Runtime::current().system<SpriteCache>();

    // A rounded rectangle is a sliced corner-and-edge tile: one small texture
    // serves every size, and the corners keep their radius however it stretches.
    // Filled images crop their sprite, so they keep a whole-rectangle drawing.
    const float radius = std::clamp(_cornerRadius, 0.0f, std::min(size.x, size.y) * 0.5f);
    if (_shape == UIGeneratedShape::RoundedRect && image->type() != rt::ImageType::Filled && radius >= 1) {
        const int corner = std::clamp(int(std::lround(radius * density)), 1, kMaxSide / 2 - 1);
        const int side = corner * 2 + 2;  // two stretchable texels between the corners
        auto& sprite = cache.sprites[{int(_shape), side, corner, int(std::lround(radius * 64)), -1}];
        if (!sprite) {
            auto drawn = draw(_shape, side, side, float(corner), 1);
            sprite = rt::Sprite::create(drawn->texture(), drawn->rect(), {0.5f, 0.5f}, 100 * float(corner) / radius);
            sprite->setSolidRegions(drawn->solidRegions());
            const float b = float(corner);
            sprite->setBorder({.left = b, .right = b, .top = b, .bottom = b});
        }
        image->setSprite(sprite);
        image->setType(rt::ImageType::Sliced);
        return;
    }
    // Other shapes are drawn at the image's size; large ones smaller and stretched.
    const float scale = std::min(density, float(kMaxSide) / std::max(size.x, size.y));
    const int w = std::max(4, int(std::lround(size.x * scale)));
    const int h = std::max(4, int(std::lround(size.y * scale)));
    const int r = int(std::lround(_cornerRadius * scale));
    const int line = int(std::lround(_lineWidth * scale));
    auto& sprite = cache.sprites[{int(_shape), w, h, r, line}];
    if (!sprite) sprite = draw(_shape, w, h, float(r), float(std::max(1, line)));
    image->setSprite(sprite);
}
