// A region of a texture shown by images. Sprites loaded from an image file
// under the asset folder are shared by path; documents name them by that path.
#pragma once
#include "platform/assets/fields.h"
#include "platform/render/texture.h"
#include "platform/ui/rect.h"
#include <memory>
#include <string>

namespace rt {

class Sprite {
public:
    // `rect` is in texture pixels, y from the bottom.
    static std::shared_ptr<Sprite> create(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot = {0.5f, 0.5f},
                                          float pixelsPerUnit = 100);
    // The whole image at `assetPath` (relative to the asset folder); throws naming
    // the file when it cannot be read.
    static std::shared_ptr<Sprite> load(const std::string& assetPath);

    const std::shared_ptr<Texture>& texture() const { return texture_; }
    const Rect& rect() const { return rect_; }
    Vector2 pivot() const { return pivot_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    // The rectangle in normalised texture coordinates.
    Rect uvRect() const;
    const std::string& assetPath() const { return assetPath_; }

    std::string name;

private:
    std::shared_ptr<Texture> texture_;
    Rect rect_;
    Vector2 pivot_{0.5f, 0.5f};
    float pixelsPerUnit_ = 100;
    std::string assetPath_;
};

// The asset folder: $JR_ASSET_DIR, or the source tree's assets.
std::string uiAssetPath(const std::string& relative);

// Documents: "_sprite": "textures/ui/button.png" or null.
template <>
struct FieldCodec<std::shared_ptr<Sprite>> {
    static void read(const Json& j, std::shared_ptr<Sprite>& v, FieldIO& io, std::string_view n);
    static void write(Json& j, const std::shared_ptr<Sprite>& v, FieldIO& io, std::string_view n);
};

} // namespace rt
