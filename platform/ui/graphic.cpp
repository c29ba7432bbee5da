/*
 * Turns images into textured quads for the interface renderer. Image::populate() works out the
 * rectangle, uv and colour for its type and hands them to UiQuadBuilder, which may split a sprite
 * quad around a large solid or clear area. Both ways end in corners(), which appends four vertices
 * and groups consecutive quads of one texture into a run. press() can then alter vertices already
 * added, so it has to come after the quads it affects.
 */
#include "platform/ui/graphic.h"
#include "platform/assets/type_registry.h"
#include "platform/scene/game_object.h"
#include "platform/ui/canvas.h"
#include <algorithm>

namespace rt {

RT_REGISTER_COMPONENT(Image)

namespace {

// The largest overlap of `uv` with one of the regions (texture pixels) in uv
// units, each region less the half texel a filtered sample reaches past it.
Rect largestOverlap(const std::vector<Rect>& regions, const Rect& uv, float tw, float th) {
    Rect best;
    for (const Rect& g : regions) {
        // In a 200-pixel-wide texture, a region from pixel 0 to 100 counts as u 0.0025 to 0.4975.
        const float x0 = std::max(uv.xMin(), (g.xMin() + 0.5f) / tw), x1 = std::min(uv.xMax(), (g.xMax() - 0.5f) / tw);
        const float y0 = std::max(uv.yMin(), (g.yMin() + 0.5f) / th), y1 = std::min(uv.yMax(), (g.yMax() - 0.5f) / th);
        if (x1 > x0 && y1 > y0 && (x1 - x0) * (y1 - y0) > best.width * best.height) best = Rect::minMax(x0, y0, x1, y1);
    }
    return best;
}

} // namespace

void UiQuadBuilder::spriteQuad(const Sprite& sprite, const Matrix4x4& m, const Rect& r, const Rect& uv, Color c) {
    const std::shared_ptr<Texture>& texture = sprite.texture();
    // Written as a negated test so that NaN sizes also take the plain path. Sprites without
    // regions leave here too, before the texture's size is read.
    if (!(r.width > 0 && r.height > 0 && uv.width > 0 && uv.height > 0) ||
        (sprite.solidRegions().empty() && sprite.clearRegions().empty()))
        return quad(texture, m, r, uv, c);
    const float tw = float(texture->width()), th = float(texture->height());
    const Rect solid = largestOverlap(sprite.solidRegions(), uv, tw, th);
    const Rect clear = largestOverlap(sprite.clearRegions(), uv, tw, th);
    // On a tie the clear area wins, since leaving a piece out costs less than drawing it.
    const bool skip = clear.width * clear.height >= solid.width * solid.height;
    const Rect inner = skip ? clear : solid;
    // Four more quads pay only for a fair share of this one.
    if (inner.width * inner.height < 0.125f * uv.width * uv.height) return quad(texture, m, r, uv, c);
    // Split lines are computed once, so neighbouring pieces share their edges exactly.
    const float us[4] = {uv.xMin(), inner.xMin(), inner.xMax(), uv.xMax()};
    const float vs[4] = {uv.yMin(), inner.yMin(), inner.yMax(), uv.yMax()};
    float xs[4], ys[4];
    for (int i = 0; i < 4; ++i) {
        xs[i] = r.x + (us[i] - uv.x) / uv.width * r.width;
        ys[i] = r.y + (vs[i] - uv.y) / uv.height * r.height;
    }
    // The outer lines are set again from the rectangle itself, because rounding in the formula
    // could open a seam to a neighbouring quad.
    xs[0] = r.xMin(), xs[3] = r.xMax(), ys[0] = r.yMin(), ys[3] = r.yMax();
    auto piece = [&](const std::shared_ptr<Texture>& t, int i0, int j0, int i1, int j1) {
        if (xs[i1] > xs[i0] && ys[j1] > ys[j0])
            corners(t, m, {xs[i0], ys[j0], xs[i1], ys[j1]}, {us[i0], vs[j0], us[i1], vs[j1]}, c);
    };
    // Full-width bottom strip, left side, middle, right side, full-width top strip. A solid middle
    // is drawn without a texture and a clear one is left out.
    piece(texture, 0, 0, 3, 1);
    piece(texture, 0, 1, 1, 2);
    if (!skip) piece(nullptr, 1, 1, 2, 2);
    piece(texture, 2, 1, 3, 2);
    piece(texture, 0, 2, 3, 3);
}

void UiQuadBuilder::quad(const std::shared_ptr<Texture>& texture, const Matrix4x4& m, const Rect& r, const Rect& uv,
                         Color c) {
    corners(texture, m, {r.xMin(), r.yMin(), r.xMax(), r.yMax()}, {uv.xMin(), uv.yMin(), uv.xMax(), uv.yMax()}, c);
}

// Here r and uv hold min x, min y, max x and max y, not a position and a size, so shared edges
// arrive unchanged.
void UiQuadBuilder::corners(const std::shared_ptr<Texture>& texture, const Matrix4x4& m, const Vector4& r,
                            const Vector4& uv, Color c) {
    // Invisible under alpha blending: nothing to draw.
    if (c.a <= 0) return;
    // A new run starts only when the texture differs from the last one, which keeps draw order.
    // The quad count is read before this quad's vertices are added.
    if (runs_.empty() || runs_.back().texture != texture) runs_.push_back({texture, quadCount(), 0});
    ++runs_.back().quadCount;
    vertices_.push_back({m.multiplyPoint3x4({r.x, r.y, 0}), {uv.x, uv.y}, c});
    vertices_.push_back({m.multiplyPoint3x4({r.x, r.w, 0}), {uv.x, uv.w}, c});
    vertices_.push_back({m.multiplyPoint3x4({r.z, r.w, 0}), {uv.z, uv.w}, c});
    vertices_.push_back({m.multiplyPoint3x4({r.z, r.y, 0}), {uv.z, uv.y}, c});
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

// The walk starts at the graphic's own object and goes on to the top, so the outermost enabled
// canvas wins; null if there is none.
Canvas* Graphic::canvas() const {
    Canvas* found = nullptr;
    for (const Transform* t = &transform(); t; t = t->parent())
        if (auto* c = t->gameObject().getComponent<Canvas>(); c && c->enabled()) found = c;
    return found;
}

void Image::setFillAmount(float f) { _fillAmount = mathf::clamp01(f); }

// Changes only vertices from firstVertex on, leaving z and alpha alone. With the pivot at x = 100
// and a scale of 0.94, x = 200 moves to 194.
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
        // The rectangle and the uv shrink by the same fraction, so the picture is cropped and not
        // squashed.
        float w = r.width * f, uw = uv.width * f;
        if (_fillOrigin == FillOrigin::Left) {
            r.width = w;
            uv.width = uw;
        } else {
            // The right edge stays put: x = 0, width 200 and a fill of 0.25 give x = 150 and width
            // 50. x must be set first, since xMax() depends on the old width.
            r.x = r.xMax() - w;
            r.width = w;
            uv.x = uv.xMax() - uw;
            uv.width = uw;
        }
    }
    Color c = _color;
    c.a *= alpha;
    if (_type == ImageType::Sliced && _sprite && !_sprite->border().empty()) return populateSliced(out, r, c);
    if (_sprite) out.spriteQuad(*_sprite, transform().localToWorldMatrix(), r, uv, c);
    else out.quad(nullptr, transform().localToWorldMatrix(), r, uv, c);
}

// Needs a sprite, which populate() checks. Corners keep their border size, edges stretch one way
// and the centre both ways.
void Image::populateSliced(UiQuadBuilder& out, const Rect& r, Color c) {
    const Sprite& s = *_sprite;
    const SpriteBorder& b = s.border();
    const Rect uv = s.uvRect();
    // At 50 pixels per unit this is 2, so a 10-pixel border is drawn 20 units wide.
    const float unitsPerPixel = s.pixelsPerUnit() > 0 ? 100 / s.pixelsPerUnit() : 1;
    float left = b.left * unitsPerPixel, right = b.right * unitsPerPixel;
    float bottom = b.bottom * unitsPerPixel, top = b.top * unitsPerPixel;
    fitBorders(left, right, r.width);
    fitBorders(bottom, top, r.height);
    const float tw = float(s.texture()->width()), th = float(s.texture()->height());
    const float xs[4] = {r.xMin(), r.xMin() + left, r.xMax() - right, r.xMax()};
    const float ys[4] = {r.yMin(), r.yMin() + bottom, r.yMax() - top, r.yMax()};
    // The uv lines use the border in texture pixels, whatever its drawn size: 16 pixels of a
    // 128-pixel texture is 0.125.
    const float us[4] = {uv.xMin(), uv.xMin() + b.left / tw, uv.xMax() - b.right / tw, uv.xMax()};
    const float vs[4] = {uv.yMin(), uv.yMin() + b.bottom / th, uv.yMax() - b.top / th, uv.yMax()};
    const Matrix4x4 m = transform().localToWorldMatrix();
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            // A border of zero leaves an empty row or column, which is skipped.
            if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
            out.spriteQuad(s, m, Rect::minMax(xs[i], ys[j], xs[i + 1], ys[j + 1]),
                           Rect::minMax(us[i], vs[j], us[i + 1], vs[j + 1]), c);
        }
}

} // namespace rt
