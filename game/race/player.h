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
#include <utility>
#include <vector>

class Player : public rt::Behaviour {
public:
    static constexpr float kMaxStateIndex = 4.0f;

    float totalMoveDistance() const;
    float currentStateIndex() const { return _currentStateIndex; }
    float changeStateMouseMoveFactor() const { return _changeStateMouseMoveFactor; }
    JellyRacer* jellyRacer() const { return _jellyRacer.get(); }
    const std::shared_ptr<LevelData>& levelData() const { return _levelData; }

    // Puts the jelly on its lane startZ along its forward direction, prepares the
    // body with the level's shapes and starts on the middle shape.
    void init(std::shared_ptr<LevelData> levelData, float startZ);
    // Index clamped to 0..4; the racer and the body follow and the slider is told.
    void setState(float newState);
    // The shapes the racer shows at player index `index` (both equal for a pure shape).
    std::pair<JellyState, JellyState> shapesAt(float index) const;
    // The player indices the slider marks, one per shape, where that shape passes.
    const std::vector<float>& snapIndices() const { return _snapIndices; }
    // The marker nearest to `index` (index itself when there are none).
    float nearestSnapIndex(float index) const;
    bool snapping() const { return _snapTime >= 0; }

    void onPlayerWin(rt::Object* sender, const TolvarLib::Event<int>& eventData);
    void onStatePressed(rt::Object* sender, const TolvarLib::Event<int>& eventData);

    void onEnable() override;
    void onDisable() override;
    void update() override;

    // Designer data, for set-up in code.
    void setup(ElasticMesh* body, JellyRacer* racer, float changeStateMouseMoveFactor);
    void setWinParticles(rt::ParticleSystem* particles, float delay);
    void setReleaseSnap(bool on, float seconds, std::vector<float> indices);

private:
    rt::Ref<ElasticMesh> _elasticMesh;
    rt::Ref<JellyRacer> _jellyRacer;
    float _changeStateMouseMoveFactor = 0;
    rt::Ref<rt::ParticleSystem> _winParticles;
    float _winParticleDelay = 0;
    // A released finger leaves the jelly on the nearest marker, eased over the duration.
    std::vector<float> _snapIndices{0.5f, 2.5f, 4.0f};
    bool _releaseSnap = true;
    float _releaseSnapDuration = 0.15f;

    std::shared_ptr<LevelData> _levelData;
    rt::Vector3 _lastMousePosition;
    float _currentStateIndex = 0;
    float _snapFrom = 0, _snapTo = 0, _snapTime = -1;

    void startSnap();
    void stepSnap();

    FIELDS(_elasticMesh, _jellyRacer, _changeStateMouseMoveFactor, _winParticles, _winParticleDelay, _snapIndices,
           _releaseSnap, _releaseSnapDuration)
};
