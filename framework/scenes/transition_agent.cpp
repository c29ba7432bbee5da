/*
 * Drives the cover image and loading bar for the scene manager. transitionIn() raises the cover,
 * sets up the bar and reports back; transitionOut() hides the bar, then lowers the cover. In
 * between, the bar is fed from two sides: update() adds made-up steps and onSceneLoadingProgress()
 * lifts it to the real value when that is ahead. _showLoadingBar gates both, so neither touches
 * the bar while it is hidden.
 */
#include "framework/scenes/transition_agent.h"
#include "framework/core/tolvar_extensions.h"
#include "framework/scenes/decimal_text.h"
#include "framework/scenes/scene_manager.h"
#include "platform/assets/type_registry.h"
#include "platform/log/log.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include <algorithm>

RT_REGISTER_COMPONENT_AS(TolvarLib::TransitionAgent, "TransitionAgent")

namespace TolvarLib {

namespace {
// Lets every widget be optional: an empty reference is skipped.
template <class W>
void setWidgetEnabled(const rt::Ref<W>& widget, bool on) {
    if (widget) widget->setEnabled(on);
}
} // namespace

void TransitionAgent::setWidgets(rt::Image* transitionImage, rt::Image* loadingBar, rt::Image* loadingBarBG,
                                 rt::Text* progressText) {
    _transitionImage = transitionImage;
    _loadingBar = loadingBar;
    _loadingBarBG = loadingBarBG;
    _progressText = progressText;
}

void TransitionAgent::awake() {
    setWidgetEnabled(_transitionImage, false);
    setWidgetEnabled(_loadingBar, false);
    setWidgetEnabled(_loadingBarBG, false);
}

void TransitionAgent::onEnable() {
    addListener(*this, SceneManager::SCENE_LOADING_PROGRESS,
                EventHandler<float>(this, &TransitionAgent::onSceneLoadingProgress));
    listening_ = true;
}

void TransitionAgent::onApplicationQuit() { removeProgressListener(); }

// A destroyed agent must not stay on the bus, where every progress event would
// find a dead target.
void TransitionAgent::onDestroy() { removeProgressListener(); }

void TransitionAgent::removeProgressListener() {
    // Quit and destruction both come here, so the flag makes the second call do nothing.
    if (!listening_) return;
    listening_ = false;
    removeListener(*this, SceneManager::SCENE_LOADING_PROGRESS,
                   EventHandler<float>(this, &TransitionAgent::onSceneLoadingProgress));
}

void TransitionAgent::transitionIn(std::shared_ptr<ISceneTransition> transition, Callback onTransitionComplete) {
    _fakeLoading.setLastTime(0);
    _fakeLoading.setWaitForSec(0);
    setWidgetEnabled(_transitionImage, true);
    rt::Ref<TransitionAgent> self(this);
    ISceneTransition& t = *transition;
    // The callback's own copy of the transition keeps it alive through a fade that lasts several
    // frames. If the agent is gone by then, the caller's callback is dropped.
    t.onTransitionIn(_transitionImage.get(), [self, transition, onTransitionComplete = std::move(onTransitionComplete)] {
        if (!self) return;
        self->_showLoadingBar = transition->showLoadingBar();
        if (self->_showLoadingBar) self->showLoadingWidgets();
        else self->hideLoadingWidgets();
        float wait = transition->waitForSecAfterTransitionIn();
        if (wait > 0) rt::startRoutine(*self, self->waitThenCall(wait, onTransitionComplete));
        else if (onTransitionComplete) onTransitionComplete();
    });
}

void TransitionAgent::transitionOut(std::shared_ptr<ISceneTransition> transition, Callback onTransitionComplete) {
    // Also clears _showLoadingBar, so the bar takes no more steps while the cover goes down.
    hideLoadingWidgets();
    rt::Ref<TransitionAgent> self(this);
    ISceneTransition& t = *transition;
    t.onTransitionOut(_transitionImage.get(), [self, transition, onTransitionComplete = std::move(onTransitionComplete)] {
        // Unlike in transitionIn(), the callback runs even if the agent is gone: the scene manager
        // clears its operation there and would otherwise refuse later loads.
        if (self) setWidgetEnabled(self->_transitionImage, false);
        if (onTransitionComplete) onTransitionComplete();
    });
}

rt::Routine TransitionAgent::waitThenCall(float seconds, Callback callback) {
    co_await rt::waitSeconds(seconds);
    if (callback) callback();
}

void TransitionAgent::showLoadingWidgets() {
    if (_loadingBar) _loadingBar->setFillAmount(0);
    setWidgetEnabled(_loadingBar, true);
    setWidgetEnabled(_loadingBarBG, true);
    setWidgetEnabled(_progressText, true);
    // A fresh object starts at the emptied bar's ratio with no wait pending, so the first update()
    // can step at once.
    _fakeLoading = FakeLoading(_loadingBar ? _loadingBar->fillAmount() : 0.0f);
}

void TransitionAgent::hideLoadingWidgets() {
    setWidgetEnabled(_loadingBar, false);
    setWidgetEnabled(_loadingBarBG, false);
    setWidgetEnabled(_progressText, false);
    _showLoadingBar = false;
}

void TransitionAgent::update() {
    // The order matters: isReady() starts the next wait when it returns true, so it is asked only
    // while the bar shows.
    if (!_showLoadingBar || !_fakeLoading.isReady()) return;
    float fake = _fakeLoading.getFakePercentage();
    // Never moves the bar back, and caps it because the made-up ratio can pass 1: a fill of 0.99
    // and a ratio of 1.01 give 1.
    if (_loadingBar) _loadingBar->setFillAmount(std::min(1.0f, std::max(fake, _loadingBar->fillAmount())));
}

void TransitionAgent::onSceneLoadingProgress(rt::Object*, const Event<float>& e) {
    if (!_showLoadingBar) return;
    rt::Log::info("[TransitionAgent::onSceneLoadingProgress] e.data: " + decimalText(e.data()));
    // Listeners served after the agent see the rounded-up value: the event
    // record itself changes (senders dispatch a record of their own, never a constant).
    auto& record = const_cast<Event<float>&>(e);
    // Progress of 0.8 or more counts as complete, so 0.85 fills the bar.
    if (record.data() >= 0.8f) record.setData(1);
    // Real progress only pulls the bar forward: 0.5 against a made-up 0.6 is ignored, while 0.7
    // moves both the bar and the ratio, from which the next made-up step goes on.
    if (_fakeLoading.currentRatio() < record.data()) {
        if (_loadingBar) _loadingBar->setFillAmount(record.data());
        _fakeLoading.updateCurrentRatio(record.data());
    }
}

} // namespace TolvarLib
