/*
 * Moves the jelly to its start, then turns finger input into one clamped shape index and passes
 * half of it to the racer. init has to run first: it stores the level data, and setState feeds the
 * racer only once that is there. Drags, shape-button events and the snap after a release all
 * change the index through setState, so the racer and the UI event stay in step. A snap is in
 * progress while _snapTime is zero or more; -1 means none.
 */
#include "game/race/player.h"

#include "framework/core/listener_helpers.h"
#include "game/race/level_manager.h"
#include "game/shared/events.h"
#include "platform/assets/type_registry.h"
#include "platform/input/input.h"
#include "platform/runtime/runtime.h"
#include "platform/tween/tween.h"
#include <algorithm>
#include <cmath>
#include <stdexcept>

using namespace TolvarLib;

RT_REGISTER_COMPONENT(Player)

namespace {
// Without a LevelManager this is false, so a player in a scene without one is driven from the
// first frame.
bool levelStarting() {
    LevelManager* manager = LevelManager::instance();
    return manager && manager->levelState() == LevelState::STARTING;
}
} // namespace

float Player::totalMoveDistance() const {
    JellyRacer* racer = _jellyRacer.get();
    return racer ? racer->totalMoveDistance() : 0.0f;
}

// All checks come before the first change, so a throw leaves the player where it was.
void Player::init(std::shared_ptr<LevelData> levelData, float startZ) {
    if (!levelData) throw std::invalid_argument("[Player::init] no level data");
    ElasticMesh* body = _elasticMesh.get();
    JellyRacer* racer = _jellyRacer.get();
    if (!body || !racer) throw std::invalid_argument("[Player::init] '" + gameObject().name() + "' lacks its body or racer");
    transform().setPosition(rt::Vector3(levelData->playerPosX(), 0, 0) + transform().forward() * startZ);
    body->init(levelData->jellyStates());
    racer->init();
    // Stored before setState below, which skips the racer while _levelData is null.
    _levelData = std::move(levelData);
    int count = static_cast<int>(_levelData->jellyStates().size());
    // The player index is twice the racer's: with 3 shapes, (3 + 1) / 2 gives 2, the racer gets
    // 1.0, and that is the middle shape.
    setState(static_cast<float>((count + 1) / 2));
    body->finalizeAnimation();
}

void Player::setState(float newState) {
    _currentStateIndex = std::clamp(newState, 0.0f, kMaxStateIndex);
    if (JellyRacer* racer = _jellyRacer.get(); racer && _levelData) {
        racer->setCurrentStateIndex(_currentStateIndex * 0.5f, _levelData->jellyStates());
        racer->updateStateIndex();
    }
    dispatchEvent(*this, Event<float>(Events::UI_JELLY_STATE_CHANGED, _currentStateIndex));
}

// Reads _levelData unchecked, so call it only after init. With 3 shapes, index 3 gives r = 1.5 and
// the pair of shapes 1 and 2, while index 2.5 gives r = 1.25 and shape 1 twice.
std::pair<JellyState, JellyState> Player::shapesAt(float index) const {
    const auto& states = _levelData->jellyStates();
    const float n = static_cast<float>(states.size());
    // The racer's wrap of half the player's index (see JellyRacer::setCurrentStateIndex).
    const float r = std::fmod(index * 0.5f, n - 0.5f);
    const size_t last = states.size() - 1;
    return {states[std::min(static_cast<size_t>(r), last)]->jellyState(),
            states[std::min(static_cast<size_t>(r + 0.5f), last)]->jellyState()};
}

float Player::nearestSnapIndex(float index) const {
    float best = index, bestDistance = 1e9f;
    for (float s : _snapIndices)
        if (float d = std::fabs(s - index); d < bestDistance) best = s, bestDistance = d;
    return best;
}

void Player::startSnap() {
    _snapTime = -1;
    if (!_releaseSnap || _snapIndices.empty()) return;
    _snapFrom = _currentStateIndex;
    _snapTo = std::clamp(nearestSnapIndex(_currentStateIndex), 0.0f, kMaxStateIndex);
    if (_snapTo == _snapFrom) return;
    // A zero duration jumps at once and never reaches stepSnap, which divides by it.
    if (_releaseSnapDuration <= 0) return setState(_snapTo);
    _snapTime = 0;
}

void Player::stepSnap() {
    if (_snapTime < 0) return;
    _snapTime += rt::Time::deltaTime();
    const float t = std::clamp(_snapTime / _releaseSnapDuration, 0.0f, 1.0f);
    // Halfway through, t = 0.5 gives 0.75, so a snap from 2.0 to 2.5 already stands at 2.375.
    const float eased = 1 - (1 - t) * (1 - t);  // ease-out: quick to leave, gentle to land
    setState(_snapFrom + (_snapTo - _snapFrom) * eased);
    if (t >= 1) _snapTime = -1;
}

void Player::onPlayerWin(rt::Object*, const Event<int>&) {
    // The callback holds its own copy of the reference instead of this, so it does not need the
    // player when the delay ends.
    rt::Ref<rt::ParticleSystem> particles = _winParticles;
    // Real time: the celebration is not slowed by the game's time scale.
    rt::Tween::delayedCall(
        _winParticleDelay,
        [particles] {
            if (particles) particles->play();
        },
        true);
}

void Player::onStatePressed(rt::Object*, const Event<int>& eventData) { setState(static_cast<float>(eventData.data())); }

void Player::onEnable() {
    addListener(*this, Events::PLAYER_WIN, EventHandler<int>(this, &Player::onPlayerWin));
    addListener(*this, Events::UI_JELLY_STATE_PRESSED, EventHandler<int>(this, &Player::onStatePressed));
}

void Player::onDisable() {
    removeListener(*this, Events::PLAYER_WIN, EventHandler<int>(this, &Player::onPlayerWin));
    removeListener(*this, Events::UI_JELLY_STATE_PRESSED, EventHandler<int>(this, &Player::onStatePressed));
}

void Player::update() {
    if (levelStarting()) return;
    JellyRacer* racer = _jellyRacer.get();
    if (!racer) return;
    // Every press steers, a press on a shape button too: a drag that starts on
    // a button morphs the jelly, and any finger down ends the not-changing bonus.
    if (rt::Input::getMouseButtonDown(0)) {
        // Resetting the last position makes the first frame's drag zero; otherwise the shape would
        // jump by the distance from the previous touch.
        _lastMousePosition = rt::Input::mousePosition();
        racer->setChangingState(true);
        _snapTime = -1;  // the finger takes over from an unfinished snap
    } else if (rt::Input::getMouseButtonUp(0)) {
        racer->setChangingState(false);
        startSnap();
    } else {
        stepSnap();
    }
    if (rt::Input::getMouseButton(0)) {
        rt::Vector3 position = rt::Input::mousePosition();
        float width = static_cast<float>(rt::Input::screenWidth());
        // Dividing by the screen width makes a drag count the same at every resolution: with a
        // factor of 4, a quarter of the width moves the index by 1.
        setState(_currentStateIndex + (position.x - _lastMousePosition.x) * _changeStateMouseMoveFactor / width);
        _lastMousePosition = position;
    }
    // Runs last, so the racer moves with the index set in this frame.
    racer->updateRacer();
}

void Player::setup(ElasticMesh* body, JellyRacer* racer, float changeStateMouseMoveFactor) {
    _elasticMesh = body;
    _jellyRacer = racer;
    _changeStateMouseMoveFactor = changeStateMouseMoveFactor;
}

void Player::setReleaseSnap(bool on, float seconds, std::vector<float> indices) {
    _releaseSnap = on;
    _releaseSnapDuration = seconds;
    _snapIndices = std::move(indices);
}

void Player::setWinParticles(rt::ParticleSystem* particles, float delay) {
    _winParticles = particles;
    _winParticleDelay = delay;
}
