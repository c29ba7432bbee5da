/*
 * Translates gate kinds between value and name by scanning the knownGateKinds table from the start
 * for each call, so the first matching entry wins and kinds outside the enum work as long as the
 * table lists them.
 */
#include "game/race/track_types.h"
#include "game/race/gate_kinds.h"

bool isObstackleType(std::int32_t value) {
    for (const GateKindName& k : knownGateKinds())
        if (k.value == value) return true;
    return false;
}

std::string obstackleTypeName(ObstackleType type) {
    const auto value = static_cast<std::int32_t>(type);
    for (const GateKindName& k : knownGateKinds())
        if (k.value == value) return k.name;
    return std::to_string(value);
}

// On a miss type keeps its old value, so callers must test the result before using it.
bool obstackleTypeNamed(const std::string& name, ObstackleType& type) {
    for (const GateKindName& k : knownGateKinds())
        if (k.name == name) {
            type = static_cast<ObstackleType>(k.value);
            return true;
        }
    return false;
}

std::string obstackleTypeNames() {
    std::string out;
    for (const GateKindName& k : knownGateKinds()) out += (out.empty() ? "" : ", ") + k.name;
    return out;
}

std::string obstackleTypeHint(const std::string& name) {
    std::vector<std::string> names;
    for (const GateKindName& k : knownGateKinds()) names.push_back(k.name);
    return rt::detail::didYouMean(name, names);
}
