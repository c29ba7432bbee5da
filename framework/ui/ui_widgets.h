// Small building blocks for screens: a sprite flipbook for images
// (UIAnimator), a fitter that shrinks a rectangle to its sprite's aspect ratio
// (UIAspectRatioFitter), a three-state switch button (UISwitch), a two-state
// toggle with a click sound (UIStateButton) and a scaler that sizes an effect
// shown on the interface with the screen resolution (UIVFXComponent).
#pragma once
#include "framework/audio/basic_audio_so.h"
#include "platform/audio/audio_source.h"
#include "platform/routines/routine.h"
#include "platform/scene/component.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include <functional>
#include <memory>
#include <vector>


namespace TolvarLib::UI {

class UIAnimator : public rt::Behaviour {
public:
    void nextFrame();
    // Throws std::out_of_range for an index past the last sprite.
    void setFrame(int index);
    int frameIndex() const { return _frameIndex; }
    bool animating() const { return _animate; }

    void onEnable() override;
    void onDisable() override;

    rt::Ref<rt::Image> _image;
    std::vector<std::shared_ptr<rt::Sprite>> _sprites;
    float _animationCompleteTime = 1;
    bool _loop = true;
    bool _controlManually = false;
    bool _animate = true;
    int32_t _frameIndex = 0;

    FIELDS(_image, _sprites, _animationCompleteTime, _loop, _controlManually, _animate, _frameIndex)

private:
    rt::Routine animation();
    void show(int index);
    rt::RoutineHandle routine_;
};

class UIAspectRatioFitter : public rt::Behaviour {
public:
    rt::Vector2 exchangeRate() const { return _exchangeRate; }
    // Shrinks the rectangle to the sprite's aspect ratio, as large as fits in its size.
    void fit();
    void onEnable() override;

    rt::Ref<rt::RectTransform> _rectTransform;
    std::shared_ptr<rt::Sprite> _texture;
    rt::Rect _textureRect;
    float textureAspectRatio = 0;
    float rectAspectRatio = 0;
    rt::Vector2 _exchangeRate{1, 1};

    FIELDS(_texture, _exchangeRate)
};

enum class UISwitchState : int32_t { Selected = 0, Unselected = 1, Disabled = 2 };

} // namespace TolvarLib::UI
RT_ENUM_NAMES(TolvarLib::UI::UISwitchState, "Selected", "Unselected", "Disabled")
namespace TolvarLib::UI {

class UISwitch : public rt::Behaviour {
public:
    UISwitchState state() const { return _state; }
    rt::Button* button() const { return _button.get(); }
    void setState(UISwitchState state);
    void onSwitchClick() { setState(_state); }

    std::function<void(UISwitchState)> onStateChange;

    std::shared_ptr<rt::Sprite> _on;
    std::shared_ptr<rt::Sprite> _off;
    rt::Ref<rt::Button> _button;
    rt::Ref<rt::Text> _text;
    UISwitchState _state = UISwitchState::Selected;

    FIELDS(_on, _off, _button, _text, _state)
};

class UIStateButton : public rt::Behaviour {
public:
    bool state() const { return _state; }
    void setState(bool state);
    // Plays the click sound, then flips the state.
    void onButtonClick();

    std::function<void(bool)> onStateChange;

    std::shared_ptr<rt::Sprite> _on;
    std::shared_ptr<rt::Sprite> _off;
    rt::Ref<rt::Image> _buttonImage;
    rt::Ref<rt::Button> _button;
    rt::Ref<rt::AudioSource> _audioSource;
    std::shared_ptr<BasicAudioSO> _basicAudioSO;
    bool _state = false;

    FIELDS(_on, _off, _buttonImage, _button, _audioSource, _basicAudioSO, _state)
};

class UIVFXComponent : public rt::Behaviour {
public:
    void calculateScaleRelatedToScreenResolution();
    virtual void onInitialize() { calculateScaleRelatedToScreenResolution(); }

    void onEnable() override;
    void start() override { onInitialize(); }

    rt::Vector3 _initialScale{1, 1, 1};
    rt::Ref<UIAspectRatioFitter> _aspectFitter;
    bool _useCustomRatio = false;
    rt::Vector2 _uiVFXReferenceResolution{750, 1334};
    rt::Ref<rt::RectTransform> _rectTransform;

    FIELDS(_initialScale, _aspectFitter, _useCustomRatio, _uiVFXReferenceResolution)
};

} // namespace TolvarLib::UI
