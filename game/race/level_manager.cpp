/*
 * Runs the race as a small state machine fed by events. Loading a level clears the run, the start
 * press sets the clock going, and racer arrivals decide the result. The list of arrivals is the
 * key state: if it is still empty when the player arrives, the player wins, otherwise the player
 * loses. With a time limit set, update() sends the rival off, and its arrival can then end the
 * race too.
 */
#include "game/race/level_manager.h"

#include "framework/core/listener_helpers.h"
#include "game/race/game_data.h"
#include "game/race/jelly_racer.h"
#include "game/race/level_generator.h"
#include "platform/log/log.h"
#include "platform/runtime/runtime.h"
#include "game/shared/events.h"
#include "platform/assets/type_registry.h"
#include <stdexcept>

using namespace TolvarLib;

RT_REGISTER_COMPONENT(LevelManager)

namespace {
GameDataManager& gameData() {
    GameDataManager* data = GameDataManager::instance();
    if (!data) throw std::runtime_error("[LevelManager] no GameDataManager in the scene");
    return *data;
}
} // namespace

void LevelManager::onEnable() {
    addListener(*this, Events::RACER_REACHED_COMPLETE, EventHandler<JellyRacer*>(this, &LevelManager::onRacerComplete));
    addListener(*this, Events::LEVEL_LOADED, EventHandler<int>(this, &LevelManager::onLevelLoaded));
    addListener(*this, Events::UI_START_PRESSED, EventHandler<rt::Object*>(this, &LevelManager::onStartPressed));
}

// Each removal names the same event, object and method as its partner in onEnable(), so the two
// lists must be changed together.
void LevelManager::onDisable() {
    removeListener(*this, Events::RACER_REACHED_COMPLETE, EventHandler<JellyRacer*>(this, &LevelManager::onRacerComplete));
    removeListener(*this, Events::LEVEL_LOADED, EventHandler<int>(this, &LevelManager::onLevelLoaded));
    removeListener(*this, Events::UI_START_PRESSED, EventHandler<rt::Object*>(this, &LevelManager::onStartPressed));
}

void LevelManager::onLevelLoaded(rt::Object*, const Event<int>&) {
    _completedRacers = {};
    _raceSeconds = 0;
    _rivalLead = 0;
    _levelState = LevelState::STARTING;
}

void LevelManager::onStartPressed(rt::Object*, const Event<rt::Object*>&) {
    _levelState = LevelState::PLAYING;
    sendLevelIndex(Events::LEVEL_STARTED);
}

void LevelManager::update() {
    if (_levelState != LevelState::PLAYING) return;
    _raceSeconds += rt::Time::deltaTime();
    // A limit of 0 or less turns the rule off. The goingToFinish() test below keeps a rival
    // already on its way from being sent again.
    if (_rivalFinishesAfter <= 0 || _raceSeconds < _rivalFinishesAfter) return;
    LevelGenerator* generator = rt::findObjectOfType<LevelGenerator>();
    Enemy* enemy = generator ? generator->enemy() : nullptr;
    if (enemy && !enemy->goingToFinish()) {
        rt::Log::info("[LevelManager::update] Race time is up: the rival goes to the finish.");
        enemy->goToFinish();
    }
}

void LevelManager::onRacerComplete(rt::Object*, const Event<JellyRacer*>& eventData) {
    // The first result stands: a rival arriving after the player is neither announced nor
    // recorded.
    if (_levelState == LevelState::COMPLETE) return;
    JellyRacer* racer = eventData.data();
    if (!racer) throw std::invalid_argument("[LevelManager::onRacerComplete] the event carries no racer");
    if (racer->racerType() == RacerType::ENEMY) {
        LevelGenerator* generator = rt::findObjectOfType<LevelGenerator>();
        Player* player = generator ? generator->player() : nullptr;
        // Taken before the rival is recorded, so an empty list means nobody arrived earlier.
        // Distances of 120 for the rival and 95 for the player give a lead of 25.
        if (player && _completedRacers.empty()) _rivalLead = racer->totalMoveDistance() - player->totalMoveDistance();
        send(Events::ENEMY_REACHED_COMPLETE);
        // Past the time limit the rival's arrival ends a race the player is not finishing.
        if (_rivalFinishesAfter > 0 && _raceSeconds >= _rivalFinishesAfter) {
            // With a limit of 60, an arrival at 63 seconds ends the race here. One at 50 is only
            // recorded further down, and makes the player's later arrival a loss.
            _completedRacers.push_back(racer);
            _levelState = LevelState::COMPLETE;
            sendLevelIndex(Events::PLAYER_LOSE);
            sendLevelIndex(Events::LEVEL_FAILED);
            return;
        }
    }
    if (racer->racerType() == RacerType::PLAYER) {
        send(Events::PLAYER_REACHED_COMPLETE);
        // Set before the result goes out, so an arrival reported while its listeners run is
        // ignored.
        _levelState = LevelState::COMPLETE;
        // Each event reads the index afresh; the game data advances the saved level
        // only while LEVEL_COMPLETED is handled, so both carry the level just played.
        if (_completedRacers.empty()) {
            sendLevelIndex(Events::PLAYER_WIN);
            sendLevelIndex(Events::LEVEL_COMPLETED);
        } else {
            sendLevelIndex(Events::PLAYER_LOSE);
            sendLevelIndex(Events::LEVEL_FAILED);
        }
    }
    // Recorded last, so that a racer does not count itself as an earlier arrival.
    _completedRacers.push_back(racer);
}

void LevelManager::send(const char* eventName) { dispatchEvent(*this, Event<rt::Object*>(eventName, nullptr)); }

void LevelManager::sendLevelIndex(const char* eventName) {
    dispatchEvent(*this, Event<int>(eventName, gameData().currentLevelIndex()));
}
