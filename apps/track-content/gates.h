// The gate variants: which shapes each kind lets through and the opening cut
// for them. A variant's opening is the union of its accepted shapes' outlines,
// so what passes is exactly what fits through the hole.
#pragma once
#include "game/jelly/jelly_state.h"
#include "polygon.h"
#include <ostream>
#include <string>
#include <vector>

namespace trackgen {

struct GateVariant {
    std::string kind;                  // ObstackleType name
    std::vector<JellyState> accepts;   // empty for NONE
    std::vector<JellyState> opening;   // the outlines of the hole; empty: the accepted shapes'
};

// Reads the gate kind table (data/gates/gate_kinds.json under the asset root);
// throws naming the file and field. Until then the variants are empty.
void loadGateVariants(const std::string& assetRoot);
// In the table's order (NONE first).
const std::vector<GateVariant>& gateVariants();
const GateVariant& gateVariant(const std::string& kind);

// The opening in unit outline space (empty for NONE).
Polygon openingOutline(const GateVariant& v);
// Shapes that are not accepted yet would fit through the opening (a content fault).
std::vector<JellyState> strayFits(const GateVariant& v);
// Whether `shape`'s outline fits inside `opening` (both in unit outline space).
bool fitsThrough(JellyState shape, const Polygon& opening);

std::string lowerName(JellyState s);
// For each family shape and partner: the shapes that would stray through their union.
void printFits(std::ostream& out);

} // namespace trackgen
