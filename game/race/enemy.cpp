/*
 * Plays a computer racer by changing its shape, either to fit the next gate or to miss it. Each
 * update() counts down a cooldown and updates the racer; when time is up, reactObstackle()
 * compares its distance with the player's and picks one of the two. Both advance the shape index
 * through step(), and a new random wait follows. init() supplies the level's shapes, so it comes
 * before the first decision.
 */
#include "game/race/enemy.h"

#include "framework/core/random_extensions.h"
#include "game/race/level_generator.h"
#include "game/race/level_manager.h"
#include "game/race/player.h"
#include "platform/assets/type_registry.h"
#include "platform/log/log.h"
#include "platform/runtime/shared_random.h"
#include "platform/math/float_text.h"
#include <stdexcept>

using namespace TolvarLib;

RT_REGISTER_COMPONENT(Enemy)

float Enemy::totalMoveDistance() const {
    JellyRacer* racer = _jellyRacer.get();
    return racer ? racer->totalMoveDistance() : 0.0f;
}

void Enemy::awake() { _reactObstackleCooldown = RandomExtensions::randomBetweenXY(_reactObstackleInterval); }

void Enemy::init(std::shared_ptr<LevelData> levelData, float startZ) {
    // Both checks come before the first change, so a throw leaves the enemy as it was. The
    // position is read before levelData is moved from, the states afterwards through the member.
    if (!levelData) throw std::invalid_argument("[Enemy::init] no level data");
    ElasticMesh* body = _elasticMesh.get();
    JellyRacer* racer = _jellyRacer.get();
    if (!body || !racer) throw std::invalid_argument("[Enemy::init] '" + gameObject().name() + "' lacks its body or racer");
    transform().setPosition(rt::Vector3(levelData->enemyPosX(), 0, 0) + transform().forward() * startZ);
    _levelData = std::move(levelData);
    body->init(_levelData->jellyStates());
    racer->init();
    racer->setCurrentStateIndex(0, _levelData->jellyStates());
}

void Enemy::update() {
    LevelManager* manager = LevelManager::instance();
    // During STARTING the cooldown stands still too; with no manager the enemy runs on.
    if (manager && manager->levelState() == LevelState::STARTING) return;
    JellyRacer* racer = _jellyRacer.get();
    if (!racer) return;
    _reactObstackleCooldown -= rt::Time::deltaTime();
    racer->updateRacer();
    if (_reactObstackleCooldown < 0) reactObstackle(racer->nextObstacle());
}

void Enemy::reactObstackle(Obstacle*) {
    if (_goingToFinish) {
        passNextObstackle();
        _reactObstackleCooldown = RandomExtensions::randomBetweenXY(_reactObstackleInterval);
        return;
    }
    LevelGenerator* generator = LevelGenerator::instance();
    Player* player = generator ? generator->player() : nullptr;
    float playerDistance = player ? player->totalMoveDistance() : 0.0f;
    float enemyDistance = totalMoveDistance();
    float roadLength = generator ? generator->roadLength() : 0.0f;
    // With the player at 50 of 100 the curve is read at 0.5; if it gives 0.4 and the factor is 10,
    // wanted is 4. An enemy at 55 is beyond 54 and plays bad, one at exactly 54 plays good.
    float wanted = _enemyWantedDistance.evaluate(playerDistance / roadLength) * _enemyWantedDistanceFactor;
    rt::Log::info("wantedDistance: " + rt::shortestFloatText(wanted));
    if (enemyDistance > playerDistance + wanted)
        playBad();
    else
        playGood();
    _reactObstackleCooldown = RandomExtensions::randomBetweenXY(_reactObstackleInterval);
}

void Enemy::playBad() {
    rt::Log::info("Play bad");
    hitNextObstackle();
}

void Enemy::playGood() {
    rt::Log::info("Play good");
    float draw = rt::Random::value();
    // At a ratio of 0.7, a draw of 0.4 passes and a draw of 0.7 hits, so playing good can still
    // miss a gate.
    if (_passObstackleRatio > draw)
        passNextObstackle();
    else
        hitNextObstackle();
}

void Enemy::step() {
    _currentStateIndex += 0.5f;
    if (JellyRacer* racer = _jellyRacer.get()) racer->setCurrentStateIndex(_currentStateIndex, states());
}

void Enemy::hitNextObstackle() {
    JellyRacer* racer = _jellyRacer.get();
    if (!racer) return;
    step();
    // The first step may land on a shape that fits, so a second one moves off it.
    if (racer->nextObstaclePassable()) step();
    racer->updateStateIndex();
}

void Enemy::passNextObstackle() {
    JellyRacer* racer = _jellyRacer.get();
    if (!racer) return;
    // Testing before stepping keeps a shape that already fits; the bound ends the search when none
    // does.
    for (int attempt = 0; attempt < kPassAttempts; ++attempt) {
        if (racer->nextObstaclePassable()) {
            racer->updateStateIndex();
            return;
        }
        step();
    }
}

const JellyRacer::States& Enemy::states() const {
    // Static, so the returned reference stays valid when there is no level data.
    static const JellyRacer::States none;
    return _levelData ? _levelData->jellyStates() : none;
}

void Enemy::setup(ElasticMesh* body, JellyRacer* racer) {
    _elasticMesh = body;
    _jellyRacer = racer;
}

void Enemy::setSkill(rt::AnimationCurve wantedDistance, float wantedDistanceFactor, float passObstackleRatio,
                     rt::Vector2 reactObstackleInterval) {
    _enemyWantedDistance = std::move(wantedDistance);
    _enemyWantedDistanceFactor = wantedDistanceFactor;
    _passObstackleRatio = passObstackleRatio;
    _reactObstackleInterval = reactObstackleInterval;
    // Set up in code after creation: the first decision waits one interval of these.
    _reactObstackleCooldown = RandomExtensions::randomBetweenXY(_reactObstackleInterval);
}
