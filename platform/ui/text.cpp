/*
 * Breaks UTF-8 text into lines, chooses a font size and emits one textured quad for each glyph
 * that has a box in the font's atlas. The size comes first: with best fit on, shownFontSize tries
 * candidates by laying the text out at each one, and the result is cached until an input changes.
 * Measuring and drawing share layoutLinesAt and lineWidth, so preferredSize, the fit test and the
 * quads agree on line breaks and widths.
 */
#include "platform/ui/text.h"
#include "platform/assets/type_registry.h"
#include "platform/scene/game_object.h"
#include "platform/ui/font.h"
#include <cmath>

namespace rt {

RT_REGISTER_COMPONENT(Text)

Font& Text::font() const { return Font::dejaVuSans(_bold); }

// Kerning applies only between neighbours within the line. populate moves its pen by the same
// sums, and centred and right-aligned lines rely on that.
float Text::lineWidth(const std::u32string& line, float size) const {
    Font& f = font();
    float w = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        w += f.advance(line[i], size);
        if (i + 1 < line.size()) w += f.kerning(line[i], line[i + 1], size);
    }
    return w;
}

std::vector<std::u32string> Text::layoutLines() const { return layoutLinesAt(shownFontSize()); }

bool Text::fitsAt(float size) const {
    bool broke = false;
    auto lines = layoutLinesAt(size, &broke);
    // A size that splits a word or drops lines counts as too big, even if what remains would fit.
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
    // The key holds the text and the rectangle's size, so an edit or a resize leads to a new
    // search.
    if (key == fitKey_) return fitSize_;
    // Sizes step by one canvas unit; the largest that fits wins, else the minimum.
    float lo = std::min(_minFontSize, _fontSize), hi = _fontSize;
    float best = lo;
    if (fitsAt(hi)) {
        best = hi;
    } else {
        // Binary search over whole sizes, assuming that if one size fits, smaller ones do too. For
        // 10 to 40, with 40 already rejected, it covers 10 to 39 and tries 24 first. If nothing
        // fits, best stays at lo.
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

// `clipped` is only ever set to true, so the caller must initialise it to false.
std::vector<std::u32string> Text::layoutLinesAt(float size, bool* clipped) const {
    std::vector<std::u32string> lines;
    std::u32string all = decodeUtf8(_text);
    float maxWidth = const_cast<Text*>(this)->rectTransform().rect().width;
    size_t start = 0;
    // The test includes the end position, so "a\n" yields "a" and an empty line, and empty text
    // yields one empty line.
    while (start <= all.size()) {
        size_t nl = all.find(U'\n', start);
        std::u32string para = all.substr(start, nl == std::u32string::npos ? std::u32string::npos : nl - start);
        if (_horizontalOverflow == HorizontalWrapMode::Overflow || lineWidth(para, size) <= maxWidth) {
            lines.push_back(para);
        } else {
            // Greedy word wrap; a word wider than the rectangle breaks between letters.
            std::u32string line;
            size_t i = 0;
            while (i < para.size()) {
                size_t wordEnd = para.find(U' ', i);
                if (wordEnd == std::u32string::npos) wordEnd = para.size();
                std::u32string word = para.substr(i, wordEnd - i);
                std::u32string candidate = line.empty() ? word : line + U' ' + word;
                if (lineWidth(candidate, size) <= maxWidth) {
                    line = candidate;
                } else if (!line.empty()) {
                    lines.push_back(line);
                    line.clear();
                    // i has not moved, so the same word is tried again with an empty line.
                    continue;  // the word starts the next line
                } else {
                    if (clipped) *clipped = true;
                    // At least one letter is taken even if it is too wide, or the loop would never
                    // end in a very narrow rectangle.
                    size_t n = 1;
                    while (n < word.size() && lineWidth(word.substr(0, n + 1), size) <= maxWidth) ++n;
                    lines.push_back(word.substr(0, n));
                    // Erasing the placed letters leaves i at the rest of the word, which can then
                    // share its line with the words after it.
                    para.erase(i, n);
                    continue;
                }
                i = wordEnd + 1;
            }
            if (!line.empty()) lines.push_back(line);
        }
        if (nl == std::u32string::npos) break;
        start = nl + 1;
    }
    if (_verticalOverflow == VerticalWrapMode::Truncate) {
        float h = const_cast<Text*>(this)->rectTransform().rect().height;
        float lh = font().lineHeight(size) * _lineSpacing;
        // A height of 100 with 30 per line keeps 3 lines. The small addition stops rounding from
        // losing a line that fits exactly; a line height of zero or less keeps them all.
        size_t fit = lh > 0 ? size_t(std::max(0.0f, std::floor(h / lh + 1e-4f))) : lines.size();
        if (lines.size() > fit) {
            if (clipped) *clipped = true;
            lines.resize(fit);
        }
    }
    return lines;
}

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
    // The alignment value counts across rows of three: 5 gives row 1 and col 2, vertically centred
    // and against the right edge.
    int row = int(_alignment) / 3, col = int(_alignment) % 3;
    float top = row == 0 ? r.yMax() : row == 1 ? r.center().y + total * 0.5f : r.yMin() + total;

    // Bake at the size the text covers on screen: canvas units times the world scale.
    Vector3 ls = transform().lossyScale();
    float pixelsPerUnit = std::max(1e-4f, std::fabs(ls.x));
    // Size 20 at world scale 1.5 bakes at 30 pixels, and k = 20 / 30 brings glyph boxes back to
    // canvas units. Rounding px changes only the baked resolution, since k makes up for it.
    int px = std::max(1, int(std::lround(size * pixelsPerUnit)));
    float k = size / float(px);  // atlas pixels to canvas units
    const Matrix4x4& m = transform().localToWorldMatrix();
    Color c = _color;
    // Line spacing beyond the font's own height is split evenly above and below each line.
    c.a *= alpha;
    // Glyph boxes stay inside the line box: DejaVu's ascent and descent bound its glyphs.
    float baseline = top - f.ascent(size) - (lh - f.lineHeight(size)) * 0.5f;
    for (auto& line : lines) {
        float w = lineWidth(line, size);
        float pen = col == 0 ? r.xMin() : col == 1 ? r.center().x - w * 0.5f : r.xMax() - w;
        for (size_t i = 0; i < line.size(); ++i) {
            const Font::Glyph& g = f.glyph(line[i], px);
            // A glyph without an atlas box draws nothing but still advances the pen below.
            if (g.aw > 0) {
                float inv = 1.0f / float(f.atlasSize());
                Rect quad = Rect::minMax(pen + g.x0 * k, baseline + g.y0 * k, pen + g.x1 * k, baseline + g.y1 * k);
                Rect uv(float(g.ax) * inv, float(g.ay) * inv, float(g.aw) * inv, float(g.ah) * inv);
                out.quad(f.atlas(), m, quad, uv, c);
            }
            pen += f.advance(line[i], size);
            if (i + 1 < line.size()) pen += f.kerning(line[i], line[i + 1], size);
        }
        baseline -= lh;
    }
}

} // namespace rt
