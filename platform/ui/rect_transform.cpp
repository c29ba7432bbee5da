/*
 * Turns anchors, pivot, size delta and anchored position into a rectangle and a Transform
 * position, both worked out from the parent's rectangle. Setters go through changeLayout, which
 * applies the change, writes the Transform and bumps a global revision if children have to follow.
 * The last written position is remembered, so a move made directly on the Transform is noticed and
 * taken over as a new anchored position. While driven_ is set, the layout neither writes the
 * Transform nor adopts moves from it.
 */
#include "platform/ui/rect_transform.h"
#include "platform/assets/type_registry.h"
#include "platform/scene/game_object.h"
#include <algorithm>

namespace rt {

RT_REGISTER_COMPONENT(RectTransform)

namespace {
// One counter for all rectangles; raising it only marks layouts as stale, and children are not
// laid out here.
uint64_t gLayoutRevision = 0;
}

uint64_t RectTransform::layoutRevision() { return gLayoutRevision; }
void RectTransform::invalidateLayout() { ++gLayoutRevision; }

// The setters below change this rectangle only, never its parent's: they read
// the parent's rectangle once (a walk up to the canvas) and lay out from it.
void RectTransform::relayoutChildrenIf(const Rect& parent, const Rect& before) const {
    // Children follow this rectangle's size and pivot only; a move alone was
    // applied to this object by the setter and leaves them where they are, and
    // a leaf (a bar's fill growing every frame) has nobody to follow it.
    if (transform().childCount() > 0 && !(rectIn(parent) == before)) invalidateLayout();
}

RectTransform* RectTransform::parentRectTransform() const {
    Transform* p = transform().parent();
    return p ? p->gameObject().getComponent<RectTransform>() : nullptr;
}

Rect RectTransform::parentRect() const {
    RectTransform* p = parentRectTransform();
    // Without a rectangle on the direct parent this is all zeros, so the size is just sizeDelta_
    // and the anchor reference is the parent's origin.
    return p ? p->rect() : Rect{};
}

Rect RectTransform::rect() const { return rectIn(parentRect()); }

Rect RectTransform::rectIn(const Rect& parent) const {
    // The anchors' share of the parent plus sizeDelta_: in a parent 200 wide, anchors 0 to 1 with
    // a delta of -20 give 180. The origin is the pivot, so with pivot 0.5 x starts at -90.
    Vector2 size = Vector2::scale(parent.size(), anchorMax_ - anchorMin_) + sizeDelta_;
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Vector2 RectTransform::anchorReference() const { return anchorReferenceIn(parentRect()); }

Vector2 RectTransform::anchorReferenceIn(const Rect& parent) const {
    // The pivot picks a point between the anchors: 0.25 and 0.75 with pivot 1 give 0.75, which in
    // a parent from -100 to 100 is 50.
    Vector2 a = anchorMin_ + Vector2::scale(anchorMax_ - anchorMin_, pivot_);
    return parent.min() + Vector2::scale(parent.size(), a);
}

void RectTransform::adoptTransformMove() const {
    if (!written_ || driven_) return;
    Vector3 lp = transform().localPosition();
    if (lp.x != writtenLocal_.x || lp.y != writtenLocal_.y) {
        // Measured from the reference used at the last write, since the parent may have changed
        // size since. With reference (100, 50), a Transform moved to (130, 40) gives (30, -10).
        anchored_ = Vector2{lp.x, lp.y} - writtenReference_;
        writtenLocal_ = {lp.x, lp.y};
    }
}

Vector2 RectTransform::anchoredPosition() const {
    if (driven_) {
        Vector3 lp = transform().localPosition();
        return Vector2{lp.x, lp.y} - anchorReference();
    }
    adoptTransformMove();
    return anchored_;
}

void RectTransform::applyLayout() {
    if (driven_) return;
    applyLayoutIn(parentRect());
}

void RectTransform::applyLayoutIn(const Rect& parent) {
    if (driven_) return;
    // Must come before the position is computed, or a direct move of the Transform would be
    // overwritten and lost.
    adoptTransformMove();
    Vector2 ref = anchorReferenceIn(parent);
    Vector3 lp = transform().localPosition();
    Vector3 want{ref.x + anchored_.x, ref.y + anchored_.y, lp.z};
    if (!(want == lp)) transform().setLocalPosition(want);
    // Recorded even when the Transform already matched, because the reference may have changed
    // while the sum stayed the same.
    writtenLocal_ = {want.x, want.y};
    writtenReference_ = ref;
    written_ = true;
}

template <class Change>
void RectTransform::changeLayout(Change&& change) {
    // The parent's rectangle and the old one are taken before the change, so the comparison at the
    // end shows only what the change did.
    const Rect parent = parentRect();
    const Rect before = rectIn(parent);
    change();
    applyLayoutIn(parent);
    relayoutChildrenIf(parent, before);
}

void RectTransform::setAnchoredPosition(Vector2 v) {
    changeLayout([&] {
        // Adopting first marks the Transform's position as seen; otherwise applyLayoutIn would
        // adopt a pending move and overwrite v.
        adoptTransformMove();
        anchored_ = v;
    });
}

void RectTransform::setAnchorMin(Vector2 v) {
    changeLayout([&] {
        adoptTransformMove();
        anchorMin_ = v;
    });
}

void RectTransform::setAnchorMax(Vector2 v) {
    changeLayout([&] {
        adoptTransformMove();
        anchorMax_ = v;
    });
}

void RectTransform::setAnchors(Vector2 min, Vector2 max) {
    changeLayout([&] {
        adoptTransformMove();
        anchorMin_ = min;
        anchorMax_ = max;
    });
}

void RectTransform::setPivot(Vector2 v) {
    changeLayout([&] {
        adoptTransformMove();
        pivot_ = v;
    });
}

void RectTransform::setSizeDelta(Vector2 v) {
    changeLayout([&] {
        adoptTransformMove();
        sizeDelta_ = v;  // a pivot between the anchors moves with the size
    });
}

Vector2 RectTransform::offsetMin() const {
    return anchoredPosition() - Vector2::scale(sizeDelta_, pivot_);
}

Vector2 RectTransform::offsetMax() const {
    return anchoredPosition() + Vector2::scale(sizeDelta_, Vector2::one() - pivot_);
}

void RectTransform::setOffsetMin(Vector2 v) {
    changeLayout([&] {
        // Read before the size changes, as offsetMin depends on it. The position then shifts so
        // that the opposite edge stays put: with pivot 0.5, position 0 and size 100, a new minimum
        // of -30 gives d = 20, size 80 and position 10, and the maximum is still 50.
        Vector2 d = v - offsetMin();
        sizeDelta_ -= d;
        anchored_ = anchoredPosition() + Vector2::scale(d, Vector2::one() - pivot_);
    });
}

void RectTransform::setOffsetMax(Vector2 v) {
    changeLayout([&] {
        Vector2 d = v - offsetMax();
        sizeDelta_ += d;
        // The mirror case: growth by d moves the pivot by its own fraction of d, which keeps the
        // minimum edge in place.
        anchored_ = anchoredPosition() + Vector2::scale(d, pivot_);
    });
}

std::array<Vector3, 4> RectTransform::worldCorners() const {
    Rect r = rect();
    const Matrix4x4& m = transform().localToWorldMatrix();
    // Order is bottom left, top left, top right, bottom right in the rectangle's own axes.
    return {m.multiplyPoint3x4({r.xMin(), r.yMin(), 0}), m.multiplyPoint3x4({r.xMin(), r.yMax(), 0}),
            m.multiplyPoint3x4({r.xMax(), r.yMax(), 0}), m.multiplyPoint3x4({r.xMax(), r.yMin(), 0})};
}

Rect RectTransform::screenRect() const {
    // A rotated rectangle gives its upright bounding box, which is larger than the rectangle
    // itself; containsScreenPoint tests the exact shape.
    auto c = worldCorners();
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& p : c) {
        x0 = std::min(x0, p.x); x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y); y1 = std::max(y1, p.y);
    }
    return Rect::minMax(x0, y0, x1, y1);
}

bool RectTransform::containsScreenPoint(Vector2 point) const {
    // Screen points lie on the canvas plane; the rectangle's own plane is at its z.
    Vector3 local = transform().inverseTransformPoint({point.x, point.y, transform().position().z});
    return rect().contains({local.x, local.y});
}

void RectTransform::visitFields(FieldIO& io) {
    // Takes over a direct move first, so the saved anchored position matches where the object
    // really is.
    if (io.writing()) adoptTransformMove();
    VISIT_FIELDS(io, "_anchorMin, _anchorMax, _anchoredPosition, _sizeDelta, _pivot", anchorMin_, anchorMax_,
                 anchored_, sizeDelta_, pivot_);
    // Read values are the layout's truth until the next layout pass writes the Transform.
    if (io.reading()) {
        // Turns adoption off until the next layout, or the old Transform position would replace
        // the anchored position just read.
        written_ = false;
        invalidateLayout();
    }
}

} // namespace rt
