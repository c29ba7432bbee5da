/*
 * Passes a gate kind or a palette on to the segment's gates and ground pieces, and measures the
 * road. References are resolved at each use and tested, since their objects may be absent. The
 * kind has to be set before the skin, because a gate hands its material only to the variant active
 * at that moment.
 */
#include "game/race/level_part.h"

#include "game/race/color_palette.h"
#include "game/race/ground_part.h"
#include "game/race/obstacle.h"
#include "platform/assets/type_registry.h"
#include "platform/scene/transform.h"

RT_REGISTER_COMPONENT(LevelPart)

void LevelPart::setNextObstaclePlayer(Obstacle* obstacle) { _nextObstaclePlayer = obstacle; }
void LevelPart::setNextObstacleEnemy(Obstacle* obstacle) { _nextObstacleEnemy = obstacle; }
void LevelPart::setPartEnd(rt::Transform* end) { _partEnd = end; }
void LevelPart::setObstacles(Obstacle* player, Obstacle* enemy) {
    _obstaclePlayer = player;
    _obstacleEnemy = enemy;
}

bool LevelPart::setObstacleType(ObstackleType type) {
    Obstacle* player = _obstaclePlayer.get();
    Obstacle* enemy = _obstacleEnemy.get();
    // Both gates are checked before either changes, so the two lanes cannot end up with different
    // kinds.
    if (!player || !enemy) return false;
    player->setObstacleType(type);
    enemy->setObstacleType(type);
    return true;
}

void LevelPart::setSkin(const ColorPalette& colorPalette) {
    for (auto& part : _parts)
        if (GroundPart* ground = part.get()) ground->setSkin(colorPalette);
    if (Obstacle* player = _obstaclePlayer.get()) player->setSkin(colorPalette.obstacklePlayerMaterial());
    if (Obstacle* enemy = _obstacleEnemy.get()) enemy->setSkin(colorPalette.obstackleEnemyMaterial());
}

float LevelPart::roadLength() const {
    rt::Transform* end = _partEnd.get();
    if (!end) return 0;
    // The yaw is relative to the marker's parent and compared exactly, so even a slight turn gives
    // 0.
    if (end->localEulerAngles().y != 0.0f) return 0;
    return rt::Vector3::distance(transform().position(), end->position());
}
