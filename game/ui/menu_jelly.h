// The player's jelly idling on the menu: the same soft body and material as in
// the race, breathing, now and then flowing into another shape with a small
// hop, so the menu shows what the game is about.
#pragma once
#include "game/jelly/elastic_mesh.h"
#include "game/jelly/jelly_state_so.h"
#include "platform/scene/component.h"
#include <memory>
#include <vector>

class MenuJelly : public rt::Behaviour {
public:
    void start() override;
    void update() override;

    float stateIndex() const { return _stateIndex; }

    // Designer data; set in code by tests and tools.
    rt::Ref<ElasticMesh> _elasticMesh;
    std::vector<std::shared_ptr<JellyStateSO>> _states;
    // Seconds between shape changes; 0 keeps the first shape.
    float _morphInterval = 2.5f;
    // Strength of the breathing lean (as a racer's speed, 0 to 1).
    float _breath = 0.25f;
    float _hop = 0.6f;

private:
    float _timer = 0;
    float _stateIndex = 0;

    FIELDS(_elasticMesh, _states, _morphInterval, _breath, _hop)
};
