#include "platform/ui/graphic.h"
#include "platform/assets/type_registry.h"
#include "platform/scene/game_object.h"
#include "platform/ui/canvas.h"

namespace rt {

RT_REGISTER_COMPONENT(Image)

void UiQuadBuilder::quad(const std::shared_ptr<Texture>& texture, const Matrix4x4& m, const Rect& r, const Rect& uv,
                         Color c) {
    if (runs_.empty() || runs_.back().texture != texture) runs_.push_back({texture, quadCount(), 0});
    ++runs_.back().quadCount;
    vertices_.push_back({m.multiplyPoint3x4({r.xMin(), r.yMin(), 0}), {uv.xMin(), uv.yMin()}, c});
    vertices_.push_back({m.multiplyPoint3x4({r.xMin(), r.yMax(), 0}), {uv.xMin(), uv.yMax()}, c});
    vertices_.push_back({m.multiplyPoint3x4({r.xMax(), r.yMax(), 0}), {uv.xMax(), uv.yMax()}, c});
    vertices_.push_back({m.multiplyPoint3x4({r.xMax(), r.yMin(), 0}), {uv.xMax(), uv.yMin()}, c});
}

void UiQuadBuilder::clear() {
    vertices_.clear();
    runs_.clear();
}

RectTransform& Graphic::rectTransform() {
    if (auto* r = getComponent<RectTransform>()) return *r;
    return gameObject().addComponent<RectTransform>();
}

void Graphic::awake() { rectTransform(); }

Canvas* Graphic::canvas() const {
    Canvas* found = nullptr;
    for (const Transform* t = &transform(); t; t = t->parent())
        if (auto* c = t->gameObject().getComponent<Canvas>(); c && c->enabled()) found = c;
    return found;
}

void Image::setFillAmount(float f) { _fillAmount = mathf::clamp01(f); }

void UiQuadBuilder::press(size_t firstVertex, float tint, float scale, Vector2 pivot) {
    for (size_t i = firstVertex; i < vertices_.size(); ++i) {
        UiVertex& v = vertices_[i];
        v.position.x = pivot.x + (v.position.x - pivot.x) * scale;
        v.position.y = pivot.y + (v.position.y - pivot.y) * scale;
        v.color.r *= tint, v.color.g *= tint, v.color.b *= tint;
    }
}

void Image::populate(UiQuadBuilder& out, float alpha) {
    Rect r = rectTransform().rect();
    Rect uv = _sprite ? _sprite->uvRect() : Rect(0, 0, 1, 1);
    if (_type == ImageType::Filled) {
        float f = mathf::clamp01(_fillAmount);
        if (f <= 0) return;
        float w = r.width * f, uw = uv.width * f;
        if (_fillOrigin == FillOrigin::Left) {
            r.width = w;
            uv.width = uw;
        } else {
            r.x = r.xMax() - w;
            r.width = w;
            uv.x = uv.xMax() - uw;
            uv.width = uw;
        }
    }
    Color c = _color;
    c.a *= alpha;
    if (_type == ImageType::Sliced && _sprite && !_sprite->border().empty()) return populateSliced(out, r, c);
    out.quad(_sprite ? _sprite->texture() : nullptr, transform().localToWorldMatrix(), r, uv, c);
}

void Image::populateSliced(UiQuadBuilder& out, const Rect& r, Color c) {
    const Sprite& s = *_sprite;
    const SpriteBorder& b = s.border();
    const Rect uv = s.uvRect();
    const float unitsPerPixel = s.pixelsPerUnit() > 0 ? 100 / s.pixelsPerUnit() : 1;
    float left = b.left * unitsPerPixel, right = b.right * unitsPerPixel;
    float bottom = b.bottom * unitsPerPixel, top = b.top * unitsPerPixel;
    fitBorders(left, right, r.width);
    fitBorders(bottom, top, r.height);
    const float tw = float(s.texture()->width()), th = float(s.texture()->height());
    const float xs[4] = {r.xMin(), r.xMin() + left, r.xMax() - right, r.xMax()};
    const float ys[4] = {r.yMin(), r.yMin() + bottom, r.yMax() - top, r.yMax()};
    const float us[4] = {uv.xMin(), uv.xMin() + b.left / tw, uv.xMax() - b.right / tw, uv.xMax()};
    const float vs[4] = {uv.yMin(), uv.yMin() + b.bottom / th, uv.yMax() - b.top / th, uv.yMax()};
    const Matrix4x4 m = transform().localToWorldMatrix();
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
            out.quad(s.texture(), m, Rect::minMax(xs[i], ys[j], xs[i + 1], ys[j + 1]),
                     Rect::minMax(us[i], vs[j], us[i + 1], vs[j + 1]), c);
        }
}

} // namespace rt
