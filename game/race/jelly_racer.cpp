/*
 * Moves a racer along the track and decides what happens at turns, gates and the finish. The state
 * chooses who moves it: updateRacer does so in FORWARD and COMPLETE, while in TURNING and CRASH
 * tweens do, handing back to FORWARD when they end. An update also drops the racer onto the
 * ground, and the level part found there supplies the next gate for its lane. That gate and the
 * current pair of shapes settle whether the racer could pass, which feeds both the speed bonus and
 * the projection.
 */
#include "game/race/jelly_racer.h"

#include "framework/core/listener_helpers.h"
#include "game/race/game_data.h"
#include "game/race/level_part.h"
#include "game/race/obstacle.h"
#include "game/race/turn_signal.h"
#include "game/shared/events.h"
#include "game/shared/layers.h"
#include "platform/assets/type_registry.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/game_object.h"
#include "platform/tween/tween.h"
#include <cmath>
#include <stdexcept>

using namespace TolvarLib;

RT_REGISTER_COMPONENT(JellyRacer)

namespace {
GameDataManager& gameData() {
    GameDataManager* data = GameDataManager::instance();
    if (!data) throw std::runtime_error("[JellyRacer] no GameDataManager in the scene");
    return *data;
}
// Not mathf's 180/pi, which is one bit smaller: the turns were tuned on this value.
constexpr float kRad2Deg = 57.29578f;
} // namespace

void JellyRacer::init() {
    _state = JellyRacerState::FORWARD;
    _lastCrashTimePassed = 0;
    _canPassNextObstackleTimer = 0;
    // An index of 0 differs from -1, so the first setCurrentStateIndex counts as a change even
    // with 0 and picks the shapes.
    _currentStateIndex = -1;
    // Out of sight until its first update.
    if (JellyProjection* projection = _projection.get()) projection->transform().setPosition({0, 1000, 0});
}

void JellyRacer::updateRacer() {
    // Space plays the wobble alone: no crash is counted and the state stays.
    if (rt::Input::getKeyDown(rt::KeyCode::Space)) hitEffect();
    // Runs before the speed is worked out, since the bonus depends on the timer that this advances
    // or clears.
    updateNextObstacklePassable();
    float dt = rt::Time::deltaTime();
    _lastCrashTimePassed += dt;
    ElasticMesh* body = _elasticMesh.get();
    if (_state == JellyRacerState::COMPLETE) {
        // reachedComplete tweens _currentSpeed down to 0, so the racer coasts to a stop here; this
        // stretch is not added to _totalMoveDistance.
        transform().setPosition(transform().position() + transform().forward() * (_currentSpeed * dt));
        if (body) body->speedEffect(0);
    } else if (_state == JellyRacerState::FORWARD) {
        GameDataManager& data = gameData();
        float bonus = data.calculateMoveSpeedBonus(_lastCrashTimePassed, _canPassNextObstackleTimer, _changingState);
        // The bonus comes on top of the minimum speed: 5 plus a bonus of 2 gives 7, a step of 0.14
        // in a 0.02 second frame.
        _currentSpeed = bonus + data.minSpeed();
        float step = _currentSpeed * dt;
        _totalMoveDistance += step;
        transform().setPosition(transform().position() + transform().forward() * step);
        if (body) body->speedEffect(_currentSpeed);
    }
    // TURNING and CRASH: the tweens move the racer.
    raycastGround();
    // Last, because raycastGround may have moved the racer and changed the next gate.
    updateProjection();
}

void JellyRacer::updateNextObstacklePassable() {
    JellyProjection* projection = _projection.get();
    if (Obstacle* next = _nextObstacle.get()) {
        _nextObstaclePassable = next->isPassable(_currentJellyState1, _currentJellyState2);
        if (!_nextObstaclePassable) {
            _canPassNextObstackleTimer = 0;
            if (projection) projection->setCanPass(false);
            return;
        }
    } else {
        _nextObstaclePassable = true;
    }
    // Reached when the next gate is passable or there is none; a gate that does not fit has
    // cleared the timer and returned above.
    _canPassNextObstackleTimer += rt::Time::deltaTime();
    if (projection) projection->setCanPass(true);
}

void JellyRacer::raycastGround() {
    rt::Ray ray(transform().position() + rt::Vector3::up() * 10.0f, rt::Vector3::down());
    rt::RaycastHit hit;
    if (!rt::Physics::raycast(ray, 1000.0f, rt::LayerMask::getMask(Layers::GROUND), hit)) {
        rt::Log::error("No ground?");
        return;
    }
    transform().setPosition(hit.point);
    LevelPart* part = nullptr;
    // The parent search is repeated just when the collider or the hierarchy revision has changed
    // or the cached part is gone; otherwise the last part is reused.
    const uint64_t hierarchy = rt::Transform::hierarchyRevision();
    if (!hit.collider || hit.collider != _groundCollider.get() || hierarchy != _groundHierarchy ||
        !(part = _groundPart.get())) {
        part = hit.collider ? hit.collider->getComponentInParent<LevelPart>() : nullptr;
        _groundCollider = hit.collider;
        _groundPart = part;
        _groundHierarchy = hierarchy;
    }
    updateLevelPart(part);
}

void JellyRacer::updateLevelPart(LevelPart* levelPart) {
    // Going on with an unchanged part would set _nextObstacle back to laneObstacle's gate, undoing
    // the step to the following one in passObstackle.
    if (levelPart == _currentLevelPart.get()) return;
    _currentLevelPart = levelPart;
    _nextObstacle = levelPart ? laneObstacle(*levelPart) : nullptr;
}

void JellyRacer::updateProjection() {
    JellyProjection* projection = _projection.get();
    ElasticMesh* body = _elasticMesh.get();
    if (!projection || !body) return;
    projection->updateMesh(body->currentMesh(), _nextObstacle.get(), &transform());
}

void JellyRacer::setCurrentStateIndex(float currentStateIndex, const States& states) {
    if (_state == JellyRacerState::COMPLETE || currentStateIndex == _currentStateIndex) return;
    if (states.empty()) throw std::invalid_argument("[JellyRacer::setCurrentStateIndex] the level has no jelly shapes");
    float count = static_cast<float>(states.size());
    // Wraps half a shape past the last whole index: with 4 shapes the modulus is 3.5, so 3.2 stays
    // and 3.6 becomes about 0.1.
    _currentStateIndex = std::fmod(currentStateIndex, count - 0.5f);
    // Indices below zero have no shape; clamping keeps them on the first.
    auto pick = [&](float index) {
        // The cast drops the fraction, and the upper clamp below covers a rounded sum that reaches
        // the list's size.
        long i = std::max(0L, static_cast<long>(index));
        const auto& state = states[static_cast<size_t>(std::min<long>(i, static_cast<long>(states.size()) - 1))];
        if (!state) throw std::invalid_argument("[JellyRacer::setCurrentStateIndex] a jelly shape of the level is missing");
        return state->jellyState();
    };
    // Taken half a step apart, the pair is one shape twice or two neighbours: 1.2 gives shapes 1
    // and 1, while 1.6 gives 1 and 2.
    _currentJellyState1 = pick(_currentStateIndex);
    _currentJellyState2 = pick(_currentStateIndex + 0.5f);
    updateNextObstacklePassable();
}

void JellyRacer::updateStateIndex() {
    if (_state == JellyRacerState::COMPLETE) return;
    if (ElasticMesh* body = _elasticMesh.get()) body->setStateIndex(_currentStateIndex);
}

void JellyRacer::hitEffect() {
    ElasticMesh* body = _elasticMesh.get();
    if (!body) return;
    body->wallHitEffectX(_wallHitCurve, _wallHitXFactor, _wallHitXStrengthFactor);
    body->wallHitEffectY(_wallHitCurve, _wallHitYFactor, _wallHitYStrengthFactor);
    body->explodeEffect(_wallHitExplosion);
}

void JellyRacer::onTriggerEnter(rt::Collider& other) {
    switch (other.gameObject().layer()) {
    case Layers::TURN_TRIGGER: {
        TurnSignal* signal = other.getComponent<TurnSignal>();
        // A signal meant for the other racer type is ignored and not marked as used.
        if (!signal || signal->target() != _racerType) return;
        signal->used();
        rt::Transform* center = signal->turnCenter();
        rt::Transform* out = signal->outTransform();
        if (!center || !out) throw std::invalid_argument("[JellyRacer] turn trigger '" + signal->gameObject().name() +
                                                         "' lacks its turn centre or end point");
        startTurning(center->position(), signal->transform(), *out, signal->turnPerimeter, signal->turnRadius);
        break;
    }
    case Layers::OBSTACKLE:
        if (Obstacle* obstacle = other.getComponentInParent<Obstacle>()) moveThroughObstackle(*obstacle);
        break;
    case Layers::FINISH_TRIGGER:
        reachedComplete();
        break;
    default:
        break;
    }
}

void JellyRacer::moveThroughObstackle(Obstacle& obstacle) {
    // Judged afresh from the shapes at contact rather than from _nextObstaclePassable, which
    // speaks of _nextObstacle and not necessarily of the gate touched.
    if (obstacle.isPassable(_currentJellyState1, _currentJellyState2))
        passObstackle();
    else
        crashObstackle();
}

void JellyRacer::passObstackle() {
    LevelPart* part = _currentLevelPart.get();
    // With no current part this is null, which updateNextObstacklePassable treats as passable.
    _nextObstacle = part ? laneNextObstacle(*part) : nullptr;
    ++_passCount;
    playPassParticle();
    dispatchEvent(*this, Event<JellyRacer*>(Events::RACER_PASSED_GATE, this));
}

void JellyRacer::playPassParticle() {
    rt::ParticleSystem* particles = _passParticles.get();
    if (!particles) return;
    ElasticMesh* body = _elasticMesh.get();
    for (auto& ref : _passParticlesSetMesh) {
        rt::ParticleSystem* effect = ref.get();
        if (!effect) continue;
        if (body) effect->setShapeMesh(body->currentMesh());
        effect->velocityOverLifetime = transform().forward() * _currentSpeed;
    }
    particles->play();
}

void JellyRacer::shapeEffect(rt::GameObject& effect) const {
    ElasticMesh* body = _elasticMesh.get();
    for (rt::ParticleSystem* p : effect.getComponentsInChildren<rt::ParticleSystem>(true)) {
        // Just the systems already shaped by a mesh take the body's; the others keep their shape
        // and get the velocity alone.
        if (p->shape == rt::ParticleShape::Mesh && body) p->setShapeMesh(body->currentMesh());
        p->velocityOverLifetime = transform().forward() * _currentSpeed;
    }
}

void JellyRacer::crashObstackle() {
    // While the racer is being thrown back, touching a gate again counts no second crash.
    if (_state == JellyRacerState::CRASH) return;
    _state = JellyRacerState::CRASH;
    _lastCrashTimePassed = 0;
    ++_crashCount;
    float minSpeed = gameData().minSpeed();
    // The bounce runs at the minimum speed. The distance is applied along forward, so a negative
    // one throws the racer back, and fabs keeps the time positive: -3 at speed 6 takes 0.5
    // seconds.
    float duration = minSpeed != 0 ? std::fabs(_wallHitBounceBackDistance / minSpeed) : 0.0f;
    rt::Vector3 goal = transform().position() + transform().forward() * _wallHitBounceBackDistance;
    rt::Ref<JellyRacer> self(this);
    rt::Tween::move(transform(), goal, duration).onComplete([self] {
        if (self) self->_state = JellyRacerState::FORWARD;
    });
    // Booked in full at once, though the tween spreads the move over time; a negative distance
    // lowers the total.
    _totalMoveDistance += _wallHitBounceBackDistance;
    hitEffect();
    dispatchEvent(*this, Event<JellyRacer*>(Events::RACER_CRASHED_GATE, this));
}

void JellyRacer::startTurning(rt::Vector3 turnCenter, rt::Transform& startTransform, rt::Transform& finalTransform,
                              float perimeter, float radius) {
    _state = JellyRacerState::TURNING;
    rt::Vector3 start = startTransform.position();
    float distance = rt::Vector3::distance(transform().position(), start);
    // The first leg runs straight to the start point at the current speed, 2 units at 8 taking
    // 0.25 seconds, so that the arc in turn begins where the racer stands.
    float duration = _currentSpeed > 0 ? distance / _currentSpeed : 0.0f;
    rt::Ref<JellyRacer> self(this);
    rt::Ref<rt::Transform> from(&startTransform), to(&finalTransform);
    rt::Tween::move(transform(), start, duration)
        .setEase(rt::Ease::Linear)
        .onComplete([self, from, to, turnCenter, perimeter, radius] {
            if (self && from && to) self->turn(turnCenter, *from, *to, perimeter, radius);
        });
}

void JellyRacer::turn(rt::Vector3 turnCenter, rt::Transform& startTransform, rt::Transform& finalTransform,
                      float perimeter, float radius) {
    rt::Vector3 start = startTransform.position();
    rt::Vector3 end = finalTransform.position();
    // The angle points from the start towards the centre, which is why the tween subtracts the
    // cosine and sine: centre (0, 0) and start (-5, 0) give angle 0, and 0 - 1 * 5 leads back to
    // -5.
    float startAngle = std::atan2(turnCenter.z - start.z, turnCenter.x - start.x);
    float endAngle = std::atan2(turnCenter.z - end.z, turnCenter.x - end.x);
    rt::Quaternion startRot = transform().rotation();
    rt::Quaternion endRot = finalTransform.rotation();
    float turnSpeed = gameData().turnSpeed();
    // The perimeter serves as the length of the arc: 12 at a turn speed of 8 lasts 1.5 seconds.
    float duration = turnSpeed > 0 ? perimeter / turnSpeed : 0.0f;
    rt::Transform* racer = &transform();
    rt::Ref<JellyRacer> self(this);
    rt::Tween::value<float>(
        0.0f, 1.0f, duration,
        [racer, turnCenter, startAngle, endAngle, startRot, endRot, radius](float t) {
            float angle = rt::mathf::lerpAngle(startAngle * kRad2Deg, endAngle * kRad2Deg, t) * rt::kDeg2Rad;
            racer->setPosition({turnCenter.x - std::cos(angle) * radius, turnCenter.y,
                                turnCenter.z - std::sin(angle) * radius});
            racer->setRotation(rt::Quaternion::lerp(startRot, endRot, t));
        },
        transform())
        .setEase(rt::Ease::Linear)
        .onComplete([self] {
            if (self) self->_state = JellyRacerState::FORWARD;
        });
}

void JellyRacer::reachedComplete() {
    dispatchEvent(*this, Event<JellyRacer*>(Events::RACER_REACHED_COMPLETE, this));
    // From here setCurrentStateIndex and updateStateIndex return at once, so the racer keeps the
    // shape it finished with.
    _state = JellyRacerState::COMPLETE;
    rt::Ref<JellyRacer> self(this);
    rt::Tween::field(*this, _currentSpeed, 0.0f, _completeStopDuration).onComplete([self] {
        if (self) self->jumpLoop();
    });
}

void JellyRacer::jumpLoop() {
    ElasticMesh* body = _elasticMesh.get();
    if (!body) return;
    rt::Ref<ElasticMesh> jelly(body);
    rt::Transform& bodyTransform = body->transform();
    float half = _jumpDuration * 0.5f;
    // Loops without end. The two relative moves cancel out, so a hop ends at the height it began;
    // a jump duration of 0.8 gives 0.4 up, 0.4 down and, with the wait, a cycle of 1.3 seconds.
    rt::Sequence::create()
        .appendInterval(0.5f)
        .appendCallback([jelly] {
            if (jelly) jelly->jumpEffect(-0.25f);
        })
        .append(rt::Tween::moveY(bodyTransform, _jumpHeight, half).setRelative().setEase(rt::Ease::OutQuad))
        .append(rt::Tween::moveY(bodyTransform, -_jumpHeight, half).setRelative().setEase(rt::Ease::InQuad))
        .appendCallback([jelly] {
            if (jelly) jelly->jumpEffect(1.0f);
        })
        .setTarget(bodyTransform)
        .setLoops(-1);
}

Obstacle* JellyRacer::laneObstacle(const LevelPart& part) const {
    // A type other than PLAYER takes the enemy lane.
    return _racerType == RacerType::PLAYER ? part.obstaclePlayer() : part.obstacleEnemy();
}

Obstacle* JellyRacer::laneNextObstacle(const LevelPart& part) const {
    return _racerType == RacerType::PLAYER ? part.nextObstaclePlayer() : part.nextObstacleEnemy();
}

void JellyRacer::setBody(ElasticMesh* body, JellyProjection* projection) {
    _elasticMesh = body;
    _projection = projection;
}

void JellyRacer::setWallHit(const WallHit& hit) {
    _wallHitCurve = hit.curve;
    _wallHitXFactor = hit.xFactor;
    _wallHitXStrengthFactor = hit.xStrengthFactor;
    _wallHitYFactor = hit.yFactor;
    _wallHitYStrengthFactor = hit.yStrengthFactor;
    _wallHitExplosion = hit.explosion;
    _wallHitBounceBackDistance = hit.bounceBackDistance;
}

void JellyRacer::setCameraPoints(rt::Transform* playing, rt::Transform* end) {
    _cameraPlaying = playing;
    _cameraEnd = end;
}

void JellyRacer::setComplete(float stopDuration, float jumpHeight, float jumpDuration) {
    _completeStopDuration = stopDuration;
    _jumpHeight = jumpHeight;
    _jumpDuration = jumpDuration;
}

// The first argument is the effect that gets played; the list names the systems that receive the
// body's mesh and the racer's velocity just before.
void JellyRacer::setPassParticles(rt::ParticleSystem* particles, std::vector<rt::Ref<rt::ParticleSystem>> setMesh) {
    _passParticles = particles;
    _passParticlesSetMesh = std::move(setMesh);
}
