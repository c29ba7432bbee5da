/*
 * Carries a pooled effect through its lending cycle. Awake records the placement, start finds the
 * factory and opens the effect for updates, and release hands the object back; prepareForReuse
 * restores the placement and opens it again. Two flags gate the derived update hook: _isActive
 * follows pause and resume, _isReleased follows the lending.
 */
#include "framework/vfx/vfx_component.h"
#include "framework/core/listener_helpers.h"
#include "framework/vfx/factory.h"
#include "platform/log/log.h"

namespace TolvarLib {

void VFXComponent::awake() {
    _initialPosition = transform().position();
    _initialLocalScale = transform().localScale();
    onAwake();
}

void VFXComponent::onEnable() {
    addListener(*this, PARENT_RELEASED_EVENT, EventHandler<rt::GameObject*>(this, &VFXComponent::onParentObjectWillBeReleased));
    addListener(*this, PAUSE_EVENT, EventHandler<rt::Component*>(this, &VFXComponent::onPauseGame));
    addListener(*this, RESUME_EVENT, EventHandler<rt::Component*>(this, &VFXComponent::onResumeGame));
    onEnableEffect();
}

void VFXComponent::onDisable() {
    // Removal names the same object and methods as onEnable, so the two lists must stay in step.
    removeListener(*this, PARENT_RELEASED_EVENT, EventHandler<rt::GameObject*>(this, &VFXComponent::onParentObjectWillBeReleased));
    removeListener(*this, PAUSE_EVENT, EventHandler<rt::Component*>(this, &VFXComponent::onPauseGame));
    removeListener(*this, RESUME_EVENT, EventHandler<rt::Component*>(this, &VFXComponent::onResumeGame));
    onDisableEffect();
}

void VFXComponent::start() {
    onInitialize();
    // The flag begins as true, so until this point updates are skipped and a release only logs.
    _isReleased = false;
}

void VFXComponent::onInitialize() { _VFXFactory = FactoryProducer::factory(_factoryType); }

void VFXComponent::update() {
    if (_isActive && !_isReleased) onUpdate();
}

void VFXComponent::onParentObjectWillBeReleased(rt::Object*, const Event<rt::GameObject*>& e) {
    rt::Transform* parent = transform().parent();
    // Only the direct parent is compared; detaching keeps the effect from going away with it.
    if (parent && &parent->gameObject() == e.data()) transform().setParent(nullptr);
}

void VFXComponent::onPauseGame(rt::Object*, const Event<rt::Component*>&) {
    _isActive = false;
    onSuspend();
}

void VFXComponent::onResumeGame(rt::Object*, const Event<rt::Component*>&) {
    _isActive = true;
    onResume();
}

void VFXComponent::setActiveEffect(bool state) {
    _isActive = state;
    state ? onResume() : onSuspend();
}

void VFXComponent::setSuspend() {
    _isActive = false;
    onSuspend();
}

// The factor applies to the current scale, so two calls with 2 give four times the size until
// reuse restores the initial one.
void VFXComponent::setScale(float scaleFactor) { transform().setLocalScale(transform().localScale() * scaleFactor); }

void VFXComponent::release() {
    if (_isReleased) {
        rt::Log::info("[VFXComponent::release] GameObject(" + gameObject().name() + ") already released!");
        return;
    }
    // Listeners are told before the factory takes the object back, while isReleased still answers
    // false.
    dispatchEvent(*this, Event<rt::GameObject*>(RELEASED_EVENT, &gameObject()), false);
    // prepareForReuse can open the effect before start has looked up the factory.
    if (!_VFXFactory) _VFXFactory = FactoryProducer::factory(_factoryType);
    _VFXFactory->releaseEntity(&gameObject());
    _isReleased = true;
}

void VFXComponent::prepareForReuse() {
    onPrepareForReuse();
    _isReleased = false;
}

void VFXComponent::onPrepareForReuse() {
    transform().setPosition(_initialPosition);
    transform().setLocalScale(_initialLocalScale);
}

} // namespace TolvarLib
