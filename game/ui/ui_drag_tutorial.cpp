/*
 * Decides when the drag hint is visible and moves its hand. While enabled it listens for gate
 * crashes and passes, counting the player's crashes at one gate, and update either hides the hint
 * on a press or sweeps the hand along the slider. Each change of visibility goes through show,
 * which also rewinds the clock so that a sweep begins at the first point.
 */
#include "game/ui/ui_drag_tutorial.h"

#include "framework/core/listener_helpers.h"
#include "game/race/game_data.h"
#include "game/race/jelly_racer.h"
#include "game/race/obstacle.h"
#include "game/shared/events.h"
#include "game/ui/ui_slider.h"
#include "platform/assets/type_registry.h"
#include "platform/input/input.h"
#include "platform/runtime/runtime.h"
#include <cmath>

using namespace TolvarLib;

RT_REGISTER_COMPONENT(UIDragTutorial)

void UIDragTutorial::setup(rt::GameObject* content, rt::Image* hand, UISlider* slider, int crashesToShow,
                           float sweepSeconds) {
    _content = content;
    _hand = hand;
    _slider = slider;
    _crashesToShow = crashesToShow;
    _sweepSeconds = sweepSeconds;
}

bool UIDragTutorial::isPlayer(const JellyRacer* racer) { return racer && racer->racerType() == RacerType::PLAYER; }

void UIDragTutorial::show(bool on) {
    _showing = on;
    _clock = 0;
    if (rt::GameObject* content = _content.get(); content && content->activeSelf() != on) content->setActive(on);
}

void UIDragTutorial::onEnable() {
    addListener(*this, Events::RACER_CRASHED_GATE, EventHandler<JellyRacer*>(this, &UIDragTutorial::onRacerCrashed));
    addListener(*this, Events::RACER_PASSED_GATE, EventHandler<JellyRacer*>(this, &UIDragTutorial::onRacerPassed));
    // Only the first enable looks at the level; later ones reapply the last state, so a dismissed
    // lesson stays hidden.
    if (!_firstLevelChecked) {
        // The screen wakes when the race starts: the first level opens with the lesson.
        _firstLevelChecked = true;
        GameDataManager* data = rt::findObjectOfType<GameDataManager>();
        show(data && data->saveData() && data->currentLevelNumber() == 1);
    } else {
        show(_showing);
    }
}

void UIDragTutorial::onDisable() {
    removeListener(*this, Events::RACER_CRASHED_GATE, EventHandler<JellyRacer*>(this, &UIDragTutorial::onRacerCrashed));
    removeListener(*this, Events::RACER_PASSED_GATE, EventHandler<JellyRacer*>(this, &UIDragTutorial::onRacerPassed));
}

void UIDragTutorial::onRacerCrashed(rt::Object*, const Event<JellyRacer*>& eventData) {
    JellyRacer* racer = eventData.data();
    if (!isPlayer(racer)) return;
    // A crash leaves the gate ahead: the same one means another try at it.
    const uint64_t gate = racer->nextObstacle() ? racer->nextObstacle()->instanceId() : 0;
    // With a threshold of 3, crashes at gates A, A, B count 1, 2, 1 and show nothing; a third in a
    // row at A shows the hint.
    _crashesAtGate = gate == _gate ? _crashesAtGate + 1 : 1;
    _gate = gate;
    if (_crashesAtGate >= _crashesToShow && !_showing) show(true);
}

void UIDragTutorial::onRacerPassed(rt::Object*, const Event<JellyRacer*>& eventData) {
    if (!isPlayer(eventData.data())) return;
    _crashesAtGate = 0;
    _gate = 0;
    if (_showing) show(false);
}

void UIDragTutorial::update() {
    if (!_showing) return;
    // The crash count survives a press, so the next crash at the same gate brings the hint
    // straight back.
    if (rt::Input::getMouseButtonDown(0)) {
        show(false);
        return;
    }
    _clock += rt::Time::deltaTime();
    UISlider* slider = _slider.get();
    rt::Image* hand = _hand.get();
    // Guards the division below and the size() - 1, which would wrap round on an empty list.
    if (!slider || !hand || slider->sliderPoints().empty() || !(_sweepSeconds > 0)) return;
    // There and back with an ease at each end, like a finger that drags and turns.
    const float phase = std::fmod(_clock / _sweepSeconds, 2.0f);
    const float t = 0.5f - 0.5f * std::cos(3.14159265f * phase);
    const float last = static_cast<float>(slider->sliderPoints().size() - 1);
    hand->transform().setPosition(slider->positionAt(t * last));
}
