#include "gates.h"
#include "game/jelly/shape_outlines.h"
#include <cctype>
#include <stdexcept>

namespace trackgen {

namespace {
using S = JellyState;
// A shape that fits within this distance of the opening's edge (unit outline
// space, about 2 cm on the wall) would look as if it could pass.
constexpr float kFitTolerance = 0.01f;
} // namespace

const std::vector<GateVariant>& gateVariants() {
    // Each family's plain kind takes its own shape only; each of the four variants
    // adds one partner shape, which widens the opening to the union of the two.
    // Partners are chosen (see --fits) so no third shape fits the widened opening;
    // SPHERE and CUBE fit no opening and serve as decoys.
    static const std::vector<GateVariant> all = {
        {"NONE", {}},
        {"COOKIE", {S::COOKIE}},
        {"COOKIE_TOP", {S::COOKIE, S::HEARTH}},
        {"COOKIE_LEFT", {S::COOKIE, S::TRISTAR}},
        {"COOKIE_RIGHT", {S::COOKIE, S::STAR}},
        {"COOKIE_BOTTOM", {S::COOKIE, S::CYLINDER}},
        {"TREE", {S::TREE}},
        {"TREE_TOP", {S::TREE, S::TRISTAR}},
        {"TREE_LEFT", {S::TREE, S::STAR}},
        {"TREE_RIGHT", {S::TREE, S::CYLINDER}},
        {"TREE_BOTTOM", {S::TREE, S::HEXAGON}},
        {"BUTTERFLY", {S::BUTTERFLY}},
        {"BUTTERFLY_TOP", {S::BUTTERFLY, S::HEARTH}},
        {"BUTTERFLY_LEFT", {S::BUTTERFLY, S::RECTANGLE}},
        {"BUTTERFLY_RIGHT", {S::BUTTERFLY, S::TRIANGLE}},
        {"BUTTERFLY_BOTTOM", {S::BUTTERFLY, S::TRAPEZOID}},
    };
    return all;
}

const GateVariant& gateVariant(const std::string& kind) {
    for (const auto& v : gateVariants())
        if (v.kind == kind) return v;
    throw std::runtime_error("no gate kind " + kind);
}

Polygon openingOutline(const GateVariant& v) {
    if (v.accepts.empty()) return {};
    Polygon out = shapeOutline(v.accepts[0]);
    for (size_t i = 1; i < v.accepts.size(); ++i) out = starUnion(out, shapeOutline(v.accepts[i]));
    return out;
}

bool fitsThrough(JellyState shape, const Polygon& opening) {
    for (rt::Vector2 p : shapeOutline(shape))
        if (!contains(opening, p) && boundaryDistance(opening, p) > kFitTolerance) return false;
    return true;
}

std::vector<JellyState> strayFits(const GateVariant& v) {
    std::vector<JellyState> out;
    if (v.accepts.empty()) return out;
    Polygon opening = openingOutline(v);
    for (int i = 0; i < kJellyStateCount; ++i) {
        JellyState s = JellyState(i);
        bool accepted = false;
        for (JellyState a : v.accepts) accepted = accepted || a == s;
        if (!accepted && fitsThrough(s, opening)) out.push_back(s);
    }
    return out;
}

std::string lowerName(JellyState s) {
    std::string n = jellyStateName(s);
    for (char& c : n) c = char(std::tolower(static_cast<unsigned char>(c)));
    return n;
}

void printFits(std::ostream& out) {
    for (JellyState family : {S::COOKIE, S::TREE, S::BUTTERFLY}) {
        for (int i = 0; i < kJellyStateCount; ++i) {
            JellyState partner = JellyState(i);
            if (partner == family) continue;
            GateVariant v{"", {family, partner}};
            out << jellyStateName(family) << " + " << jellyStateName(partner) << ":";
            try {
                for (JellyState s : strayFits(v)) out << " " << jellyStateName(s);
            } catch (const std::exception& e) {
                out << " (" << e.what() << ")";
            }
            out << "\n";
        }
    }
}

} // namespace trackgen
