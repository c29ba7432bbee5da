/*
 * Loads the gate kinds into one list shared by the whole program and answers questions about their
 * openings by geometry. loadGateVariants fills the list; until it has run, gateVariant finds no
 * kind and throws. openingOutline turns a variant into a polygon, and strayFits tries each shape
 * that is not accepted against it through fitsThrough. printFits runs the same test on made-up
 * pairs, so it needs no loaded table.
 */
#include "gates.h"
#include "game/jelly/shape_outlines.h"
#include "game/race/gate_kinds.h"
#include "platform/assets/assets.h"
#include "platform/runtime/runtime.h"
#include <cctype>
#include <stdexcept>

namespace trackgen {

namespace {
using S = JellyState;
// A shape that fits within this distance of the opening's edge (unit outline
// space, about 2 cm on the wall) would look as if it could pass.
constexpr float kFitTolerance = 0.01f;
} // namespace

std::vector<GateVariant>& variants() {
    static std::vector<GateVariant> all;
    return all;
}

// Read through the game's own record, so the tool and the game agree on every rule of the table.
void loadGateVariants(const std::string& assetRoot) {
    rt::Runtime::create({.fixedStep = true});
    rt::Assets::setRoot(assetRoot);
    std::vector<GateVariant> all;
    try {
        auto table = rt::Assets::load<GateKinds>(kGateKindTable);
        table->check();
        // The fields are copied out because the table goes out of scope with the try block, before
        // the runtime shuts down on either path.
        for (const GateKind& k : table->_kinds) all.push_back({k._name, k._accepts, k._opening});
    } catch (...) {
        rt::Runtime::shutdown();
        throw;
    }
    rt::Runtime::shutdown();
    if (all.empty() || all.front().kind != "NONE" || !all.front().accepts.empty())
        throw std::runtime_error(std::string(kGateKindTable) + ".json: field '_kinds[0]': the first kind is NONE, which accepts no shape");
    // Assigned only after the check, so a failed load leaves the earlier list in place. A
    // successful reload invalidates references that gateVariant handed out before.
    variants() = std::move(all);
}

const std::vector<GateVariant>& gateVariants() { return variants(); }

const GateVariant& gateVariant(const std::string& kind) {
    for (const auto& v : gateVariants())
        if (v.kind == kind) return v;
    std::string known;
    for (const auto& v : gateVariants()) known += (known.empty() ? "" : ", ") + v.kind;
    throw std::runtime_error("no gate kind " + kind + " (known: " + known + ")");
}

Polygon openingOutline(const GateVariant& v) {
    const std::vector<JellyState>& shapes = v.opening.empty() ? v.accepts : v.opening;
    if (shapes.empty()) return {};
    Polygon out = shapeOutline(shapes[0]);
    for (size_t i = 1; i < shapes.size(); ++i) out = starUnion(out, shapeOutline(shapes[i]));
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
            // With no opening given, openingOutline falls back to the union of the two accepted
            // shapes. A pair of two family shapes is printed twice, once in each order.
            GateVariant v{"", {family, partner}};
            out << jellyStateName(family) << " + " << jellyStateName(partner) << ":";
            try {
                for (JellyState s : strayFits(v)) out << " " << jellyStateName(s);
            } catch (const std::exception& e) {
                // A pair whose union or test throws gets the message in its own row, and the
                // remaining pairs are still printed.
                out << " (" << e.what() << ")";
            }
            out << "\n";
        }
    }
}

} // namespace trackgen
