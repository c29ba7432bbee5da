// Moves one jelly along the track; its controller (Player or Enemy) drives it
// every frame. The racer owns the speed model (base speed plus the game data's
// bonuses), stays on the ground with a downward ray, tracks its segment and
// the next gate in its lane, turns a fractional shape index into a pair of
// shapes, passes or crashes at gates, runs quarter circles at turn triggers
// and, at the finish, announces itself, coasts to a stop and jumps for ever.
// The body (ElasticMesh) and the gate silhouette (JellyProjection) are only
// told what happened.
//
// Contacts arrive through the racer's own object: it carries a collider on its
// racer layer, and the body is a child object (the celebration jumps move the
// body, not the racer).
#pragma once
#include "game/jelly/elastic_mesh.h"
#include "game/jelly/jelly_projection.h"
#include "game/jelly/jelly_state_so.h"
#include "game/race/racer_type.h"
#include "game/race/track_types.h"
#include "platform/math/animation_curve.h"
#include "platform/physics/collider.h"
#include "platform/render/particle_system.h"
#include "platform/scene/component.h"
#include "platform/scene/transform.h"
#include <memory>
#include <vector>

class LevelPart;
class Obstacle;

enum class JellyRacerState : std::int32_t { FORWARD = 0, TURNING = 1, CRASH = 2, COMPLETE = 3 };
RT_ENUM_NAMES(JellyRacerState, "FORWARD", "TURNING", "CRASH", "COMPLETE")

class JellyRacer : public rt::Behaviour {
public:
    using States = std::vector<std::shared_ptr<JellyStateSO>>;

    RacerType racerType() const { return _racerType; }
    void setRacerType(RacerType type) { _racerType = type; }
    rt::Transform* cameraPlaying() const { return _cameraPlaying.get(); }
    rt::Transform* cameraEnd() const { return _cameraEnd.get(); }
    float totalMoveDistance() const { return _totalMoveDistance; }
    int passCount() const { return _passCount; }
    int crashCount() const { return _crashCount; }
    // Signed distance along the racer's forward direction of a crash's throw-back.
    float wallHitBounceBackDistance() const { return _wallHitBounceBackDistance; }
    // The next gate in this racer's lane (none past the last one).
    Obstacle* nextObstacle() const { return _nextObstacle.get(); }
    // Whether the current shapes pass nextObstacle (true without one).
    bool nextObstaclePassable() const { return _nextObstaclePassable; }

    JellyRacerState state() const { return _state; }
    float currentSpeed() const { return _currentSpeed; }
    float currentStateIndex() const { return _currentStateIndex; }
    JellyState currentJellyState1() const { return _currentJellyState1; }
    JellyState currentJellyState2() const { return _currentJellyState2; }
    LevelPart* currentLevelPart() const { return _currentLevelPart.get(); }
    float canPassNextObstackleTimer() const { return _canPassNextObstackleTimer; }
    float lastCrashTimePassed() const { return _lastCrashTimePassed; }
    bool changingState() const { return _changingState; }
    ElasticMesh* elasticMesh() const { return _elasticMesh.get(); }

    // Level set-up: moving forward, timers cleared, any next shape index applies.
    void init();
    // One frame: test key, gate check, bonuses and movement, ground, silhouette.
    void updateRacer();
    // Picks the shape pair from a float index into the level's shapes (index
    // wrapped below N - 0.5). The body is not told; updateStateIndex() does that.
    void setCurrentStateIndex(float currentStateIndex, const States& states);
    void updateStateIndex();
    void setChangingState(bool changing) { _changingState = changing; }
    // The hit wobble and burst on the body (also the test key's effect).
    void hitEffect();
    void jumpLoop();

    // What contacts lead to.
    void onTriggerEnter(rt::Collider& other) override;
    void moveThroughObstackle(Obstacle& obstacle);
    void passObstackle();
    // Gives an effect's mesh-shaped particle systems this jelly's current shape and
    // its forward speed, so a burst leaves the jelly as the jelly looks now.
    void shapeEffect(rt::GameObject& effect) const;
    void crashObstackle();
    void startTurning(rt::Vector3 turnCenter, rt::Transform& startTransform, rt::Transform& finalTransform,
                      float perimeter, float radius);
    void reachedComplete();
    void raycastGround();
    void updateLevelPart(LevelPart* levelPart);

    // Designer data, for set-up in code.
    void setBody(ElasticMesh* body, JellyProjection* projection);
    struct WallHit {
        rt::AnimationCurve curve;
        float xFactor = 0, xStrengthFactor = 0, yFactor = 0, yStrengthFactor = 0, explosion = 0;
        float bounceBackDistance = 0;
    };
    void setWallHit(const WallHit& hit);
    void setCameraPoints(rt::Transform* playing, rt::Transform* end);
    void setComplete(float stopDuration, float jumpHeight, float jumpDuration);
    void setPassParticles(rt::ParticleSystem* particles, std::vector<rt::Ref<rt::ParticleSystem>> setMesh);

private:
    void updateNextObstacklePassable();
    void updateProjection();
    void playPassParticle();
    void turn(rt::Vector3 turnCenter, rt::Transform& startTransform, rt::Transform& finalTransform, float perimeter,
              float radius);
    Obstacle* laneObstacle(const LevelPart& part) const;
    Obstacle* laneNextObstacle(const LevelPart& part) const;

    RacerType _racerType = RacerType::PLAYER;
    rt::Ref<ElasticMesh> _elasticMesh;
    rt::Ref<JellyProjection> _projection;
    rt::AnimationCurve _wallHitCurve;
    float _wallHitXFactor = 0;
    float _wallHitXStrengthFactor = 0;
    float _wallHitYFactor = 0;
    float _wallHitYStrengthFactor = 0;
    float _wallHitExplosion = 0;
    float _wallHitBounceBackDistance = 0;
    rt::Ref<rt::Transform> _cameraPlaying;
    rt::Ref<rt::Transform> _cameraEnd;
    float _completeStopDuration = 0;
    float _jumpHeight = 0;
    float _jumpDuration = 0;
    rt::Ref<rt::ParticleSystem> _passParticles;
    std::vector<rt::Ref<rt::ParticleSystem>> _passParticlesSetMesh;

    // Run-time state.
    rt::Ref<LevelPart> _currentLevelPart;
    // The ground collider last stood on and the part it belongs to, kept while
    // the hierarchy stays as it was (the part lookup walks up every frame otherwise).
    rt::Ref<rt::Collider> _groundCollider;
    rt::Ref<LevelPart> _groundPart;
    uint64_t _groundHierarchy = 0;
    JellyState _currentJellyState1 = JellyState::SPHERE;
    JellyState _currentJellyState2 = JellyState::SPHERE;
    float _currentSpeed = 0;
    float _totalMoveDistance = 0;
    rt::Ref<Obstacle> _nextObstacle;
    bool _nextObstaclePassable = true;
    float _canPassNextObstackleTimer = 0;
    float _currentStateIndex = -1;
    bool _changingState = false;
    JellyRacerState _state = JellyRacerState::FORWARD;
    float _lastCrashTimePassed = 0;
    // Gates passed and crashes since the racer was made, for the run summary.
    int _passCount = 0;
    int _crashCount = 0;

    FIELDS(_racerType, _elasticMesh, _projection, _wallHitCurve, _wallHitXFactor, _wallHitXStrengthFactor,
           _wallHitYFactor, _wallHitYStrengthFactor, _wallHitExplosion, _wallHitBounceBackDistance, _cameraPlaying,
           _cameraEnd, _completeStopDuration, _jumpHeight, _jumpDuration, _passParticles, _passParticlesSetMesh)
};
