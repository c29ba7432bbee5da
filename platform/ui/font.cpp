#include "platform/ui/font.h"
#include "platform/assets/assets.h"
#include "platform/render/graphics.h"
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unordered_map>

// The rasteriser is compiled here, file-local, so no other copy can clash with it.
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace rt {

// Coverage bytes kept on the CPU as white with alpha; uploaded whole when glyphs were added.
class FontAtlasTexture final : public Texture {
public:
    explicit FontAtlasTexture(int size) {
        desc_ = {size, size, TextureFormat::RGBA8, FilterMode::Bilinear, WrapMode::Clamp};
        bytes.assign(size_t(size) * size_t(size) * 4, 0);
        for (size_t i = 0; i < bytes.size(); i += 4) bytes[i] = bytes[i + 1] = bytes[i + 2] = 255;
        name = "font atlas";
    }
    ~FontAtlasTexture() override {
        if (handle_) releaseTexture();
    }

    void setCoverage(int x, int y, uint8_t a) { bytes[(size_t(y) * size_t(desc_.width) + size_t(x)) * 4 + 3] = a; }

    GpuHandle gpuTexture() override {
        RenderDevice& dev = Graphics::device();
        if (device_ != dev.id()) {
            handle_ = 0;
            dirty = true;
        }
        if (dirty) {
            if (!handle_) handle_ = dev.createTexture(desc_, bytes.data());
            else dev.updateTexture(handle_, desc_, bytes.data());
            device_ = dev.id();
            dirty = false;
            samplerDirty_ = false;
        }
        if (samplerDirty_) {
            dev.setSampler(handle_, desc_.filter, desc_.wrap);
            samplerDirty_ = false;
        }
        return handle_;
    }

    std::vector<uint8_t> bytes;
    bool dirty = true;
};

namespace {

constexpr int kFirstAtlas = 1024;
constexpr int kLargestAtlas = 4096;
constexpr int kPad = 1;

uint64_t glyphKey(char32_t cp, int px) { return (uint64_t(px) << 32) | uint64_t(cp); }

} // namespace

struct Font::Impl {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0;
    std::unordered_map<uint64_t, Glyph> glyphs;
    std::shared_ptr<FontAtlasTexture> atlas;
    int penX = kPad, penY = kPad, rowHeight = 0;

    float emScale(float size) const { return stbtt_ScaleForMappingEmToPixels(&info, size); }

    void newAtlas(int size) {
        atlas = std::make_shared<FontAtlasTexture>(size);
        glyphs.clear();
        penX = penY = kPad;
        rowHeight = 0;
    }
};

Font::Font(const std::string& path) : impl_(std::make_unique<Impl>()), path_(path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("font '" + path + "' cannot be opened (install fonts-dejavu-core)");
    impl_->data.assign(std::istreambuf_iterator<char>(in), {});
    if (impl_->data.empty() || !stbtt_InitFont(&impl_->info, impl_->data.data(),
                                               stbtt_GetFontOffsetForIndex(impl_->data.data(), 0)))
        throw std::runtime_error("font '" + path + "' is not a TrueType font");
    stbtt_GetFontVMetrics(&impl_->info, &impl_->ascent, &impl_->descent, &impl_->lineGap);
    impl_->newAtlas(kFirstAtlas);
}

Font::~Font() = default;

std::string Font::systemFontPath(bool bold) {
    const char* env = std::getenv("JR_FONT_DIR");
    // An installed game carries its fonts with its data, so it runs where none are installed.
    std::string dir = env && *env ? env
                      : !Assets::installedRoot().empty() ? Assets::installedRoot() + "/fonts"
                                                         : "/usr/share/fonts/truetype/dejavu";
    return dir + (bold ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf");
}

Font& Font::dejaVuSans(bool bold) {
    // The renderer's state must outlive the shared fonts: their atlases release through it.
    (void)Graphics::device();
    static std::unique_ptr<Font> fonts[2];
    auto& f = fonts[bold ? 1 : 0];
    if (!f) f = std::make_unique<Font>(systemFontPath(bold));
    return *f;
}

float Font::ascent(float size) const { return float(impl_->ascent) * impl_->emScale(size); }
float Font::descent(float size) const { return float(impl_->descent) * impl_->emScale(size); }
float Font::lineHeight(float size) const {
    return float(impl_->ascent - impl_->descent + impl_->lineGap) * impl_->emScale(size);
}

bool Font::hasGlyph(char32_t cp) const { return stbtt_FindGlyphIndex(&impl_->info, int(cp)) != 0; }

float Font::advance(char32_t cp, float size) const {
    int adv = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&impl_->info, int(cp), &adv, &lsb);
    return float(adv) * impl_->emScale(size);
}

float Font::kerning(char32_t a, char32_t b, float size) const {
    return float(stbtt_GetCodepointKernAdvance(&impl_->info, int(a), int(b))) * impl_->emScale(size);
}

const Font::Glyph& Font::glyph(char32_t cp, int px) {
    Impl& m = *impl_;
    if (auto it = m.glyphs.find(glyphKey(cp, px)); it != m.glyphs.end()) return it->second;

    float scale = m.emScale(float(px));
    int x0, y0, x1, y1;
    stbtt_GetCodepointBitmapBox(&m.info, int(cp), scale, scale, &x0, &y0, &x1, &y1);
    Glyph g;
    g.x0 = float(x0);
    g.x1 = float(x1);
    g.y0 = float(-y1);  // stb boxes grow downwards
    g.y1 = float(-y0);
    int w = x1 - x0, h = y1 - y0;
    if (w > 0 && h > 0) {
        int size = m.atlas->width();
        if (w + 2 * kPad > size || h + 2 * kPad > size)
            throw std::runtime_error("font '" + path_ + "': glyph of " + std::to_string(px) + " px does not fit an atlas");
        if (m.penX + w + kPad > size) {
            m.penX = kPad;
            m.penY += m.rowHeight + kPad;
            m.rowHeight = 0;
        }
        if (m.penY + h + kPad > size) {
            // Full: start over in a larger atlas; callers re-ask for their glyphs.
            m.newAtlas(std::min(size * 2, kLargestAtlas));
            ++generation_;
            return glyph(cp, px);
        }
        std::vector<unsigned char> bitmap(size_t(w) * size_t(h));
        stbtt_MakeCodepointBitmap(&m.info, bitmap.data(), w, h, w, scale, scale, int(cp));
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col)
                m.atlas->setCoverage(m.penX + col, m.penY + (h - 1 - row), bitmap[size_t(row) * size_t(w) + size_t(col)]);
        m.atlas->dirty = true;
        g.ax = m.penX;
        g.ay = m.penY;
        g.aw = w;
        g.ah = h;
        m.penX += w + kPad;
        m.rowHeight = std::max(m.rowHeight, h);
    }
    return m.glyphs.emplace(glyphKey(cp, px), g).first->second;
}

std::shared_ptr<Texture> Font::atlas() const { return impl_->atlas; }
int Font::atlasSize() const { return impl_->atlas->width(); }

std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        if (extra < 0) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + size_t(k) >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

} // namespace rt
