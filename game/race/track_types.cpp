/*
 * Checks and prints gate kinds from the enum's name table, so a new kind needs a name there to
 * count as valid.
 */
#include "game/race/track_types.h"

bool isObstackleType(std::int32_t value) {
    const auto& names = rt::EnumNames<ObstackleType>::names();
    // 15 is inside the table but has an empty name, and 35 is past its end; both are rejected.
    return value >= 0 && static_cast<size_t>(value) < names.size() && !names[static_cast<size_t>(value)].empty();
}

std::string obstackleTypeName(ObstackleType type) {
    auto i = static_cast<std::int32_t>(type);
    if (isObstackleType(i)) return std::string(rt::EnumNames<ObstackleType>::names()[static_cast<size_t>(i)]);
    return std::to_string(i);
}
