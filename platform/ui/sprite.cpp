#include "platform/ui/sprite.h"
#include "platform/assets/assets.h"
#include <stdexcept>

namespace rt {

namespace {

const bool spriteLoaderRegistered = [] {
    Assets::registerLoader<Sprite>([](const std::string& path) {
        std::string file = Assets::resolve(path);
        std::shared_ptr<Texture2D> tex;
        try {
            tex = Texture2D::load(file);
        } catch (const std::exception& e) {
            throw DocumentError(Assets::displayPath(file) + ": not a readable image: " + e.what());
        }
        tex->name = path;
        tex->setWrapMode(WrapMode::Clamp);  // interface art never tiles; edges must not bleed across
        auto s = Sprite::create(tex, Rect(0, 0, float(tex->width()), float(tex->height())));
        s->name = path;
        return s;
    });
    return true;
}();

} // namespace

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

std::shared_ptr<Sprite> Sprite::load(const std::string& path) { return Assets::load<Sprite>(path); }

Rect Sprite::uvRect() const {
    float w = float(texture_->width()), h = float(texture_->height());
    return {rect_.x / w, rect_.y / h, rect_.width / w, rect_.height / h};
}

} // namespace rt
