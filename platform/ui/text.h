// A text label: UTF-8 string in DejaVu Sans (regular or bold), font size in
// canvas units (reference pixels, the em size), colour and alignment inside
// its rectangle. Long lines wrap at word boundaries unless the horizontal
// overflow is Overflow; lines below the rectangle are dropped with Truncate.
// With best fit the font size shrinks, down to a minimum, until the text fits
// its rectangle without breaking a word, so translations longer than the
// designed text stay inside their buttons and panels.
#pragma once
#include "platform/ui/graphic.h"
#include <string>

namespace rt {

class Font;

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight,
                        LowerLeft, LowerCenter, LowerRight };
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

} // namespace rt
RT_ENUM_NAMES(rt::TextAnchor, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight",
              "LowerLeft", "LowerCenter", "LowerRight")
RT_ENUM_NAMES(rt::HorizontalWrapMode, "Wrap", "Overflow")
RT_ENUM_NAMES(rt::VerticalWrapMode, "Truncate", "Overflow")
namespace rt {

class Text final : public Graphic {
public:
    // Labels do not take the pointer unless asked to, so they never block a drag.
    Text() { _raycastTarget = false; }

    const std::string& text() const { return _text; }
    void setText(std::string t) { _text = std::move(t); }
    float fontSize() const { return _fontSize; }
    void setFontSize(float s) { _fontSize = s; }
    TextAnchor alignment() const { return _alignment; }
    void setAlignment(TextAnchor a) { _alignment = a; }
    bool bold() const { return _bold; }
    void setBold(bool b) { _bold = b; }
    float lineSpacing() const { return _lineSpacing; }
    void setLineSpacing(float s) { _lineSpacing = s; }
    HorizontalWrapMode horizontalOverflow() const { return _horizontalOverflow; }
    void setHorizontalOverflow(HorizontalWrapMode m) { _horizontalOverflow = m; }
    VerticalWrapMode verticalOverflow() const { return _verticalOverflow; }
    void setVerticalOverflow(VerticalWrapMode m) { _verticalOverflow = m; }
    // Best fit: fontSize is the largest size, minFontSize the smallest.
    bool bestFit() const { return _bestFit; }
    void setBestFit(bool on) { _bestFit = on; }
    float minFontSize() const { return _minFontSize; }
    void setMinFontSize(float s) { _minFontSize = s; }
    // The size the text is drawn at: fontSize, or what best fit chose for the current rectangle.
    float shownFontSize() const;
    // Whether the text at its shown size stays inside the rectangle, every word whole.
    bool fits() const { return fitsAt(shownFontSize()); }

    Font& font() const;
    // Lines after wrapping (and truncation), for the current rectangle.
    std::vector<std::u32string> layoutLines() const;
    // Width of the widest laid-out line and height of all lines, canvas units.
    Vector2 preferredSize() const;

    void populate(UiQuadBuilder& out, float alpha) override;

    FIELDS_BASE(Graphic, _text, _fontSize, _alignment, _bold, _lineSpacing, _horizontalOverflow, _verticalOverflow,
                _bestFit, _minFontSize)

private:
    float lineWidth(const std::u32string& line, float size) const;
    // Lines at a font size; `clipped` tells whether a word had to be split or lines were dropped.
    // `rightToLeft` gets, per line, whether its paragraph reads right to left.
    std::vector<std::u32string> layoutLinesAt(float size, bool* clipped = nullptr,
                                              std::vector<bool>* rightToLeft = nullptr) const;
    bool fitsAt(float size) const;

    std::string _text;
    float _fontSize = 40;
    TextAnchor _alignment = TextAnchor::UpperLeft;
    bool _bold = false;
    float _lineSpacing = 1;
    HorizontalWrapMode _horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode _verticalOverflow = VerticalWrapMode::Overflow;
    bool _bestFit = false;
    float _minFontSize = 10;
    // Best fit is searched again only when what it depends on changed.
    struct FitKey {
        std::string text;
        float width = -1, height = -1, fontSize = 0, minFontSize = 0, lineSpacing = 0;
        bool bold = false, wrap = false;
        bool operator==(const FitKey&) const = default;
    };
    mutable FitKey fitKey_;
    mutable float fitSize_ = 0;
};

} // namespace rt
