#include "level_plan.h"
#include "gates.h"
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>

namespace trackgen {

namespace {

const int kGatedLengths[] = {12, 16, 20, 24, 30};

// splitmix64: the level plans must not depend on the standard library's distributions.
struct Rng {
    uint64_t s;
    uint64_t next() {
        uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int below(int n) { return int(next() % uint64_t(n)); }
    bool chance(double p) { return double(next() >> 11) / double(1ull << 53) < p; }
};

// The length a piece adds to the game's road length: turning pieces add none.
float segmentLength(const std::string& segment) {
    if (segment.find("turn_") != std::string::npos || segment == "finish") return 0;
    return std::stof(segment.substr(segment.rfind('_') + 1));
}
// The straight road a racer drives on a piece (a turn's lead-in too).
float straightLength(const std::string& segment) {
    size_t at = segment.rfind('_');
    if (segment == "finish" || at == std::string::npos || !std::isdigit(static_cast<unsigned char>(segment[at + 1]))) return 0;
    return std::stof(segment.substr(at + 1));
}

bool isShapeName(const std::string& name) {
    for (int i = 0; i < kJellyStateCount; ++i)
        if (jellyStateName(JellyState(i)) == name) return true;
    return false;
}

// Kinds through which one or two of the shapes pass; the easiest levels keep
// to the plain kinds (one family shape each).
std::vector<std::string> usableKinds(const LevelRules& rules, const std::vector<std::string>& shapes, bool plainOnly) {
    std::vector<std::string> usable;
    for (const auto& v : gateVariants()) {
        if (v.accepts.empty() || std::find(rules.kinds.begin(), rules.kinds.end(), v.kind) == rules.kinds.end()) continue;
        if (plainOnly && v.accepts.size() > 1) continue;
        size_t k = passingShapes(v.kind, shapes).size();
        if (k >= 1 && k <= 2) usable.push_back(v.kind);
    }
    return usable;
}

// Past the designer's table: three distinct shapes no earlier level had in this
// order, through which at least three kinds let one or two pass.
std::vector<std::string> pickShapes(Rng& rng, const LevelRules& rules, const std::set<std::vector<std::string>>& used) {
    for (int attempt = 0; attempt < 10000; ++attempt) {
        std::vector<std::string> shapes;
        while (shapes.size() < 3) {
            std::string s = jellyStateName(JellyState(rng.below(kJellyStateCount)));
            if (std::find(shapes.begin(), shapes.end(), s) == shapes.end()) shapes.push_back(s);
        }
        if (!used.count(shapes) && usableKinds(rules, shapes, false).size() >= 3) return shapes;
    }
    throw std::runtime_error("no new set of shapes is left for another level");
}

// The gate kinds in driving order. The next gate mostly wants another shape
// than the one before (more often as the difficulty rises).
std::vector<std::string> chooseKinds(Rng& rng, const LevelPlan& plan, const std::vector<std::string>& usable, int gates) {
    const int d = plan.difficulty;
    const double switchChance = std::min(0.55 + 0.02 * d, 0.95);
    std::vector<std::string> kinds;
    std::vector<std::string> previous;
    for (int g = 0; g < gates; ++g) {
        if (plan.number == 1) {
            // The first level shows each family's plain gate once, in shape order.
            kinds.push_back(plan.shapes[size_t(g) % plan.shapes.size()]);
            continue;
        }
        std::vector<std::string> pool;
        for (const auto& k : usable) {
            std::vector<std::string> p = passingShapes(k, plan.shapes);
            bool overlaps = std::any_of(p.begin(), p.end(), [&](const std::string& s) {
                return std::find(previous.begin(), previous.end(), s) != previous.end();
            });
            if (!overlaps || previous.empty()) pool.push_back(k);
        }
        std::string kind = (!pool.empty() && rng.chance(switchChance)) ? pool[size_t(rng.below(int(pool.size())))]
                                                                      : usable[size_t(rng.below(int(usable.size())))];
        kinds.push_back(kind);
        previous = passingShapes(kind, plan.shapes);
    }
    return kinds;
}

// Gated pieces back to back from the start line to the finish, so every gate
// is known from the moment the one before it is passed. Spacing (one gated
// piece's length) is long on easy levels and ever shorter later; a turn
// follows a gate on its own lead-in.
void laySegments(Rng& rng, LevelPlan& plan, int gates, int turns) {
    const int d = plan.difficulty;
    auto gatedLength = [&]() {
        if (d <= 4) return 30;
        if (d <= 10) return rng.chance(0.5) ? 24 : 20;
        if (d <= 16) return rng.chance(0.6) ? 16 : 20;
        return rng.chance(std::min(0.7 + 0.005 * std::max(0, d - 24), 0.9)) ? 12 : 16;
    };
    const int leadIn = d <= 10 ? 20 : 12;
    std::set<int> turnAfter;
    for (int t = 0; t < turns; ++t) turnAfter.insert(std::max(2, (t + 1) * gates / (turns + 1) - 1));
    int heading = 0;  // -1 left, 0 ahead, 1 right: never more than a quarter turn off, so the road cannot cross itself
    // The racers start 22 short of the first gate; the second follows a long
    // piece later in every level, so that the share of the road before it is
    // large enough for the computer jelly's start (its lead curve lets the
    // player lead until then).
    plan.segments.push_back("gated_30");
    for (int g = 1; g < gates; ++g) {
        if (g == 1) {
            plan.segments.push_back("gated_30");
        } else if (turnAfter.count(g)) {
            bool left = heading == 1 ? true : heading == -1 ? false : rng.chance(0.5);
            heading += left ? -1 : 1;
            plan.segments.push_back(std::string("gated_turn_") + (left ? "left_" : "right_") + std::to_string(leadIn));
            ++plan.turns;
        } else {
            plan.segments.push_back("gated_" + std::to_string(gatedLength()));
        }
    }
    plan.segments.push_back("finish");
}

void measure(LevelPlan& plan) {
    plan.roadLength = plan.driveLength = 0;
    for (size_t i = 0; i + 1 < plan.segments.size(); ++i) {
        plan.roadLength += segmentLength(plan.segments[i]);
        plan.driveLength += straightLength(plan.segments[i]);
    }
}

// Each level is at least as long as the one before: lengthen gated straights, spread over the level.
void lengthenTo(LevelPlan& plan, float driveLength) {
    measure(plan);
    for (int k = 0; plan.driveLength < driveLength; ++k) {
        std::vector<size_t> shorter;
        for (size_t i = 1; i < plan.segments.size(); ++i)
            if (plan.segments[i].rfind("gated_", 0) == 0 && straightLength(plan.segments[i]) < 30 && segmentLength(plan.segments[i]) > 0)
                shorter.push_back(i);
        if (shorter.empty())
            throw std::runtime_error("level " + std::to_string(plan.number) + " cannot be made as long as level " + std::to_string(plan.number - 1));
        std::string& piece = plan.segments[shorter[size_t(k * 7 + 3) % shorter.size()]];
        const int* next = std::upper_bound(std::begin(kGatedLengths), std::end(kGatedLengths), int(segmentLength(piece)));
        piece = "gated_" + std::to_string(*next);
        measure(plan);
    }
}

} // namespace

LevelRules LevelRules::fromJson(const nlohmann::json& doc, const std::string& shown) {
    auto fail = [&](const std::string& member, const std::string& what) -> void {
        throw std::runtime_error(shown + ": " + member + ": " + what);
    };
    LevelRules r;
    if (!doc.is_object()) fail("(document)", "expected an object");
    if (!doc.contains("levels") || !doc["levels"].is_number_integer() || doc["levels"].get<int>() < 1)
        fail("levels", "expected a whole number of levels, 1 or more");
    r.levels = doc["levels"].get<int>();
    if (!doc.contains("difficulty") || !doc["difficulty"].is_array() || doc["difficulty"].empty())
        fail("difficulty", "expected [level, difficulty] keys");
    for (const auto& key : doc["difficulty"]) {
        if (!key.is_array() || key.size() != 2 || !key[0].is_number() || !key[1].is_number())
            fail("difficulty", "each key is [level, difficulty], found " + key.dump());
        r.difficulty.emplace_back(key[0].get<float>(), key[1].get<float>());
    }
    for (size_t i = 1; i < r.difficulty.size(); ++i)
        if (r.difficulty[i].first <= r.difficulty[i - 1].first || r.difficulty[i].second < r.difficulty[i - 1].second)
            fail("difficulty", "keys must go up in level and never down in difficulty");
    if (!doc.contains("palettes") || !doc["palettes"].is_array() || doc["palettes"].empty())
        fail("palettes", "expected palette names");
    for (const auto& p : doc["palettes"]) {
        if (!p.is_string()) fail("palettes", "expected a palette name, found " + p.dump());
        r.palettes.push_back(p.get<std::string>());
    }
    if (!doc.contains("kinds") || !doc["kinds"].is_array() || doc["kinds"].empty()) fail("kinds", "expected gate kind names");
    for (const auto& k : doc["kinds"]) {
        if (!k.is_string()) fail("kinds", "expected a gate kind name, found " + k.dump());
        bool known = false;
        std::string names;
        for (const auto& v : gateVariants()) {
            known = known || v.kind == k.get<std::string>();
            names += (names.empty() ? "" : ", ") + v.kind;
        }
        if (!known) fail("kinds", "unknown gate kind " + k.dump() + " (known: " + names + ")");
        r.kinds.push_back(k.get<std::string>());
    }
    for (const auto& row : doc.value("shapes", nlohmann::json::array())) {
        if (!row.is_array() || row.size() != 3) fail("shapes", "each row is three shape names, found " + row.dump());
        std::vector<std::string> shapes;
        for (const auto& s : row) {
            if (!s.is_string() || !isShapeName(s.get<std::string>())) fail("shapes", "unknown shape " + s.dump());
            shapes.push_back(s.get<std::string>());
        }
        r.shapes.push_back(std::move(shapes));
    }
    for (auto& [key, value] : doc.items())
        if (key[0] != '$' && key != "levels" && key != "difficulty" && key != "palettes" && key != "kinds" && key != "shapes")
            fail(key, "unknown member (levels, difficulty, palettes, kinds, shapes)");
    return r;
}

LevelRules LevelRules::load(const std::string& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error(file + ": cannot read the level rules");
    auto doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded()) throw std::runtime_error(file + ": not JSON");
    return fromJson(doc, file);
}

int LevelRules::difficultyAt(int n) const {
    const float x = float(n);
    float d = difficulty.front().second;
    if (x >= difficulty.back().first) d = difficulty.back().second;
    else
        for (size_t i = 1; i < difficulty.size(); ++i)
            if (x < difficulty[i].first) {
                const auto [x0, y0] = difficulty[i - 1];
                const auto [x1, y1] = difficulty[i];
                d = x <= x0 ? y0 : y0 + (y1 - y0) * (x - x0) / (x1 - x0);
                break;
            }
    return std::max(1, int(std::lround(d)));
}

std::vector<std::string> passingShapes(const std::string& kind, const std::vector<std::string>& shapes) {
    std::vector<std::string> out;
    for (JellyState a : gateVariant(kind).accepts)
        for (const auto& s : shapes)
            if (jellyStateName(a) == s && std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
    return out;
}

std::vector<LevelPlan> planLevels(const LevelRules& rules) {
    std::vector<LevelPlan> plans;
    std::set<std::vector<std::string>> usedShapes;
    for (int n = 1; n <= rules.levels; ++n) {
        Rng rng{0x5EED0000ull + uint64_t(n) * 7919ull};
        LevelPlan plan;
        plan.number = n;
        plan.difficulty = rules.difficultyAt(n);
        const int d = plan.difficulty;
        plan.shapes = size_t(n) <= rules.shapes.size() ? rules.shapes[size_t(n) - 1] : pickShapes(rng, rules, usedShapes);
        usedShapes.insert(plan.shapes);
        plan.palette = rules.palettes[size_t(n - 1) % rules.palettes.size()];

        const std::vector<std::string> usable = usableKinds(rules, plan.shapes, d <= 2);
        if (usable.size() < 2) throw std::runtime_error("level " + std::to_string(n) + " has fewer than two usable gate kinds");

        // More gates and turns as the difficulty rises; the caps rise more slowly past step 24.
        const int over = std::max(0, d - 24);
        const int gates = std::min(3 + (d - 1) / 2 + std::max(0, d - 10) / 3, 16 + over / 4);
        const int turns = d < 3 ? 0 : std::min(1 + (d - 3) / 4, 5 + over / 8);
        plan.kinds = chooseKinds(rng, plan, usable, gates);
        laySegments(rng, plan, gates, turns);
        lengthenTo(plan, plans.empty() ? 0 : plans.back().driveLength);
        plans.push_back(std::move(plan));
    }
    return plans;
}

} // namespace trackgen
