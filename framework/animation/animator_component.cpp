/*
 * Forwards animation requests to the rt::Animator held in _animator, adding a little memory of its
 * own. The play methods record the hash of the requested state, and resetAnimation uses it to
 * restart that state from the beginning. Pausing and resuming only switch the animator off and on,
 * and enabling or disabling this component does the same. An animator must be assigned before any
 * of the play, trigger, parameter or pause methods is called, because they use it without a check.
 */
#include "framework/animation/animator_component.h"
#include "platform/assets/type_registry.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"

RT_REGISTER_COMPONENT_AS(TolvarLib::AnimatorComponent, "AnimatorComponent")

namespace TolvarLib {

// Only logs, and tolerates a missing animator. The reset and the parameter methods call it; the
// play, trigger, setBool, pause and resume methods don't.
void AnimatorComponent::inactiveCheck() const {
    rt::Animator* a = _animator.get();
    if (a && !a->gameObject().activeInHierarchy())
        rt::Log::info("GameObject[" + a->gameObject().name() + "] activeInHierarchy == false");
}

void AnimatorComponent::playAnimation(const std::string& animationName) {
    // A pause or stop leaves the animator disabled, so each play method enables it again first.
    _animator->setEnabled(true);
    _currentAnimationHash = rt::Animator::stringToHash(animationName);
    _animator->play(_currentAnimationHash);
}

void AnimatorComponent::playAnimation(int animationHash) {
    _currentAnimationHash = animationHash;
    _animator->setEnabled(true);
    _animator->play(animationHash);
}

void AnimatorComponent::playBlendingAnimation(const std::string& animationName, float normalizedTransitionDuration, int layer,
                                              float normalizedTimeOffset, float normalizedTransitionTime) {
    // The cross-fade itself goes by name, but the hash is still recorded so that a later
    // resetAnimation rewinds the state faded to, not the one before it.
    _currentAnimationHash = rt::Animator::stringToHash(animationName);
    _animator->setEnabled(true);
    _animator->crossFade(animationName, normalizedTransitionDuration, layer, normalizedTimeOffset, normalizedTransitionTime);
}

// Keeps at most one trigger from this component pending. After trigger 5, a call with 9 first
// resets 5, so a trigger no transition has consumed can't fire late. Repeating the same trigger
// resets it and sets it afresh.
void AnimatorComponent::setTrigger(int triggerID) {
    if (_previousTriggerHash != -1) _animator->resetTrigger(_previousTriggerHash);
    _previousTriggerHash = triggerID;
    if (!_animator->getBool(triggerID)) _animator->setTrigger(triggerID);
}

void AnimatorComponent::setBool(const std::string& stateName, bool value) { _animator->setBool(stateName, value); }

void AnimatorComponent::pauseAnimation() { _animator->setEnabled(false); }
void AnimatorComponent::resumeAnimation() { _animator->setEnabled(true); }

void AnimatorComponent::stopAnimation() {
    // The rewind must come first: resetAnimation enables the animator, so the reverse order would
    // leave it running.
    resetAnimation();
    _animator->setEnabled(false);
}

void AnimatorComponent::resetAnimation() {
    inactiveCheck();
    _animator->setEnabled(true);
    _animator->play(_currentAnimationHash, kAllLayers, 0.0f);
}

void AnimatorComponent::changeSpeedMultiplier(float value) {
    _animationSpeed = value;
    inactiveCheck();
    _animator->setFloat(kSpeedMultiplier, value);
}

void AnimatorComponent::changeOffset(float value) {
    inactiveCheck();
    _cycleOffset = value;
    _animator->setFloat(kCycleOffset, value);
}

void AnimatorComponent::changeParameter(const std::string& parameterName, float value) {
    inactiveCheck();
    _animator->setFloat(parameterName, value);
}

void AnimatorComponent::changeParameter(int parameterID, float value) {
    inactiveCheck();
    _animator->setFloat(parameterID, value);
}

void AnimatorComponent::changeParameter(const std::string& parameterName, int value) {
    inactiveCheck();
    _animator->setInteger(parameterName, value);
}

void AnimatorComponent::changeParameter(const std::string& parameterName, bool value) {
    inactiveCheck();
    _animator->setBool(parameterName, value);
}

// The animator may still be unassigned here, hence the check. Enabling the component also ends an
// earlier pause or stop.
void AnimatorComponent::onEnable() {
    if (rt::Animator* a = _animator.get()) a->setEnabled(true);
}

void AnimatorComponent::onDisable() {
    if (rt::Animator* a = _animator.get()) a->setEnabled(false);
}

} // namespace TolvarLib
