/*
 * Turns text into positioned glyphs and glyph images. UTF-8 is decoded to code points, HarfBuzz
 * shapes a run into glyph indices with offsets in ems, and FreeType renders each index at a pixel
 * size the first time glyph() is asked for it. The images share one atlas texture per font, which
 * reaches the GPU when a renderer asks for its handle. When the atlas fills up, the glyph cache is
 * emptied and generation_ rises, so glyph rectangles taken earlier no longer apply and must be
 * requested again.
 */
#include "platform/ui/font.h"
#include "platform/assets/assets.h"
#include "platform/render/graphics.h"
#include "platform/ui/font_file.h"
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <stdexcept>
#include <unordered_map>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ot.h>
#include <hb.h>

namespace rt {

// Coverage bytes kept on the CPU as white with alpha; uploaded whole when glyphs were added.
class FontAtlasTexture final : public Texture {
public:
    explicit FontAtlasTexture(int size) {
        desc_ = {size, size, TextureFormat::RGBA8, FilterMode::Bilinear, WrapMode::Clamp};
        bytes.assign(size_t(size) * size_t(size) * 4, 0);
        // Colour stays white and only alpha is written later, so bilinear filtering at glyph edges
        // blends coverage without pulling in a dark fringe.
        for (size_t i = 0; i < bytes.size(); i += 4) bytes[i] = bytes[i + 1] = bytes[i + 2] = 255;
        name = "font atlas";
    }
    ~FontAtlasTexture() override {
        if (handle_) releaseTexture();
    }

    void setCoverage(int x, int y, uint8_t a) { bytes[(size_t(y) * size_t(desc_.width) + size_t(x)) * 4 + 3] = a; }

    GpuHandle gpuTexture() override {
        RenderDevice& dev = Graphics::device();
        // A handle means something only to the device that made it. After a device change it is
        // forgotten, not released, and the CPU copy is uploaded afresh.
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
        // Reached with the flag set only when no upload was due, since an upload already passes
        // the filter and wrap in desc_.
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

// Pixel size in the high half, glyph index in the low half, so the same glyph at 24 and 32 px gets
// two entries.
uint64_t glyphKey(uint32_t glyph, int px) { return (uint64_t(px) << 32) | uint64_t(glyph); }

// The glyph atlas and where the next glyph goes.
struct AtlasState {
    std::unordered_map<uint64_t, Font::Glyph> glyphs;
    std::shared_ptr<FontAtlasTexture> atlas;
    int penX = kPad, penY = kPad, rowHeight = 0;

    // Makes a new texture object instead of resizing, so anyone still holding the old shared
    // pointer keeps a usable image. Clearing the map ends every Glyph reference handed out before.
    void newAtlas(int size) {
        atlas = std::make_shared<FontAtlasTexture>(size);
        glyphs.clear();
        penX = penY = kPad;
        rowHeight = 0;
    }
    // Room for a w x h bitmap at (penX, penY); false when the atlas was full and a
    // larger one was started, so every glyph must be baked again.
    bool reserve(int w, int h, const std::string& path, int px) {
        int size = atlas->width();
        if (w + 2 * kPad > size || h + 2 * kPad > size)
            throw std::runtime_error("font '" + path + "': glyph of " + std::to_string(px) + " px does not fit an atlas");
        // Glyphs fill rows from left to right. In a 1024 atlas with penX at 1000, a glyph 30 wide
        // needs 1000 + 30 + 1 = 1031, so it moves to a new row below the tallest glyph of the
        // current one.
        if (penX + w + kPad > size) {
            penX = kPad;
            penY += rowHeight + kPad;
            rowHeight = 0;
        }
        if (penY + h + kPad > size) {
            // Doubles from 1024 to 2048 to 4096. At the largest size the replacement is equally
            // big but empty, so baking goes on with only the glyphs asked for from then on.
            newAtlas(std::min(size * 2, kLargestAtlas));
            return false;
        }
        return true;
    }
    // The bitmap written at the reserved place belongs to g from now on.
    void commit(Font::Glyph& g, int w, int h) {
        // Call only after reserve() returned true and the pixels were copied: it moves the pen
        // past the glyph, and the copy relies on the old pen position.
        atlas->dirty = true;
        g.ax = penX;
        g.ay = penY;
        g.aw = w;
        g.ah = h;
        penX += w + kPad;
        rowHeight = std::max(rowHeight, h);
    }
};

std::vector<unsigned char> readFontFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("font '" + path + "' cannot be opened (install fonts-dejavu-core and fonts-noto-core)");
    std::error_code ec;
    // On Linux a directory can be opened as a stream, so the open check above does not catch it.
    if (std::filesystem::is_directory(path, ec)) throw std::runtime_error("font '" + path + "' cannot be read: Is a directory");
    std::vector<unsigned char> data{std::istreambuf_iterator<char>(in), {}};
    // Checked before FreeType reads it: a damaged font is an error naming the file.
    try {
        checkFontFile(data);
    } catch (const FontFileError& e) {
        throw std::runtime_error("font '" + path + "' is damaged: " + e.what());
    }
    return data;
}

FT_Library freeType() {
    // One library serves every font and is started on first use. If the start throws, the static
    // stays unset and the next call tries again.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l)) throw std::runtime_error("FreeType cannot start");
        return l;
    }();
    return lib;
}

} // namespace

struct Font::Impl : AtlasState {
    // FreeType and HarfBuzz both read from these bytes without copying them, so they must stay
    // unchanged and in place as long as the face and blob exist.
    std::vector<unsigned char> data;
    FT_Face face = nullptr;
    hb_blob_t* blob = nullptr;
    hb_face_t* hbFace = nullptr;
    hb_font_t* hbFont = nullptr;
    hb_buffer_t* buffer = nullptr;
    float upem = 1000;
    int ascent = 0, descent = 0, lineGap = 0;
    // Pixel size last set on the face, 0 before the first; glyph() uses it to skip needless size
    // changes.
    int facePx = 0;

    ~Impl() {
        // Runs before the members are destroyed, so data is still alive while the face and blob
        // that point into it are released.
        if (buffer) hb_buffer_destroy(buffer);
        if (hbFont) hb_font_destroy(hbFont);
        if (hbFace) hb_face_destroy(hbFace);
        if (blob) hb_blob_destroy(blob);
        if (face) FT_Done_Face(face);
    }
    float emScale(float size) const { return size / upem; }
};

Font::Font(const std::string& path, int faceIndex) : impl_(std::make_unique<Impl>()), path_(path), faceIndex_(faceIndex) {
    Impl& m = *impl_;
    m.data = readFontFile(path);
    // impl_ is already constructed here, so a throw still runs its destructor and frees whatever
    // was opened.
    if (m.data.empty() || FT_New_Memory_Face(freeType(), m.data.data(), FT_Long(m.data.size()), faceIndex, &m.face) ||
        !FT_IS_SCALABLE(m.face))
        throw std::runtime_error("font '" + path + "' is not a TrueType or OpenType font");
    m.blob = hb_blob_create(reinterpret_cast<const char*>(m.data.data()), unsigned(m.data.size()),
                            HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    m.hbFace = hb_face_create(m.blob, unsigned(faceIndex));
    m.hbFont = hb_font_create(m.hbFace);
    m.upem = float(hb_face_get_upem(m.hbFace));
    // Unscaled font units, as hb-shape lays them out: positions scale by size exactly.
    hb_font_set_scale(m.hbFont, int(m.upem), int(m.upem));
    m.buffer = hb_buffer_create();
    hb_font_extents_t ext{};
    hb_font_get_h_extents(m.hbFont, &ext);
    m.ascent = ext.ascender;
    m.descent = ext.descender;
    m.lineGap = ext.line_gap;
    m.newAtlas(kFirstAtlas);
}

bool Font::hasGlyph(char32_t cp) const {
    hb_codepoint_t g = 0;
    // Glyph 0 is the font's missing-glyph box, so it counts as not found.
    return hb_font_get_nominal_glyph(impl_->hbFont, cp, &g) && g != 0;
}

void Font::shape(const std::u32string& text, size_t start, size_t end, bool rightToLeft, uint32_t script,
                 const std::string& language, std::vector<Shaped>& out) const {
    hb_buffer_t* b = impl_->buffer;
    // The buffer is shared by all calls on this font. The reset also drops the previous run's
    // direction, script and language, which would otherwise carry over.
    hb_buffer_reset(b);
    // The whole text is passed with the range marked inside it, so letters at the edges of the run
    // can join with their neighbours' context, and cluster values index the full text, not the
    // run.
    hb_buffer_add_utf32(b, reinterpret_cast<const uint32_t*>(text.data()), int(text.size()), unsigned(start),
                        int(end - start));
    hb_buffer_set_direction(b, rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    if (script) hb_buffer_set_script(b, hb_script_t(script));
    if (!language.empty()) hb_buffer_set_language(b, hb_language_from_string(language.c_str(), int(language.size())));
    // Fills in only the properties left unset above.
    hb_buffer_guess_segment_properties(b);
    hb_shape(impl_->hbFont, b, nullptr, 0);
    unsigned n = 0;
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(b, &n);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(b, &n);
    // Converts font units to ems: with 2000 units per em, an advance of 1000 becomes 0.5, or 12 px
    // at size 24. Results are appended to out, which is not cleared.
    float k = 1.0f / impl_->upem;
    for (unsigned i = 0; i < n; ++i)
        out.push_back({info[i].codepoint, info[i].cluster, float(pos[i].x_advance) * k, float(pos[i].x_offset) * k,
                       float(pos[i].y_offset) * k});
}

// The returned reference lasts until the atlas is replaced, which any later call for an unbaked
// glyph may cause. A glyph that fails to load is cached empty, so it is not tried again.
const Font::Glyph& Font::glyph(uint32_t glyphIndex, int px) {
    Impl& m = *impl_;
    if (auto it = m.glyphs.find(glyphKey(glyphIndex, px)); it != m.glyphs.end()) return it->second;
    Glyph g;
    if (m.facePx != px) {
        FT_Set_Pixel_Sizes(m.face, 0, FT_UInt(px));
        m.facePx = px;
    }
    // Light hinting only snaps vertically, so the shaped advances still hold.
    if (FT_Load_Glyph(m.face, glyphIndex, FT_LOAD_TARGET_LIGHT | FT_LOAD_RENDER) != 0)
        return m.glyphs.emplace(glyphKey(glyphIndex, px), g).first->second;  // drawn as nothing
    const FT_Bitmap& bm = m.face->glyph->bitmap;
    int w = int(bm.width), h = int(bm.rows);
    // The box is relative to the pen on the baseline, with y upwards: a bitmap_top of 20 and 26
    // rows give y1 = 20 and y0 = -6.
    g.x0 = float(m.face->glyph->bitmap_left);
    g.x1 = g.x0 + float(w);
    g.y1 = float(m.face->glyph->bitmap_top);
    g.y0 = g.y1 - float(h);
    // Blank glyphs such as the space take no atlas room but are still cached below.
    if (w > 0 && h > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
        if (!m.reserve(w, h, path_, px)) {
            // Full: start over in a larger atlas; callers re-ask for their glyphs.
            ++generation_;
            // Recurses once at most: the new atlas is empty and no smaller than the one whose size
            // this glyph already passed.
            return glyph(glyphIndex, px);
        }
        for (int row = 0; row < h; ++row) {
            const unsigned char* src = bm.buffer + std::ptrdiff_t(row) * bm.pitch;
            // FreeType's top row goes to the highest atlas row, so ay is the glyph's bottom edge,
            // matching y0. With h = 10, row 0 lands on penY + 9.
            for (int col = 0; col < w; ++col) m.atlas->setCoverage(m.penX + col, m.penY + (h - 1 - row), src[col]);
        }
        m.commit(g, w, h);
    }
    return m.glyphs.emplace(glyphKey(glyphIndex, px), g).first->second;
}

Font::~Font() = default;

std::string Font::fontPath(const std::string& fileName) {
    const char* env = std::getenv("JR_FONT_DIR");
    // A set directory wins outright, without checking that the file exists there.
    if (env && *env) return std::string(env) + "/" + fileName;
    // An installed game carries its fonts with its data, so it runs where none are installed;
    // the browser build packages them at /fonts.
    std::vector<std::string> dirs{"/fonts", "/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/noto",
                                  "/usr/share/fonts/opentype/noto"};
    if (std::string installed = Assets::installedRoot(); !installed.empty()) dirs.insert(dirs.begin(), installed + "/fonts");
    for (const std::string& dir : dirs) {
        std::string p = dir + "/" + fileName;
        std::error_code ec;
        if (std::filesystem::exists(p, ec)) return p;
    }
    // Found nowhere: a path is returned anyway, so that loading it fails with an error naming the
    // file.
    return "/usr/share/fonts/truetype/dejavu/" + fileName;
}

std::string Font::systemFontPath(bool bold) { return fontPath(bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf"); }

Font& Font::dejaVuSans(bool bold) {
    // The renderer's state must outlive the shared fonts: their atlases release through it.
    (void)Graphics::device();
    static std::unique_ptr<Font> fonts[2];
    auto& f = fonts[bold ? 1 : 0];
    // Built on first use for each weight; if loading throws, the slot stays null and the next call
    // tries again.
    if (!f) f = std::make_unique<Font>(systemFontPath(bold));
    return *f;
}

float Font::ascent(float size) const { return float(impl_->ascent) * impl_->emScale(size); }
float Font::descent(float size) const { return float(impl_->descent) * impl_->emScale(size); }
float Font::lineHeight(float size) const {
    // Descent is normally negative, below the baseline, so subtracting it adds height: ascent
    // 1900, descent -500, gap 0 and 2000 units per em give 24 at size 20.
    return float(impl_->ascent - impl_->descent + impl_->lineGap) * impl_->emScale(size);
}

float Font::unitsPerEm() const { return 1.0f / impl_->emScale(1); }

// Fetch this after the glyphs are baked, since glyph() may have swapped in a larger atlas.
std::shared_ptr<Texture> Font::atlas() const { return impl_->atlas; }
int Font::atlasSize() const { return impl_->atlas->width(); }

std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits tell how many continuation bytes follow; a stray continuation
        // byte gives -1.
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
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC, the
            // euro sign.
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Skips only the lead byte, so a valid character after a broken sequence survives: E2
            // 41 decodes to U+FFFD and then A.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

} // namespace rt
