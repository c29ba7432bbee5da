// Drawable interface elements. A Graphic fills a rectangle with quads that the
// canvas batches into one vertex buffer; Image draws a sprite or a plain
// colour, optionally filled to a fraction from the left or right edge, or
// sliced: the sprite's border keeps its size and only the edges and centre stretch.
#pragma once
#include "platform/scene/component.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/sprite.h"
#include <memory>
#include <vector>

namespace rt {

class Canvas;
class Texture;

struct UiVertex {
    Vector3 position;  // world space: screen pixels
    Vector2 uv;
    Color color;
};

// Quads of one canvas in draw order; consecutive quads that share a texture form one run.
class UiQuadBuilder {
public:
    struct Run {
        std::shared_ptr<Texture> texture;  // null: plain colour
        int firstQuad = 0;
        int quadCount = 0;
    };
    // `local` is in the coordinates of `toWorld`; uv (0..1) maps onto it.
    void quad(const std::shared_ptr<Texture>& texture, const Matrix4x4& toWorld, const Rect& local, const Rect& uv,
              Color color);
    // A quad of the sprite's texture, split where it shows one of the sprite's
    // solid regions (drawn plain, without sampling) or clear ones (left out):
    // the same picture with fewer texture samples.
    void spriteQuad(const Sprite& sprite, const Matrix4x4& toWorld, const Rect& local, const Rect& uv, Color color);
    void clear();
    const std::vector<UiVertex>& vertices() const { return vertices_; }
    // Tints and scales the vertices from `firstVertex` on (a held button's look).
    void press(size_t firstVertex, float tint, float scale, Vector2 pivot);
    const std::vector<Run>& runs() const { return runs_; }
    int quadCount() const { return int(vertices_.size() / 4); }

private:
    // Corners as (xMin, yMin, xMax, yMax), local and uv.
    void corners(const std::shared_ptr<Texture>& texture, const Matrix4x4& toWorld, const Vector4& local,
                 const Vector4& uv, Color color);

    std::vector<UiVertex> vertices_;
    std::vector<Run> runs_;
};

class Graphic : public Component {
public:
    Color color() const { return _color; }
    void setColor(Color c) { _color = c; }
    bool raycastTarget() const { return _raycastTarget; }
    void setRaycastTarget(bool on) { _raycastTarget = on; }

    RectTransform& rectTransform();
    // The root canvas above (or on) this object, or null.
    Canvas* canvas() const;

    // Emits the element's quads; `alpha` is the canvas groups' opacity above it.
    virtual void populate(UiQuadBuilder& out, float alpha) = 0;

    void awake() override;

    FIELDS(_color, _raycastTarget)

protected:
    Color _color = Color::white();
    bool _raycastTarget = true;
};

// Sliced draws nine quads: corners at the sprite border's size (one texture pixel is
// 100 / pixelsPerUnit canvas units), edges stretched along, the centre both ways;
// in a rectangle smaller than the border the corners shrink in proportion.
enum class ImageType { Simple, Filled, Sliced };
// Filled images grow from this edge.
enum class FillOrigin { Left, Right };

} // namespace rt
RT_ENUM_NAMES(rt::ImageType, "Simple", "Filled", "Sliced")
RT_ENUM_NAMES(rt::FillOrigin, "Left", "Right")
namespace rt {

class Image final : public Graphic {
public:
    const std::shared_ptr<Sprite>& sprite() const { return _sprite; }
    void setSprite(std::shared_ptr<Sprite> s) { _sprite = std::move(s); }
    ImageType type() const { return _type; }
    void setType(ImageType t) { _type = t; }
    // Fraction of the rectangle shown when Filled, 0 to 1.
    float fillAmount() const { return _fillAmount; }
    void setFillAmount(float f);
    FillOrigin fillOrigin() const { return _fillOrigin; }
    void setFillOrigin(FillOrigin o) { _fillOrigin = o; }

    void populate(UiQuadBuilder& out, float alpha) override;

    FIELDS_BASE(Graphic, _sprite, _type, _fillAmount, _fillOrigin)

private:
    std::shared_ptr<Sprite> _sprite;
    ImageType _type = ImageType::Simple;
    float _fillAmount = 1;
    FillOrigin _fillOrigin = FillOrigin::Left;

    void populateSliced(UiQuadBuilder& out, const Rect& r, Color c);
};

} // namespace rt
