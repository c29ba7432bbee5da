/*
 * Small widgets that work alone, except that the effect scaler multiplies in the correction found
 * by an aspect ratio fitter, so the fitter must have been enabled first. The switch and the state
 * button route their changes through setState, which updates the widgets and then tells the
 * listener.
 */
#include "framework/ui/ui_widgets.h"
#include "platform/assets/type_registry.h"
#include "platform/audio/audio_source.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/ui/ui_actions.h"
#include <cmath>
#include <stdexcept>

namespace TolvarLib::UI {

RT_REGISTER_COMPONENT_AS(TolvarLib::UI::UIAnimator, "UIAnimator")
RT_REGISTER_COMPONENT_AS(TolvarLib::UI::UIAspectRatioFitter, "UIAspectRatioFitter")
RT_REGISTER_COMPONENT_AS(TolvarLib::UI::UISwitch, "UISwitch")
RT_REGISTER_COMPONENT_AS(TolvarLib::UI::UIStateButton, "UIStateButton")
RT_REGISTER_COMPONENT_AS(TolvarLib::UI::UIVFXComponent, "UIVFXComponent")
RT_UI_METHOD(TolvarLib::UI::UISwitch, onSwitchClick)
RT_UI_METHOD(TolvarLib::UI::UIStateButton, onButtonClick)

// UIAnimator

void UIAnimator::show(int index) {
    // The index is not checked here; callers keep it in range by a modulo, a bounds test or a
    // check for an empty list.
    if (rt::Image* image = _image.get()) image->setSprite(_sprites[size_t(index)]);
}

void UIAnimator::onEnable() {
    _frameIndex = 0;
    // The routine takes a modulo by the sprite count and divides by it, so it must not start with
    // an empty list.
    if (!_controlManually && _image && !_sprites.empty()) routine_ = rt::startRoutine(*this, animation());
    else if (!_sprites.empty()) show(0);
}

void UIAnimator::onDisable() { routine_.stop(); }

rt::Routine UIAnimator::animation() {
    // The count is read once, so the list must not shrink while the routine runs. Four sprites and
    // a complete time of 2 seconds give 0.5 seconds each; without looping, index 4 ends the
    // routine with the last sprite still showing.
    int count = int(_sprites.size());
    int index = 0;
    while (_animate) {
        index %= count;
        show(index);
        co_await rt::waitSeconds(_animationCompleteTime / float(count));
        ++index;
        if (!_loop && index == count) _animate = false;
    }
}

void UIAnimator::nextFrame() {
    if (_sprites.empty()) return;
    _frameIndex = (_frameIndex + 1) % int(_sprites.size());
    show(_frameIndex);
}

void UIAnimator::setFrame(int index) {
    if (index < 0 || index >= int(_sprites.size()))
        throw std::out_of_range("[UIAnimator::setFrame(int _)] index:" + std::to_string(index) + " is out of bounds.");
    show(index);
}

// UIAspectRatioFitter

void UIAspectRatioFitter::onEnable() {
    _rectTransform = gameObject().getComponent<rt::RectTransform>();
    rt::Image* image = nullptr;
    if (auto* button = gameObject().getComponent<rt::Button>()) image = button->image();
    else image = gameObject().getComponent<rt::Image>();
    if (!image || !image->sprite()) {
        rt::Log::warning("[UIAspectRatioFitter::Start] image is not active: " + gameObject().name());
        return;
    }
    _textureRect = image->sprite()->rect();
    fit();
}

void UIAspectRatioFitter::fit() {
    rt::RectTransform* rt = _rectTransform.get();
    if (!rt || _textureRect.height <= 0) return;
    rt::Rect r = rt->rect();
    if (r.height <= 0 || r.width <= 0) return;
    textureAspectRatio = _textureRect.width / _textureRect.height;
    rectAspectRatio = r.width / r.height;
    // Ratios closer than 0.01 count as equal and leave both the size and the exchange rate as they
    // are.
    if (std::fabs(textureAspectRatio - rectAspectRatio) < 0.01f) return;
    rt::Vector2 delta = rt->sizeDelta();
    // Shrinks the side that is too long. A square texture in a 200 by 100 rectangle gives an x
    // rate of 0.5 and takes 100 off the width; a 2 to 1 texture in a 100 by 100 one gives a y rate
    // of 0.5 and takes 50 off the height.
    if (textureAspectRatio < rectAspectRatio) {
        _exchangeRate.x = r.height * textureAspectRatio / r.width;
        delta.x -= r.width - r.height * textureAspectRatio;
    } else {
        _exchangeRate.y = (r.width / textureAspectRatio) / r.height;
        delta.y -= r.height - r.width / textureAspectRatio;
    }
    rt->setSizeDelta(delta);
}

// UISwitch

void UISwitch::setState(UISwitchState state) {
    _state = state;
    rt::Button* button = _button.get();
    rt::Image* image = button ? button->image() : nullptr;
    if (state == UISwitchState::Disabled) {
        if (image) image->setEnabled(false);
        if (button) button->setInteractable(false);
        if (_text) _text->setEnabled(false);
    } else {
        bool selected = state == UISwitchState::Selected;
        if (image) {
            image->setSprite(selected ? _on : _off);
            // Disabled switches off the image, the button and the text, so leaving that state has
            // to switch them back on. The text shows only while the switch is not selected.
            image->setEnabled(true);
        }
        if (button) button->setInteractable(true);
        if (_text) _text->setEnabled(!selected);
    }
    if (onStateChange) onStateChange(_state);
}

// UIStateButton

void UIStateButton::setState(bool state) {
    _state = state;
    if (rt::Image* image = _buttonImage.get()) image->setSprite(state ? _on : _off);
    if (onStateChange) onStateChange(_state);
}

void UIStateButton::onButtonClick() {
    if (_basicAudioSO) _basicAudioSO->play(_audioSource.get());
    setState(!_state);
}

// UIVFXComponent

void UIVFXComponent::onEnable() { _rectTransform = gameObject().getComponent<rt::RectTransform>(); }

void UIVFXComponent::calculateScaleRelatedToScreenResolution() {
    float w = float(rt::Input::screenWidth()), h = float(rt::Input::screenHeight());
    rt::Vector2 ref = _uiVFXReferenceResolution;
    // This equals screen size over reference size, so the reference must not be zero in either
    // direction.
    float x = 1 + (w - ref.x) / ref.x;
    float y = 1 + (h - ref.y) / ref.y;
    if (_useCustomRatio) {
        // One factor for both axes keeps the effect's proportions. With a 1080 by 1920 reference,
        // a 1080 by 2400 screen gives 1 and 1.25; its ratio of 0.45 is below 0.5, so 1.25 is used.
        float v = w / h >= 0.5f ? std::min(x, y) : std::max(x, y);
        x = y = v;
    }
    if (UIAspectRatioFitter* fitter = _aspectFitter.get()) {
        rt::Vector2 rate = fitter->exchangeRate();
        x *= rate.x;
        y *= rate.y;
    }
    x *= _initialScale.x;
    y *= _initialScale.y;
    // The scale is set outright rather than multiplied into the present one, so repeated calls do
    // not build up.
    if (rt::RectTransform* r = _rectTransform.get()) r->transform().setLocalScale({x, y, 1});
}

} // namespace TolvarLib::UI
