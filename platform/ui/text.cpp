/*
 * Breaks a UTF-8 string into lines, settles the font size and emits a textured quad for each glyph
 * that has an image. Measuring and drawing both ask shownFontSize for the size first and then lay
 * out at that size. Best fit runs the same layout at trial sizes, so it judges the lines that
 * would really be drawn. Wrapped lines are rebuilt on each call, while the chosen size is cached
 * in mutable members that const methods update.
 */
#include "platform/ui/text.h"
#include "platform/assets/type_registry.h"
#include "platform/scene/game_object.h"
#include "platform/ui/font.h"
#include "platform/ui/text_shaper.h"
#include <cmath>

namespace rt {

RT_REGISTER_COMPONENT(Text)

Font& Text::font() const { return TextShaper::shared(_bold).primary(); }

// The shaper measures in ems, so one shaped result serves every trial size by multiplication.
float Text::lineWidth(const std::u32string& line, float size) const {
    return TextShaper::shared(_bold).shape(line, TextShaper::rightToLeft(line)).width * size;
}

namespace {

// Ideographs and kana: a line may break between any two of them.
bool breaksAround(char32_t c) {
    // Hangul syllables and fullwidth forms fall in these ranges too, so a Korean word may be split
    // between syllables.
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Marks that stay with the letter before them, and openers with the one after.
bool noBreakBefore(char32_t c) {
    static const std::u32string closers = U"、。，．！？：；）」』】〉》ー・ゃゅょっぁぃぅぇぉャュョッァィゥェォ!?.,:;)]}%";
    return closers.find(c) != std::u32string::npos;
}
bool noBreakAfter(char32_t c) {
    static const std::u32string openers = U"（「『【〈《([{";
    return openers.find(c) != std::u32string::npos;
}

// Whether a line may end before para[i] without a blank.
bool breakBetween(const std::u32string& para, size_t i) {
    // Blanks are left to the wrap loop, which ends lines at them itself; refusing i = 0 also
    // protects the para[i - 1] reads.
    if (i == 0 || i >= para.size() || para[i] == U' ' || para[i - 1] == U' ') return false;
    return (breaksAround(para[i - 1]) || breaksAround(para[i])) && !noBreakBefore(para[i]) && !noBreakAfter(para[i - 1]);
}

} // namespace

std::vector<std::u32string> Text::layoutLines() const { return layoutLinesAt(shownFontSize()); }

// A split word or dropped line rejects the size before anything is measured. With horizontal
// Overflow nothing wraps, so there the width test does the rejecting.
bool Text::fitsAt(float size) const {
    bool broke = false;
    auto lines = layoutLinesAt(size, &broke);
    if (broke) return false;
    Rect r = const_cast<Text*>(this)->rectTransform().rect();
    float w = 0;
    for (auto& l : lines) w = std::max(w, lineWidth(l, size));
    float h = float(lines.size()) * font().lineHeight(size) * _lineSpacing;
    return w <= r.width + 1e-3f && h <= r.height + 1e-3f;
}

float Text::shownFontSize() const {
    if (!_bestFit || _text.empty()) return _fontSize;
    Rect r = const_cast<Text*>(this)->rectTransform().rect();
    FitKey key{_text, r.width, r.height, _fontSize, _minFontSize, _lineSpacing, _bold,
               _horizontalOverflow == HorizontalWrapMode::Wrap};
    // The initial key has an empty text, which the early return above never lets through, so the
    // unset fitSize_ is not returned.
    if (key == fitKey_) return fitSize_;
    // Sizes step by one canvas unit; the largest that fits wins, else the minimum.
    float lo = std::min(_minFontSize, _fontSize), hi = _fontSize;
    float best = lo;
    if (fitsAt(hi)) {
        best = hi;
    } else {
        // Binary search over whole sizes, relying on a smaller size fitting whenever a larger one
        // does. With sizes 10 to 40 it covers 10..39 and tries 24 first, then 25..39 or 10..23. If
        // none fits, best stays at the minimum and the text may still overflow.
        int a = int(std::ceil(lo)), b = int(std::floor(hi)) - 1;
        while (a <= b) {
            int mid = (a + b) / 2;
            if (fitsAt(float(mid))) {
                best = float(mid);
                a = mid + 1;
            } else {
                b = mid - 1;
            }
        }
    }
    fitKey_ = std::move(key);
    fitSize_ = best;
    return best;
}

std::vector<std::u32string> Text::layoutLinesAt(float size, bool* clipped) const {
    std::vector<std::u32string> lines;
    std::u32string all = decodeUtf8(_text);
    float maxWidth = const_cast<Text*>(this)->rectTransform().rect().width;
    size_t start = 0;
    // The <= lets a trailing line feed produce a final empty line: "a\n" gives "a" and "".
    while (start <= all.size()) {
        size_t nl = all.find(U'\n', start);
        std::u32string para = all.substr(start, nl == std::u32string::npos ? std::u32string::npos : nl - start);
        if (_horizontalOverflow == HorizontalWrapMode::Overflow || lineWidth(para, size) <= maxWidth) {
            lines.push_back(para);
        } else {
            // Greedy wrap at blanks (and between ideographs); a word wider than
            // the rectangle breaks between letters.
            size_t i = 0;
            while (i < para.size()) {
                // end is the last accepted line end and p the start of the next piece. If "aa bb"
                // fits but "aa bb cc" does not, end moves to 2, then 5; the line is "aa bb" and
                // the next starts at "cc".
                size_t end = i, p = i;
                while (p < para.size()) {
                    // The next place a line may end: a blank, a break between letters, or the end.
                    size_t q = p + 1;
                    while (q < para.size() && para[q] != U' ' && !breakBetween(para, q)) ++q;
                    // Measured from the line's start each time, because shaping makes a width more
                    // than the sum of its pieces.
                    if (lineWidth(para.substr(i, q - i), size) > maxWidth) break;
                    end = q;
                    p = q;
                    while (p < para.size() && para[p] == U' ') ++p;
                }
                if (end == i) {
                    if (clipped) *clipped = true;
                    // At least one letter is taken even if it is too wide, otherwise i would never
                    // advance.
                    size_t k = 1;
                    while (i + k < para.size() && para[i + k] != U' ' &&
                           lineWidth(para.substr(i, k + 1), size) <= maxWidth)
                        ++k;
                    end = i + k;
                }
                lines.push_back(para.substr(i, end - i));
                i = end;
                while (i < para.size() && para[i] == U' ') ++i;
            }
        }
        if (nl == std::u32string::npos) break;
        start = nl + 1;
    }
    if (_verticalOverflow == VerticalWrapMode::Truncate) {
        float h = const_cast<Text*>(this)->rectTransform().rect().height;
        float lh = font().lineHeight(size) * _lineSpacing;
        // The small tolerance keeps a line that rounding would lose when the height is an exact
        // multiple. A rectangle lower than one line keeps none.
        size_t fit = lh > 0 ? size_t(std::max(0.0f, std::floor(h / lh + 1e-4f))) : lines.size();
        if (lines.size() > fit) {
            if (clipped) *clipped = true;
            lines.resize(fit);
        }
    }
    return lines;
}

// Depends on the current rectangle, since lines are wrapped, and possibly truncated, before they
// are measured.
Vector2 Text::preferredSize() const {
    float size = shownFontSize();
    auto lines = layoutLinesAt(size);
    float w = 0;
    for (auto& l : lines) w = std::max(w, lineWidth(l, size));
    return {w, float(lines.size()) * font().lineHeight(size) * _lineSpacing};
}

void Text::populate(UiQuadBuilder& out, float alpha) {
    if (_text.empty() || _fontSize <= 0) return;
    Font& f = font();
    Rect r = rectTransform().rect();
    float size = shownFontSize();
    auto lines = layoutLinesAt(size);
    float lh = f.lineHeight(size) * _lineSpacing;
    float total = float(lines.size()) * lh;
    // Relies on TextAnchor listing three columns per row: MiddleRight is 5, giving row 1, column
    // 2.
    int row = int(_alignment) / 3, col = int(_alignment) % 3;
    float top = row == 0 ? r.yMax() : row == 1 ? r.center().y + total * 0.5f : r.yMin() + total;

    // Bake at the size the text covers on screen: canvas units times the world scale.
    Vector3 ls = transform().lossyScale();
    float pixelsPerUnit = std::max(1e-4f, std::fabs(ls.x));
    // Size 40 at scale 0.5 bakes at 20 pixels, so k is 2. Dividing by the rounded px keeps the
    // drawn size exact, and the minimum of 1 avoids a division by zero.
    int px = std::max(1, int(std::lround(size * pixelsPerUnit)));
    float k = size / float(px);  // atlas pixels to canvas units
    const Matrix4x4& m = transform().localToWorldMatrix();
    Color tint = _color;
    tint.a *= alpha;
    // Glyph boxes stay inside the line box: DejaVu's ascent and descent bound its glyphs.
    float baseline = top - f.ascent(size) - (lh - f.lineHeight(size)) * 0.5f;
    TextShaper& shaper = TextShaper::shared(_bold);
    for (auto& line : lines) {
        // This reference points into the shaper's cache, which a later shape call may clear, so
        // finish with it before shaping or measuring another line.
        const ShapedLine& shaped = shaper.shape(line, TextShaper::rightToLeft(line));
        float w = shaped.width * size;
        // Right-to-left lines start at the right: the designed left and right swap.
        int c = col != 1 && TextShaper::rightToLeft(line) ? 2 - col : col;
        float pen = c == 0 ? r.xMin() : c == 1 ? r.center().x - w * 0.5f : r.xMax() - w;
        for (const PlacedGlyph& pg : shaped.glyphs) {
            if (pg.glyph == 0) continue;
            const Font::Glyph& g = pg.font->glyph(pg.glyph, px);
            // Glyphs without an image, such as blanks, need no quad; their advance is already in
            // the following glyphs' x.
            if (g.aw > 0) {
                float inv = 1.0f / float(pg.font->atlasSize());
                float x = pen + pg.x * size, y = baseline + pg.y * size;
                Rect quad = Rect::minMax(x + g.x0 * k, y + g.y0 * k, x + g.x1 * k, y + g.y1 * k);
                Rect uv(float(g.ax) * inv, float(g.ay) * inv, float(g.aw) * inv, float(g.ah) * inv);
                out.quad(pg.font->atlas(), m, quad, uv, tint);
            }
        }
        baseline -= lh;
    }
}

} // namespace rt
