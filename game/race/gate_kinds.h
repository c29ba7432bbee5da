// The gate kinds a designer adds by data, in one table both the game and the
// track tool read ("data/gates/gate_kinds"): each kind's name, its value, the
// shapes it lets through and the shapes whose outlines make its opening. The
// built-in kinds keep their names and values; the table gives their shapes too.
#pragma once
#include "game/jelly/jelly_state.h"
#include "platform/assets/asset_record.h"
#include <string>
#include <vector>

struct GateKind : rt::Serializable {
    std::string _name;
    int _value = 0;
    std::vector<JellyState> _accepts;  // the shapes that pass; empty for a gate without a wall
    std::vector<JellyState> _opening;  // the outlines the hole is cut to; empty: the accepted shapes'
    FIELDS(_name, _value, _accepts, _opening)
};

class GateKinds : public rt::AssetRecord {
public:
    std::vector<GateKind> _kinds;
    FIELDS(_kinds)

    // Throws rt::DocumentError naming the file and field: names upper snake case and
    // unique, values unique and not negative, a built-in name only at its own value.
    void check() const;
};

inline constexpr const char* kGateKindTable = "data/gates/gate_kinds";

struct GateKindName {
    std::string name;
    int value;
};
// The kinds documents may name: the built-in ones, then the table's others (when
// the asset root has the table; it is checked on first use).
std::vector<GateKindName> knownGateKinds();
