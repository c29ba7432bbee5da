/*
 * Supplies the base class's throwing placeholders and the default opacity fade. Both directions of
 * DefaultTransition go through fade(), which either sets the alpha and calls back at once or hands
 * the change to a tween that calls back at its end.
 */
#include "framework/scenes/scene_transition.h"
#include "platform/tween/tween.h"
#include "platform/ui/graphic.h"
#include <stdexcept>

namespace TolvarLib {

void SceneTransition::onTransitionIn(rt::Image*, Callback) {
    throw std::logic_error("[SceneTransition::onTransitionIn] This method must be overrided by the subclass.");
}

void SceneTransition::onTransitionOut(rt::Image*, Callback) {
    throw std::logic_error("[SceneTransition::onTransitionOut] This method must be overrided by the subclass.");
}

bool SceneTransition::showLoadingBar() const {
    throw std::logic_error("[SceneTransition::showLoadingBar] This method must be overrided by the subclass.");
}

void DefaultTransition::onTransitionIn(rt::Image* transitionImage, Callback onTransitionComplete) {
    fade(transitionImage, 1, transitionInDuration(), std::move(onTransitionComplete));
}

void DefaultTransition::onTransitionOut(rt::Image* transitionImage, Callback onTransitionComplete) {
    fade(transitionImage, 0, transitionOutDuration(), std::move(onTransitionComplete));
}

void DefaultTransition::fade(rt::Image* image, float to, float duration, Callback onComplete) {
    // Without an image there is nothing to fade, but the callback still runs, so the scene change
    // waiting on it goes on.
    if (duration <= 0 || !image) {
        if (image) {
            rt::Color c = image->color();
            c.a = to;
            image->setColor(c);
        }
        if (onComplete) onComplete();
        return;
    }
    // The tween outlives this call, so it holds a reference it can test: once the image is gone,
    // reads give 0 and writes do nothing.
    rt::Ref<rt::Image> target(image);
    rt::Tween::to<float>(
        *image, [target] { return target ? target->color().a : 0.0f; },
        [target](float a) {
            if (!target) return;
            // The colour is read again at each step and only its alpha replaced, so a tint set
            // during the fade survives.
            rt::Color c = target->color();
            c.a = a;
            target->setColor(c);
        },
        to, duration)
        .onComplete([onComplete = std::move(onComplete)] {
            if (onComplete) onComplete();
        });
}

} // namespace TolvarLib
