#include "game/race/player.h"

#include "framework/core/listener_helpers.h"
#include "game/race/level_manager.h"
#include "game/shared/events.h"
#include "platform/assets/type_registry.h"
#include "platform/input/input.h"
#include "platform/runtime/runtime.h"
#include "platform/tween/tween.h"
#include <algorithm>
#include <stdexcept>

using namespace TolvarLib;

RT_REGISTER_COMPONENT(Player)

namespace {
bool levelStarting() {
    LevelManager* manager = LevelManager::instance();
    return manager && manager->levelState() == LevelState::STARTING;
}
} // namespace

float Player::totalMoveDistance() const {
    JellyRacer* racer = _jellyRacer.get();
    return racer ? racer->totalMoveDistance() : 0.0f;
}

void Player::init(std::shared_ptr<LevelData> levelData, float startZ) {
    if (!levelData) throw std::invalid_argument("[Player::init] no level data");
    ElasticMesh* body = _elasticMesh.get();
    JellyRacer* racer = _jellyRacer.get();
    if (!body || !racer) throw std::invalid_argument("[Player::init] '" + gameObject().name() + "' lacks its body or racer");
    transform().setPosition(rt::Vector3(levelData->playerPosX(), 0, 0) + transform().forward() * startZ);
    body->init(levelData->jellyStates());
    racer->init();
    _levelData = std::move(levelData);
    int count = static_cast<int>(_levelData->jellyStates().size());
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

void Player::onPlayerWin(rt::Object*, const Event<int>&) {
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
        _lastMousePosition = rt::Input::mousePosition();
        racer->setChangingState(true);
    } else if (rt::Input::getMouseButtonUp(0)) {
        racer->setChangingState(false);
    }
    if (rt::Input::getMouseButton(0)) {
        rt::Vector3 position = rt::Input::mousePosition();
        float width = static_cast<float>(rt::Input::screenWidth());
        setState(_currentStateIndex + (position.x - _lastMousePosition.x) * _changeStateMouseMoveFactor / width);
        _lastMousePosition = position;
    }
    racer->updateRacer();
}

void Player::setup(ElasticMesh* body, JellyRacer* racer, float changeStateMouseMoveFactor) {
    _elasticMesh = body;
    _jellyRacer = racer;
    _changeStateMouseMoveFactor = changeStateMouseMoveFactor;
}

void Player::setWinParticles(rt::ParticleSystem* particles, float delay) {
    _winParticles = particles;
    _winParticleDelay = delay;
}
