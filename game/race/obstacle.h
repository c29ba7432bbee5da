// A gate across one lane: it holds one ObstacklePart per gate kind and shows
// the one matching its chosen kind. A gate without an active variant lets
// every shape through.
#pragma once
#include "game/race/obstackle_part.h"
#include "platform/scene/component.h"
#include <memory>
#include <vector>

class Obstacle : public rt::Behaviour {
public:
    ObstackleType type() const { return _type; }
    ObstacklePart* activePart() const { return _activePart.get(); }
    const std::vector<rt::Ref<ObstacklePart>>& obstackleParts() const { return _obstackleParts; }

    // Shows exactly the variants of this kind. An unmatched kind keeps the variant
    // chosen earlier; with none chosen ever it is logged as an error.
    void setObstacleType(ObstackleType type);
    bool isPassable(JellyState state1, JellyState state2) const;
    // The active variant takes the material; nothing happens without one.
    void setSkin(std::shared_ptr<rt::Material> material);

    // Designer data, for set-up in code.
    void setObstackleParts(std::vector<rt::Ref<ObstacklePart>> parts) { _obstackleParts = std::move(parts); }

    FIELDS(_obstackleParts, _type, _activePart)

private:
    std::vector<rt::Ref<ObstacklePart>> _obstackleParts;
    ObstackleType _type = ObstackleType::NONE;
    rt::Ref<ObstacklePart> _activePart;
};
