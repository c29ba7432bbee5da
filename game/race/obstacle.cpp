/*
 * Switches between the variants of a gate and forwards passability and skin to the active one.
 * setObstacleType() has to run before setSkin(), which otherwise finds no variant to colour.
 */
#include "game/race/obstacle.h"

#include "platform/assets/type_registry.h"
#include "platform/log/log.h"

RT_REGISTER_COMPONENT(Obstacle)

void Obstacle::setObstacleType(ObstackleType type) {
    _type = type;
    for (auto& ref : _obstackleParts) {
        ObstacklePart* part = ref.get();
        if (!part) continue;
        bool match = part->type() == type;
        part->setActive(match);
        // If two parts share the kind, both are shown and the later one in the list becomes the
        // active one.
        if (match) _activePart = part;
    }
    if (!_activePart) rt::Log::error("Couldn't find obstackle type: " + obstackleTypeName(type));
}

bool Obstacle::isPassable(JellyState state1, JellyState state2) const {
    ObstacklePart* part = _activePart.get();
    return part ? part->isPassable(state1, state2) : true;
}

void Obstacle::setSkin(std::shared_ptr<rt::Material> material) {
    if (ObstacklePart* part = _activePart.get()) part->setSkin(std::move(material));
}
