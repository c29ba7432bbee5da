// The rectangle of an interface object, beside its Transform. Layout is in
// canvas units (pixels of the reference resolution): the rectangle spans the
// anchors (fractions of the parent's rectangle) plus sizeDelta, and its pivot
// sits at the anchor reference point plus anchoredPosition. The Transform's
// local position is derived from that, so world positions of interface objects
// are screen pixels (y from the bottom) and code that moves the Transform
// directly (tweens, followers) moves the anchored position with it.
#pragma once
#include "platform/scene/component.h"
#include "platform/ui/rect.h"
#include <array>

namespace rt {

class RectTransform final : public Component {
public:
    RectTransform() { invalidateLayout(); }

    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    Vector2 pivot() const { return pivot_; }
    Vector2 sizeDelta() const { return sizeDelta_; }
    Vector2 anchoredPosition() const;
    // Changing anchors or pivot keeps anchoredPosition and sizeDelta.
    void setAnchorMin(Vector2 v);
    void setAnchorMax(Vector2 v);
    void setAnchors(Vector2 min, Vector2 max);
    void setPivot(Vector2 v);
    void setSizeDelta(Vector2 v);
    void setAnchoredPosition(Vector2 v);

    // Edges relative to the anchor corners: offsetMin is the lower-left corner
    // minus anchorMin's point, offsetMax the upper-right minus anchorMax's point.
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    // Moves one edge pair and keeps the opposite edges where they are.
    void setOffsetMin(Vector2 v);
    void setOffsetMax(Vector2 v);

    // Size from the parent's rectangle through the anchors, plus sizeDelta;
    // position relative to the pivot (x = -pivot.x * width).
    Rect rect() const;
    // Corners in world space (screen pixels): bottom-left, top-left, top-right, bottom-right.
    std::array<Vector3, 4> worldCorners() const;
    // Screen-pixel bounds of the corners.
    Rect screenRect() const;
    // Whether a screen point (pixels, y from the bottom) falls inside the rectangle.
    bool containsScreenPoint(Vector2 point) const;
    // The rectangle of the parent object, or an empty rectangle at the origin.
    Rect parentRect() const;
    RectTransform* parentRectTransform() const;

    // Writes the Transform's local position from the layout; the interface system
    // runs it top-down each frame so children follow a parent whose size changed.
    void applyLayout();
    // A canvas places its own rectangle; layout leaves a driven rectangle alone.
    void setDrivenByCanvas(bool driven) {
        if (driven == driven_) return;
        driven_ = driven;
        invalidateLayout();
    }
    bool drivenByCanvas() const { return driven_; }

    // Changes whenever the layout of others may have to follow (a rectangle's
    // size or pivot, a new rectangle, a canvas's scaling): the interface system
    // lays out again only then. A setter places its own object at once, so a
    // move alone (anchored position, anchors of the same span) changes nothing
    // else; nor does a move of the Transform by other code, which the
    // rectangle adopts when it is next read.
    static uint64_t layoutRevision();
    static void invalidateLayout();

    void visitFields(FieldIO& io) override;

private:
    Vector2 anchorReference() const;
    Rect rectIn(const Rect& parent) const;
    Vector2 anchorReferenceIn(const Rect& parent) const;
    void applyLayoutIn(const Rect& parent);
    template <class Change>
    void changeLayout(Change&& change);
    void relayoutChildrenIf(const Rect& parent, const Rect& before) const;
    void adoptTransformMove() const;

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100, 100};
    mutable Vector2 anchored_;
    // What the last layout wrote, so a move of the Transform by other code is noticed.
    mutable Vector2 writtenLocal_;
    mutable Vector2 writtenReference_;
    mutable bool written_ = false;
    bool driven_ = false;
};

} // namespace rt
