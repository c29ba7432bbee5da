#include "platform/ui/sprite.h"
#include <cstdlib>
#include <map>
#include <stdexcept>

namespace rt {

std::string uiAssetPath(const std::string& relative) {
    const char* env = std::getenv("JR_ASSET_DIR");
    std::string root = env && *env ? env : JR_SOURCE_DIR "/assets";
    return root + "/" + relative;
}

std::shared_ptr<Sprite> Sprite::create(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot, float ppu) {
    if (!texture) throw std::invalid_argument("Sprite::create: no texture");
    auto s = std::make_shared<Sprite>();
    s->texture_ = std::move(texture);
    s->rect_ = rect;
    s->pivot_ = pivot;
    s->pixelsPerUnit_ = ppu;
    s->name = s->texture_->name;
    return s;
}

std::shared_ptr<Sprite> Sprite::load(const std::string& assetPath) {
    // Shared by path for the life of the process, like every loaded asset.
    static std::map<std::string, std::weak_ptr<Sprite>> cache;
    if (auto hit = cache[assetPath].lock()) return hit;
    std::shared_ptr<Texture2D> tex = Texture2D::load(uiAssetPath(assetPath));
    auto s = create(tex, Rect(0, 0, float(tex->width()), float(tex->height())));
    s->assetPath_ = assetPath;
    s->name = assetPath;
    cache[assetPath] = s;
    return s;
}

Rect Sprite::uvRect() const {
    float w = float(texture_->width()), h = float(texture_->height());
    return {rect_.x / w, rect_.y / h, rect_.width / w, rect_.height / h};
}

void FieldCodec<std::shared_ptr<Sprite>>::read(const Json& j, std::shared_ptr<Sprite>& v, FieldIO& io,
                                              std::string_view n) {
    if (j.is_null()) {
        v.reset();
        return;
    }
    if (!j.is_string()) io.fail(n, std::string("expected a sprite path or null, found ") + j.type_name());
    try {
        v = Sprite::load(j.get<std::string>());
    } catch (const std::exception& e) {
        io.fail(n, e.what());
    }
}

void FieldCodec<std::shared_ptr<Sprite>>::write(Json& j, const std::shared_ptr<Sprite>& v, FieldIO&,
                                               std::string_view) {
    j = v && !v->assetPath().empty() ? Json(v->assetPath()) : Json(nullptr);
}

} // namespace rt
