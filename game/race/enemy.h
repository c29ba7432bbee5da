// The computer's controller: places the enemy's jelly at the start, drives its
// racer each frame once the race runs, and at random intervals decides to play
// well (try a shape that passes the next gate) or badly (one that does not),
// keeping near a designer-chosen lead over the player.
#pragma once
#include "game/jelly/elastic_mesh.h"
#include "game/race/jelly_racer.h"
#include "game/race/level_data.h"
#include "platform/math/animation_curve.h"
#include "platform/math/vector.h"
#include "platform/scene/component.h"
#include <memory>

class Obstacle;

class Enemy : public rt::Behaviour {
public:
    static constexpr int kPassAttempts = 5;

    float totalMoveDistance() const;
    float currentStateIndex() const { return _currentStateIndex; }
    float reactObstackleCooldown() const { return _reactObstackleCooldown; }
    JellyRacer* jellyRacer() const { return _jellyRacer.get(); }
    ElasticMesh* elasticMesh() const { return _elasticMesh.get(); }

    void init(std::shared_ptr<LevelData> levelData, float startZ);

    // One decision: ahead of the player by more than the wanted lead plays badly.
    void reactObstackle(Obstacle* nextObstacle);
    void playBad();
    void playGood();
    // One or two half steps, ending on a shape the next gate rejects when the first does not.
    void hitNextObstackle();
    // Up to five checks, stepping half a shape after each failed one.
    void passNextObstackle();

    // From now on every decision passes the next gate, whatever the lead: the race heads for its end.
    void goToFinish() { _goingToFinish = true; }
    bool goingToFinish() const { return _goingToFinish; }

    void awake() override;
    void update() override;

    // Designer data, for set-up in code.
    void setup(ElasticMesh* body, JellyRacer* racer);
    void setSkill(rt::AnimationCurve wantedDistance, float wantedDistanceFactor, float passObstackleRatio,
                  rt::Vector2 reactObstackleInterval);

private:
    void step();
    bool _goingToFinish = false;
    const JellyRacer::States& states() const;

    rt::Ref<ElasticMesh> _elasticMesh;
    rt::Ref<JellyRacer> _jellyRacer;
    rt::AnimationCurve _enemyWantedDistance;
    float _enemyWantedDistanceFactor = 0;
    float _passObstackleRatio = 0;
    rt::Vector2 _reactObstackleInterval;

    float _currentStateIndex = 0;
    float _reactObstackleCooldown = 0;
    std::shared_ptr<LevelData> _levelData;

    FIELDS(_elasticMesh, _jellyRacer, _enemyWantedDistance, _enemyWantedDistanceFactor, _passObstackleRatio,
           _reactObstackleInterval)
};
