// One track segment: its ground pieces, the end marker where the next segment
// is attached, the gates in the player's and the enemy's lane, and the links
// to the next segment's gates that the level generator fills in.
#pragma once
#include "game/race/ground_part.h"
#include "game/race/obstacle.h"
#include "game/race/track_types.h"
#include "platform/scene/transform.h"
#include "platform/scene/component.h"
#include <vector>

class ColorPalette;

class LevelPart : public rt::Behaviour {
public:
    rt::Transform* partEnd() const { return _partEnd.get(); }
    Obstacle* obstaclePlayer() const { return _obstaclePlayer.get(); }
    Obstacle* obstacleEnemy() const { return _obstacleEnemy.get(); }
    Obstacle* nextObstaclePlayer() const { return _nextObstaclePlayer.get(); }
    Obstacle* nextObstacleEnemy() const { return _nextObstacleEnemy.get(); }
    void setNextObstaclePlayer(Obstacle* obstacle);
    void setNextObstacleEnemy(Obstacle* obstacle);
    const std::vector<rt::Ref<GroundPart>>& parts() const { return _parts; }

    // Both lanes get the same kind; false (and nothing changed) when a gate is missing.
    bool setObstacleType(ObstackleType type);
    void setSkin(const ColorPalette& colorPalette);
    // Straight-line length to the end marker; 0 for a segment that turns.
    float roadLength() const;

    // Designer data, for set-up in code.
    void setParts(std::vector<rt::Ref<GroundPart>> parts) { _parts = std::move(parts); }
    void setPartEnd(rt::Transform* end);
    void setObstacles(Obstacle* player, Obstacle* enemy);

private:
    std::vector<rt::Ref<GroundPart>> _parts;
    rt::Ref<rt::Transform> _partEnd;
    rt::Ref<Obstacle> _obstaclePlayer;
    rt::Ref<Obstacle> _obstacleEnemy;
    rt::Ref<Obstacle> _nextObstaclePlayer;
    rt::Ref<Obstacle> _nextObstacleEnemy;

    FIELDS(_parts, _partEnd, _obstaclePlayer, _obstacleEnemy, _nextObstaclePlayer, _nextObstacleEnemy)
};
