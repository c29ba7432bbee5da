/*
 * Animates an idle elastic mesh: start() hands it the states, update() feeds it a constant speed
 * effect and, at each interval, moves to the next state with a jump. Without a body or states it
 * does nothing.
 */
#include "game/ui/menu_jelly.h"
#include "platform/assets/type_registry.h"
#include "platform/runtime/runtime.h"

RT_REGISTER_COMPONENT(MenuJelly)

void MenuJelly::start() {
    ElasticMesh* body = _elasticMesh.get();
    if (!body || _states.empty()) return;
    body->init(_states);
    body->setStateIndex(0);
}

void MenuJelly::update() {
    ElasticMesh* body = _elasticMesh.get();
    if (!body || _states.empty() || body->vertexCount() == 0) return;
    body->speedEffect(_breath);
    if (_morphInterval <= 0 || _states.size() < 2) return;
    _timer += rt::Time::deltaTime();
    if (_timer < _morphInterval) return;
    _timer = 0;
    // Wraps to the first state after the last: with three states, 0, 1, 2, 0.
    _stateIndex = float((int(_stateIndex) + 1) % int(_states.size()));
    body->setStateIndex(_stateIndex);
    body->jumpEffect(_hop);
}
