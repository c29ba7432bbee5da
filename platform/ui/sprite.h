// A region of a texture shown by images. A sprite loaded from an image file
// under the asset root is the whole image, shared by resource path through
// Assets (documents name it by that path, extension included:
// "_sprite": "textures/ui/button.png"). A frame of a flipbook sheet is named by
// the sheet's path, its grid and the frame's index in reading order (top-left
// first): "textures/ui/spark.png#4x2/5".
#pragma once
#include "platform/render/texture.h"
#include "platform/ui/rect.h"
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace rt {

// The frame of a sliced sprite: widths in texture pixels of the left and right
// columns and the top and bottom rows that keep their size when it is stretched.
struct SpriteBorder {
    float left = 0, right = 0, top = 0, bottom = 0;
    constexpr bool empty() const { return left <= 0 && right <= 0 && top <= 0 && bottom <= 0; }
    constexpr bool operator==(const SpriteBorder&) const = default;
};

// Scales two borders of one axis down together until they fit in `size`, so they never cross.
inline void fitBorders(float& lo, float& hi, float size) {
    lo = std::max(lo, 0.0f);
    hi = std::max(hi, 0.0f);
    if (lo + hi > size && lo + hi > 0) {
        const float k = std::max(size, 0.0f) / (lo + hi);
        lo *= k;
        hi *= k;
    }
}

class Sprite {
public:
    // `rect` is in texture pixels, y from the bottom.
    static std::shared_ptr<Sprite> create(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot = {0.5f, 0.5f},
                                          float pixelsPerUnit = 100);
    // Assets::load<Sprite>(path): the whole image at the resource path; throws
    // DocumentError naming the file when it cannot be read.
    static std::shared_ptr<Sprite> load(const std::string& path);
    // The frames of a sheet of equal cells, `columns` x `rows`, in reading order.
    static std::vector<std::shared_ptr<Sprite>> grid(const std::shared_ptr<Texture>& texture, int columns, int rows);

    const std::shared_ptr<Texture>& texture() const { return texture_; }
    const Rect& rect() const { return rect_; }
    Vector2 pivot() const { return pivot_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    // The rectangle in normalised texture coordinates.
    Rect uvRect() const;
    const SpriteBorder& border() const { return border_; }
    // Clamped to the sprite's rectangle: the left and right columns (top and bottom rows) never overlap.
    void setBorder(SpriteBorder b);

    // Regions in texture pixels whose texels are all opaque white (solid) or all
    // fully transparent (clear), set by whoever drew the texture: the interface
    // draws what a quad shows of a solid region without sampling the texture and
    // skips what it shows of a clear one. Empty unless set.
    const std::vector<Rect>& solidRegions() const { return solid_; }
    const std::vector<Rect>& clearRegions() const { return clear_; }
    void setSolidRegions(std::vector<Rect> regions) { solid_ = std::move(regions); }
    void setClearRegions(std::vector<Rect> regions) { clear_ = std::move(regions); }

    std::string name;

private:
    std::shared_ptr<Texture> texture_;
    Rect rect_;
    Vector2 pivot_{0.5f, 0.5f};
    float pixelsPerUnit_ = 100;
    SpriteBorder border_;
    std::vector<Rect> solid_, clear_;
};

} // namespace rt
