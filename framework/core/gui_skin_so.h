// The look of the immediate-mode developer screens: colours and text scale,
// designer data under the resources folder "Skins/". AppUtility::GUISkin()
// loads it; the developer overlay's panels apply it.
#pragma once
#include "platform/assets/asset_record.h"
#include "platform/assets/fields.h"
#include "platform/math/color.h"

namespace TolvarLib {

class GUISkinSO : public rt::AssetRecord {
public:
    float fontScale() const { return _fontScale; }
    rt::Color windowBackground() const { return _windowBackground; }
    rt::Color text() const { return _text; }
    rt::Color button() const { return _button; }
    rt::Color buttonHovered() const { return _buttonHovered; }
    rt::Color buttonActive() const { return _buttonActive; }
    rt::Color frameBackground() const { return _frameBackground; }
    rt::Color header() const { return _header; }

private:
    float _fontScale = 1;
    rt::Color _windowBackground{0.08f, 0.07f, 0.12f, 0.94f};
    rt::Color _text{1, 1, 1, 1};
    rt::Color _button{0.26f, 0.22f, 0.42f, 1};
    rt::Color _buttonHovered{0.36f, 0.31f, 0.56f, 1};
    rt::Color _buttonActive{0.42f, 0.86f, 0.52f, 1};
    rt::Color _frameBackground{0.18f, 0.16f, 0.28f, 1};
    rt::Color _header{0.26f, 0.22f, 0.42f, 1};

    FIELDS(_fontScale, _windowBackground, _text, _button, _buttonHovered, _buttonActive, _frameBackground, _header)
};

} // namespace TolvarLib
