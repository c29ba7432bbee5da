// A scene object's animation state machine behind IAnimator: play or
// cross-fade into states, fire triggers, set parameters, pause, resume, stop
// and rewind. Calls on an inactive object are logged and still made.
#pragma once
#include "platform/animation/animator.h"
#include "platform/scene/component.h"
#include <string>

namespace TolvarLib {

// Lets callers drive an animation without depending on the scene component behind it. States can
// be named by string or by hash, while parameters go by name only.
class IAnimator {
public:
    virtual ~IAnimator() = default;
    virtual void playAnimation(const std::string& animationName) = 0;
    virtual void playAnimation(int animationHash) = 0;
    virtual void playBlendingAnimation(const std::string& animationName, float normalizedTransitionDuration, int layer,
                                       float normalizedTimeOffset, float normalizedTransitionTime) = 0;
    virtual void pauseAnimation() = 0;
    virtual void resumeAnimation() = 0;
    virtual void stopAnimation() = 0;
    virtual void resetAnimation() = 0;
    virtual void changeSpeedMultiplier(float value) = 0;
    virtual void changeOffset(float value) = 0;
    // The type of the value picks the kind of parameter: 1.0f sets a float, 1 an integer and true
    // a bool. A double such as 1.0 matches none of the three better than the others and doesn't
    // compile.
    virtual void changeParameter(const std::string& parameterName, float value) = 0;
    virtual void changeParameter(const std::string& parameterName, int value) = 0;
    virtual void changeParameter(const std::string& parameterName, bool value) = 0;
};

// Implements IAnimator on a scene object and adds triggers, setBool and access to a float
// parameter by hash, which are reachable only through this class.
class AnimatorComponent : public rt::Behaviour, public IAnimator {
public:
    static constexpr int kAllLayers = -1;
    // This name and the next must exist as float parameters in the animator's state machine for
    // the speed and offset calls to have an effect.
    static constexpr const char* kSpeedMultiplier = "speedMultiplier";
    static constexpr const char* kCycleOffset = "cycleOffset";

    rt::Animator* animator() const { return _animator.get(); }
    // Swaps only the reference. The remembered state and trigger hashes stay, so the next reset or
    // trigger applies them to the new animator.
    void setAnimator(rt::Animator* a) { _animator = a; }

    void playAnimation(const std::string& animationName) override;
    void playAnimation(int animationHash) override;
    void playBlendingAnimation(const std::string& animationName, float normalizedTransitionDuration, int layer,
                               float normalizedTimeOffset, float normalizedTransitionTime) override;
    // Goes through the hash version, so triggers fired by name and by hash share the same memory
    // of the previous one.
    void setTrigger(const std::string& triggerName) { setTrigger(rt::Animator::stringToHash(triggerName)); }
    void setTrigger(int triggerID);
    void setBool(const std::string& stateName, bool value);
    void pauseAnimation() override;
    void resumeAnimation() override;
    void stopAnimation() override;
    void resetAnimation() override;
    void changeSpeedMultiplier(float value) override;
    void changeOffset(float value) override;
    void changeParameter(const std::string& parameterName, float value) override;
    void changeParameter(int parameterID, float value);
    void changeParameter(const std::string& parameterName, int value) override;
    void changeParameter(const std::string& parameterName, bool value) override;

    void onEnable() override;
    void onDisable() override;

    rt::Ref<rt::Animator> _animator;
    FIELDS(_animator)

private:
    void inactiveCheck() const;

    float _animationSpeed = 0;
    float _cycleOffset = 0;
    // Written by the three play methods and read by resetAnimation.
    int _currentAnimationHash = 0;
    // The value -1 means that no trigger has been fired yet, so there is none to reset.
    int _previousTriggerHash = -1;
};

} // namespace TolvarLib
