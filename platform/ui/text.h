// A text label: UTF-8 string in DejaVu Sans (regular or bold), font size in
// canvas units (reference pixels, the em size), colour and alignment inside
// its rectangle. Long lines wrap at word boundaries unless the horizontal
// overflow is Overflow; lines below the rectangle are dropped with Truncate.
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

    Font& font() const;
    // Lines after wrapping (and truncation), for the current rectangle.
    std::vector<std::u32string> layoutLines() const;
    // Width of the widest laid-out line and height of all lines, canvas units.
    Vector2 preferredSize() const;

    void populate(UiQuadBuilder& out, float alpha) override;

    FIELDS_BASE(Graphic, _text, _fontSize, _alignment, _bold, _lineSpacing, _horizontalOverflow, _verticalOverflow)

private:
    float lineWidth(const std::u32string& line) const;

    std::string _text;
    float _fontSize = 40;
    TextAnchor _alignment = TextAnchor::UpperLeft;
    bool _bold = false;
    float _lineSpacing = 1;
    HorizontalWrapMode _horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode _verticalOverflow = VerticalWrapMode::Overflow;
};

} // namespace rt
