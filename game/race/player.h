// The player's controller: places the player's jelly at the start, and once the
// race runs turns horizontal drags (or shape-button presses) into a shape index
// 0..4, of which the racer gets half, before driving the racer each frame.
#pragma once
#include "framework/core/event.h"
#include "game/jelly/elastic_mesh.h"
#include "game/race/jelly_racer.h"
#include "game/race/level_data.h"
#include "platform/render/particle_system.h"
#include "platform/scene/component.h"
#include <memory>

class Player : public rt::Behaviour {
public:
    static constexpr float kMaxStateIndex = 4.0f;

    float totalMoveDistance() const;
    float currentStateIndex() const { return _currentStateIndex; }
    JellyRacer* jellyRacer() const { return _jellyRacer.get(); }
    const std::shared_ptr<LevelData>& levelData() const { return _levelData; }

    // Puts the jelly on its lane startZ along its forward direction, prepares the
    // body with the level's shapes and starts on the middle shape.
    void init(std::shared_ptr<LevelData> levelData, float startZ);
    // Index clamped to 0..4; the racer and the body follow and the slider is told.
    void setState(float newState);

    void onPlayerWin(rt::Object* sender, const TolvarLib::Event<int>& eventData);
    void onStatePressed(rt::Object* sender, const TolvarLib::Event<int>& eventData);

    void onEnable() override;
    void onDisable() override;
    void update() override;

    // Designer data, for set-up in code.
    void setup(ElasticMesh* body, JellyRacer* racer, float changeStateMouseMoveFactor);
    void setWinParticles(rt::ParticleSystem* particles, float delay);

private:
    rt::Ref<ElasticMesh> _elasticMesh;
    rt::Ref<JellyRacer> _jellyRacer;
    float _changeStateMouseMoveFactor = 0;
    rt::Ref<rt::ParticleSystem> _winParticles;
    float _winParticleDelay = 0;

    std::shared_ptr<LevelData> _levelData;
    rt::Vector3 _lastMousePosition;
    float _currentStateIndex = 0;

    FIELDS(_elasticMesh, _jellyRacer, _changeStateMouseMoveFactor, _winParticles, _winParticleDelay)
};
