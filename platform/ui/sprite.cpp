/*
 * Creates sprites over shared textures and registers the loader that Assets uses for sprite paths.
 * A plain path loads an image file and wraps all of it; a path with a frame suffix loads the sheet
 * as a sprite through Assets, cuts its texture into a grid and keeps one cell. Rectangles and
 * borders stay in texture pixels, and uvRect converts them when asked.
 */
#include "platform/ui/sprite.h"
#include "platform/assets/assets.h"
#include <cstdio>
#include <optional>
#include <stdexcept>

namespace rt {

namespace {

// "sheet.png#4x2/5": the sheet's path, its grid and a frame; nullopt without a '#'.
struct FrameName {
    std::string sheet;
    int columns = 1, rows = 1, index = 0;
};
std::optional<FrameName> parseFrameName(const std::string& path) {
    size_t hash = path.rfind('#');
    if (hash == std::string::npos) return std::nullopt;
    FrameName f;
    f.sheet = path.substr(0, hash);
    char x = 0, slash = 0, rest = 0;
    // The sixth conversion catches trailing text: "4x2/5" converts five items, while "4x2/5a"
    // converts six and is rejected.
    int n = std::sscanf(path.c_str() + hash + 1, "%d%c%d%c%d%c", &f.columns, &x, &f.rows, &slash, &f.index, &rest);
    if (n != 5 || x != 'x' || slash != '/' || f.columns < 1 || f.rows < 1 || f.columns > 256 || f.rows > 256 ||
        f.index < 0 || f.index >= f.columns * f.rows)
        throw DocumentError(path + ": a sheet frame is named \"sheet.png#COLUMNSxROWS/INDEX\" with the index inside the grid");
    return f;
}

const bool spriteLoaderRegistered = [] {
    Assets::registerLoader<Sprite>([](const std::string& path) {
        if (auto frame = parseFrameName(path)) {
            auto sheet = Assets::load<Sprite>(frame->sheet);
            // The whole grid is built and one frame kept; the frame shares ownership of the
            // sheet's texture. The index is already checked against the grid by parseFrameName.
            auto s = Sprite::grid(sheet->texture(), frame->columns, frame->rows)[size_t(frame->index)];
            s->name = path;
            return s;
        }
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
    // The texture's name is a default; the loader replaces it with the requested path, so a
    // frame's name includes its grid and index.
    s->name = s->texture_->name;
    return s;
}

std::shared_ptr<Sprite> Sprite::load(const std::string& path) { return Assets::load<Sprite>(path); }

std::vector<std::shared_ptr<Sprite>> Sprite::grid(const std::shared_ptr<Texture>& texture, int columns, int rows) {
    if (!texture || columns < 1 || rows < 1) throw std::invalid_argument("Sprite::grid: no texture or an empty grid");
    float w = float(texture->width()) / float(columns), h = float(texture->height()) / float(rows);
    std::vector<std::shared_ptr<Sprite>> frames;
    // Index 5 of a 4x2 sheet is r = 1, c = 1: second column of the bottom row, at y = 0.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)  // rects have y from the bottom: the top row is the last band
            frames.push_back(create(texture, Rect(float(c) * w, float(rows - 1 - r) * h, w, h)));
    return frames;
}

// Borders 20 and 40 on a rectangle 30 wide are both halved, to 10 and 20. The parameter is a copy,
// so fitting it leaves the caller's border alone.
void Sprite::setBorder(SpriteBorder b) {
    fitBorders(b.left, b.right, rect_.width);
    fitBorders(b.bottom, b.top, rect_.height);
    border_ = b;
}

Rect Sprite::uvRect() const {
    float w = float(texture_->width()), h = float(texture_->height());
    return {rect_.x / w, rect_.y / h, rect_.width / w, rect_.height / h};
}

} // namespace rt
