#include "game/ui/ui_generated_sprite.h"

#include "platform/assets/type_registry.h"
#include "platform/runtime/runtime.h"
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
            float d = shape == UIGeneratedShape::Gear
                          ? gearDistance(x + 0.5f - halfW, y + 0.5f - halfH, halfW - 0.5f, halfH - 0.5f)
                          : roundedBoxDistance(x + 0.5f - halfW, y + 0.5f - halfH, halfW - 0.5f, halfH - 0.5f, r);
            if (shape == UIGeneratedShape::Ring) d = std::fabs(d + line * 0.5f) - line * 0.5f;
            const float a = std::clamp(0.5f - d, 0.0f, 1.0f);
            rgba[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3] = static_cast<uint8_t>(std::lround(a * 255));
        }
    return spriteFrom(w, h, rgba);
}

} // namespace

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
            rt::Color c = track;
            c = rt::Color(c.r + (1 - c.r) * knob, c.g + (1 - c.g) * knob, c.b + (1 - c.b) * knob, 1);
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
    // Large images are drawn smaller and stretched; the shape scales with them.
    const float scale = std::min(1.0f, float(kMaxSide) / std::max(size.x, size.y));
    const int w = std::max(4, int(std::lround(size.x * scale)));
    const int h = std::max(4, int(std::lround(size.y * scale)));
    const int radius = int(std::lround(_cornerRadius * scale));
    const int line = int(std::lround(_lineWidth * scale));
    auto& cache = rt::Runtime::current().system<SpriteCache>();
    auto& sprite = cache.sprites[{int(_shape), w, h, radius, line}];
    if (!sprite) sprite = draw(_shape, w, h, float(radius), float(std::max(1, line)));
    image->setSprite(sprite);
}
