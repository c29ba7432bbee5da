#include "content_writer.h"
#include "platform/assets/document_text.h"
#include "game/content/track_layout.h"
#include "game/jelly/jelly_mesh_file.h"
#include "gates.h"
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <set>
#include <sstream>
#include <stdexcept>
#include <tuple>

namespace fs = std::filesystem;
using rt::Vector3;
using namespace content;

namespace trackgen {

namespace {

constexpr float kHalfPi = 1.57079632679f;
constexpr int kGroundLayer = 13, kTurnLayer = 12, kObstacleLayer = 14, kFinishLayer = 15;
constexpr float kFinishLength = 40, kFinishAt = 5;
constexpr float kGateBeforeEnd = 2;
const int kPlainLengths[] = {10, 20, 30};
const int kGatedLengths[] = {12, 16, 20, 24, 30};
const int kTurnLeadIns[] = {12, 20};

// Rounds to 4 decimals so the files read well and stay identical across runs.
double r4(double v) {
    double r = std::round(v * 10000.0) / 10000.0;
    return r == 0 ? 0.0 : r;
}
Json vec(Vector3 v) { return Json::array({r4(v.x), r4(v.y), r4(v.z)}); }
Json colour(float r, float g, float b, float a = 1) { return Json::array({r4(r), r4(g), r4(b), r4(a)}); }

Json node(const std::string& name, const std::string& id = {}) {
    Json o;
    if (!id.empty()) o["id"] = id;
    o["name"] = name;
    return o;
}
void place(Json& o, Vector3 position, float yaw = 0) {
    Json t;
    t["position"] = vec(position);
    if (yaw != 0) t["rotation"] = Json{{"euler", vec({0, yaw, 0})}};
    o["transform"] = t;
}
Json component(const std::string& type, Json fields = Json::object(), const std::string& id = {}) {
    Json c;
    c["type"] = type;
    if (!id.empty()) c["id"] = id;
    if (!fields.empty()) c["fields"] = std::move(fields);
    return c;
}
Json box(Vector3 center, Vector3 size, bool trigger) {
    return component("BoxCollider", Json{{"isTrigger", trigger}, {"center", vec(center)}, {"size", vec(size)}});
}
Json meshObject(const std::string& name, const std::string& id, const std::string& mesh, const std::string& material, int layer) {
    Json o = node(name, id);
    o["layer"] = layer;
    o["components"] = Json::array({component("MeshFilter", Json{{"mesh_", "meshes/track/" + mesh}}),
                                   component("MeshRenderer", Json{{"materials_", Json::array({"materials/" + material})}})});
    return o;
}

struct PaletteDef {
    const char* name;
    float fog[3], skyTop[3], skyBottom[3], road[3], border[3], player[3], enemy[3];
};
const PaletteDef kPalettes[] = {
    {"meadow", {0.74f, 0.87f, 0.98f}, {0.36f, 0.6f, 0.95f}, {0.8f, 0.91f, 1.0f}, {0.94f, 0.88f, 0.76f},
     {0.36f, 0.72f, 0.42f}, {0.98f, 0.45f, 0.56f}, {0.42f, 0.6f, 0.98f}},
    {"sunset", {1.0f, 0.76f, 0.62f}, {0.42f, 0.3f, 0.62f}, {1.0f, 0.72f, 0.56f}, {0.99f, 0.84f, 0.7f},
     {0.92f, 0.42f, 0.35f}, {0.58f, 0.34f, 0.86f}, {0.98f, 0.7f, 0.22f}},
    {"candy", {1.0f, 0.9f, 0.95f}, {0.95f, 0.58f, 0.8f}, {1.0f, 0.91f, 0.96f}, {0.99f, 0.93f, 0.97f},
     {0.5f, 0.85f, 0.78f}, {1.0f, 0.5f, 0.72f}, {0.52f, 0.72f, 1.0f}},
    {"ocean", {0.62f, 0.86f, 0.96f}, {0.1f, 0.44f, 0.8f}, {0.68f, 0.91f, 1.0f}, {0.86f, 0.94f, 0.97f},
     {0.16f, 0.54f, 0.76f}, {1.0f, 0.58f, 0.28f}, {0.32f, 0.84f, 0.68f}},
    {"night", {0.17f, 0.15f, 0.32f}, {0.05f, 0.05f, 0.18f}, {0.32f, 0.24f, 0.48f}, {0.38f, 0.37f, 0.52f},
     {0.88f, 0.76f, 0.3f}, {0.96f, 0.36f, 0.62f}, {0.36f, 0.86f, 0.96f}},
};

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

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

JellyState stateNamed(const std::string& name) {
    for (int i = 0; i < kJellyStateCount; ++i)
        if (jellyStateName(JellyState(i)) == name) return JellyState(i);
    throw std::runtime_error("no jelly shape " + name);
}

std::set<std::string> passing(const std::string& kind, const std::vector<std::string>& shapes) {
    std::set<std::string> out;
    for (JellyState a : gateVariant(kind).accepts)
        for (const auto& s : shapes)
            if (jellyStateName(a) == s) out.insert(s);
    return out;
}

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


} // namespace

std::vector<LevelPlan> planLevels() {
    // Three shapes per level, in shape-index order. The first levels use the three
    // gate families' own shapes; then partners join, which widen some gates to
    // two passing shapes; late levels mix look-alikes and a shape no gate takes.
    static const char* const kShapes[][3] = {
        {"COOKIE", "TREE", "BUTTERFLY"},   {"TREE", "BUTTERFLY", "COOKIE"},  {"BUTTERFLY", "COOKIE", "TREE"},
        {"COOKIE", "BUTTERFLY", "TREE"},   {"COOKIE", "HEARTH", "TREE"},     {"TREE", "TRIANGLE", "BUTTERFLY"},
        {"BUTTERFLY", "STAR", "COOKIE"},   {"TREE", "CYLINDER", "COOKIE"},   {"BUTTERFLY", "RECTANGLE", "TREE"},
        {"COOKIE", "TRAPEZOID", "BUTTERFLY"}, {"TREE", "RECTANGLE", "COOKIE"}, {"TRISTAR", "TREE", "BUTTERFLY"},
        {"STAR", "COOKIE", "BUTTERFLY"},   {"HEARTH", "BUTTERFLY", "TREE"},  {"TRIANGLE", "COOKIE", "TREE"},
        {"TRAPEZOID", "BUTTERFLY", "COOKIE"}, {"SPHERE", "COOKIE", "TREE"},  {"HEXAGON", "BUTTERFLY", "COOKIE"},
        {"STAR", "TRISTAR", "TREE"},       {"TRIANGLE", "HEARTH", "COOKIE"}, {"CUBE", "RECTANGLE", "BUTTERFLY"},
        {"TRAPEZOID", "TRIANGLE", "TREE"}, {"CYLINDER", "STAR", "BUTTERFLY"}, {"HEARTH", "STAR", "TRIANGLE"},
    };
    const int count = int(std::size(kShapes));
    std::vector<LevelPlan> plans;
    for (int n = 1; n <= count; ++n) {
        Rng rng{0x5EED0000ull + uint64_t(n) * 7919ull};
        LevelPlan plan;
        plan.number = n;
        plan.shapes.assign(kShapes[n - 1], kShapes[n - 1] + 3);
        plan.palette = kPalettes[(n - 1) % std::size(kPalettes)].name;

        // Usable kinds: one or two of the level's shapes pass. The first two
        // levels keep to the plain kinds, the next two add variants.
        std::vector<std::string> usable;
        for (const auto& v : gateVariants()) {
            if (v.kind == "NONE") continue;
            bool plain = v.kind.find('_') == std::string::npos;
            if (n <= 2 && !plain) continue;
            size_t k = passing(v.kind, plan.shapes).size();
            if (k >= 1 && k <= 2) usable.push_back(v.kind);
        }
        if (usable.size() < 2) throw std::runtime_error("level " + std::to_string(n) + " has fewer than two usable gate kinds");

        const int gates = std::min(3 + (n - 1) / 2 + std::max(0, n - 10) / 3, 16);
        const int turns = n < 3 ? 0 : std::min(1 + (n - 3) / 4, 5);
        const double switchChance = std::min(0.55 + 0.02 * n, 0.95);  // next gate wants another shape

        std::set<std::string> previous;
        for (int g = 0; g < gates; ++g) {
            std::vector<std::string> pool;
            if (n == 1) pool = {"COOKIE", "TREE", "BUTTERFLY"};
            for (const auto& k : usable) {
                if (n == 1) break;
                std::set<std::string> p = passing(k, plan.shapes);
                bool overlaps = std::any_of(p.begin(), p.end(), [&](const std::string& s) { return previous.count(s) > 0; });
                if (!overlaps || previous.empty()) pool.push_back(k);
            }
            std::string kind = n == 1 ? pool[size_t(g)]
                             : (!pool.empty() && rng.chance(switchChance)) ? pool[size_t(rng.below(int(pool.size())))]
                                                                          : usable[size_t(rng.below(int(usable.size())))];
            plan.kinds.push_back(kind);
            previous = passing(kind, plan.shapes);
        }

        // Gated pieces back to back from the start line to the finish, so every gate
        // is known from the moment the one before it is passed. Spacing (one gated
        // piece's length) is long in the first levels and ever shorter later; a turn
        // follows a gate on its own lead-in.
        auto gatedLength = [&]() {
            if (n <= 4) return 30;
            if (n <= 10) return rng.chance(0.5) ? 24 : 20;
            if (n <= 16) return rng.chance(0.6) ? 16 : 20;
            return rng.chance(0.7) ? 12 : 16;
        };
        const int leadIn = n <= 10 ? 20 : 12;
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
        auto measure = [&] {
            plan.roadLength = plan.driveLength = 0;
            for (size_t i = 0; i + 1 < plan.segments.size(); ++i) {
                plan.roadLength += segmentLength(plan.segments[i]);
                plan.driveLength += straightLength(plan.segments[i]);
            }
        };
        measure();
        // Each level is at least as long as the one before: lengthen gated straights, spread over the level.
        for (int k = 0; !plans.empty() && plan.driveLength < plans.back().driveLength; ++k) {
            std::vector<size_t> shorter;
            for (size_t i = 1; i < plan.segments.size(); ++i)
                if (plan.segments[i].rfind("gated_", 0) == 0 && straightLength(plan.segments[i]) < 30 &&
                    segmentLength(plan.segments[i]) > 0)
                    shorter.push_back(i);
            if (shorter.empty()) throw std::runtime_error("level " + std::to_string(n) + " cannot be made as long as level " + std::to_string(n - 1));
            std::string& piece = plan.segments[shorter[size_t(k * 7 + 3) % shorter.size()]];
            const int* next = std::upper_bound(std::begin(kGatedLengths), std::end(kGatedLengths), int(segmentLength(piece)));
            piece = "gated_" + std::to_string(*next);
            measure();
        }
        plans.push_back(std::move(plan));
    }
    return plans;
}

ContentWriter::ContentWriter(std::string assetRoot) : root_(std::move(assetRoot)) {}

void ContentWriter::clearGenerated() {
    // Stale files from an older table go. The materials folder also holds
    // hand-made materials (the jellies', the particles'): only this tool's go there.
    const std::tuple<const char*, const char*, std::vector<std::string>> owned[] = {
        {"meshes/track", ".mesh", {}},
        {"materials", ".json", {"ground_", "gate_", "sky_", "finish_"}},
        {"templates/track", ".json", {}},
        {"data/palettes", ".json", {}},
        {"data/levels", ".json", {}}};
    for (const auto& [folder, ext, prefixes] : owned) {
        fs::path dir = fs::path(root_) / folder;
        fs::create_directories(dir);
        for (auto& e : fs::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            bool ours = prefixes.empty() || std::any_of(prefixes.begin(), prefixes.end(), [&](const std::string& p) { return name.rfind(p, 0) == 0; });
            if (e.is_regular_file() && e.path().extension() == ext && ours) fs::remove(e.path());
        }
    }
}

void ContentWriter::writeMesh(const std::string& name, const MeshData& data) {
    rt::Mesh mesh(name);
    mesh.setVertices(data.positions);
    mesh.setNormals(data.normals);
    if (data.useColors) mesh.setColors(data.colors);
    mesh.setTriangles(data.indices);
    jelly::writeMeshFile((fs::path(root_) / "meshes/track" / (name + ".mesh")).string(), mesh);
    ++files_;
}

void ContentWriter::writeJson(const std::string& resourcePath, const Json& doc) {
    fs::path file = fs::path(root_) / (resourcePath + ".json");
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << rt::documentText(doc) << "\n";
    if (!out) throw std::runtime_error(file.string() + ": cannot write");
    ++files_;
}

void ContentWriter::writeMaterials() {
    auto lit = [](const float* c) { return Json{{"shader", "Lit"}, {"properties", Json{{"_Color", colour(c[0], c[1], c[2])}}}}; };
    for (const PaletteDef& p : kPalettes) {
        const std::string n = p.name;
        writeJson("materials/ground_road_" + n, lit(p.road));
        writeJson("materials/ground_border_" + n, lit(p.border));
        writeJson("materials/gate_player_" + n, lit(p.player));
        writeJson("materials/gate_enemy_" + n, lit(p.enemy));
        writeJson("materials/sky_" + n,
                  Json{{"shader", "Sky"},
                       {"properties", Json{{"_TopColor", colour(p.skyTop[0], p.skyTop[1], p.skyTop[2])},
                                           {"_BottomColor", colour(p.skyBottom[0], p.skyBottom[1], p.skyBottom[2])},
                                           {"_Spread", 1.6}}}});
    }
    // The finish pieces carry their chequer in vertex colours.
    writeJson("materials/finish_line", Json{{"shader", "Unlit"}, {"properties", Json{{"_Color", colour(1, 1, 1)}}}});
    writeJson("materials/finish_arch", Json{{"shader", "Lit"}, {"properties", Json{{"_Color", colour(1, 1, 1)}}}});
}

void ContentWriter::writeGate() {
    const std::string defaultMaterial = std::string("gate_player_") + kPalettes[0].name;
    Json parts = Json::array(), children = Json::array();
    for (const GateVariant& v : gateVariants()) {
        const std::string id = "v_" + lower(v.kind);
        const std::string mesh = v.accepts.empty() ? "gate_frame" : "gate_" + id.substr(2);
        if (v.accepts.empty()) writeMesh(mesh, gateFrame());
        else {
            Polygon opening;
            for (rt::Vector2 p : openingOutline(v)) opening.push_back(openingPoint(p));
            writeMesh(mesh, gateWall(opening));
        }
        Json accepts = Json::array();
        for (JellyState s : v.accepts) accepts.push_back(jellyStateName(s));
        Json o = meshObject(v.kind, id, mesh, defaultMaterial, kObstacleLayer);
        o["active"] = v.kind == "NONE";
        o["components"][1]["id"] = "r" + id.substr(1);
        o["components"].push_back(component("MeshCollider", Json{{"isTrigger", true}}, "c" + id.substr(1)));
        o["components"].push_back(component("ObstacklePart", Json{{"_type", v.kind},
                                                                  {"_passStateRequirements", accepts},
                                                                  {"_collider", "#c" + id.substr(1)},
                                                                  {"_meshRenderer", "#r" + id.substr(1)}}));
        children.push_back(o);
        parts.push_back("#" + id);
    }
    Json gate = node("Gate", "gate");
    gate["components"] = Json::array({component("Obstacle", Json{{"_obstackleParts", parts}, {"type", "NONE"}, {"_activePart", "#v_none"}})});
    gate["children"] = children;
    writeJson("templates/track/gate", Json{{"$generated", "by track-content; do not edit"}, {"objects", Json::array({gate})}});
}

void ContentWriter::writeSegments() {
    const std::string road = std::string("ground_road_") + kPalettes[0].name, border = std::string("ground_border_") + kPalettes[0].name;
    const float edge = kRoadHalfWidth + kCurbWidth;
    std::set<std::string> written;
    // One ground piece over one or more paths laid end to end (a lead-in and its arc share one piece).
    auto ground = [&](const std::string& meshSuffix, const std::vector<TrackPath>& paths) {
        if (written.insert(meshSuffix).second) {
            MeshData roadData, borderData;
            for (const TrackPath& path : paths) {
                roadData.append(roadMesh(path));
                borderData.append(borderMesh(path));
            }
            writeMesh("road_" + meshSuffix, roadData);
            writeMesh("border_" + meshSuffix, borderData);
        }
        Json g = node("Ground", "ground");
        g["layer"] = kGroundLayer;
        g["components"] = Json::array({component("GroundPart", Json{{"_swapMaterials", Json::array({"#road", "#border"})}})});
        g["children"] = Json::array({meshObject("Road", "road", "road_" + meshSuffix, road, kGroundLayer),
                                     meshObject("Border", "border", "border_" + meshSuffix, border, kGroundLayer)});
        int colliders = 0;
        for (const TrackPath& path : paths) {
            if (path.kind == TrackPath::Kind::Straight) {
                // One thin solid under the whole straight for the racers' downward ray.
                Json b = box({0, -kGroundDepth / 2, path.start + path.length / 2}, {2 * edge, kGroundDepth, path.length}, false);
                if (paths.size() == 1) g["components"].push_back(b);
                else {
                    Json c = node("Collider " + std::to_string(++colliders));
                    c["layer"] = kGroundLayer;
                    c["components"] = Json::array({b});
                    g["children"].push_back(c);
                }
                continue;
            }
            // Boxes round the arc, each long enough to overlap its neighbours at the outer edge.
            const int pieces = 12;
            const float step = kHalfPi / pieces, outer = kTurnRadius + edge;
            const float length = 2 * outer * std::tan(step / 2) * 1.1f;
            for (int k = 0; k < pieces; ++k) {
                float s = path.length * (float(k) + 0.5f) / float(pieces);
                float yaw = (s / kTurnRadius) * 57.2957795f * (path.kind == TrackPath::Kind::LeftTurn ? -1.0f : 1.0f);
                Json c = node("Collider " + std::to_string(++colliders));
                c["layer"] = kGroundLayer;
                place(c, path.point(0, s), yaw);
                c["components"] = Json::array({box({0, -kGroundDepth / 2, 0}, {2 * edge, kGroundDepth, length}, false)});
                g["children"].push_back(c);
            }
        }
        return g;
    };
    auto segment = [&](const std::string& name, const std::string& title, Json fields, Json children, Vector3 end, float endYaw) {
        Json e = node("End", "end");
        place(e, end, endYaw);
        children.push_back(e);
        Json root = node(title, "segment");
        fields["_parts"] = Json::array({"#ground"});
        fields["_partEnd"] = "#end";
        Json ordered{{"_parts", fields["_parts"]}, {"_partEnd", "#end"}};
        for (auto& [k, v] : fields.items())
            if (k != "_parts" && k != "_partEnd") ordered[k] = v;
        root["components"] = Json::array({component("LevelPart", ordered)});
        root["children"] = children;
        writeJson("templates/track/" + name, Json{{"$generated", "by track-content; do not edit"}, {"objects", Json::array({root})}});
    };
    // Both lanes' gates `at` along the piece.
    const Json gateFields{{"_obstaclePlayer", "#playerGate"}, {"_obstacleEnemy", "#enemyGate"}};
    auto gates = [&](Json& children, float at) {
        for (auto [name, id, x] : {std::tuple{"PlayerGate", "playerGate", kPlayerLaneX}, std::tuple{"EnemyGate", "enemyGate", kEnemyLaneX}}) {
            Json g = node(name, id);
            place(g, {x, 0, at});
            // The template entry's keys in a stable order: id, template, name, transform.
            children.push_back(Json{{"id", id}, {"template", "templates/track/gate"}, {"name", name}, {"transform", g["transform"]}});
        }
    };
    // The lane's turn triggers at the start of the arc `p`.
    auto turnSignals = [&](Json& children, const TrackPath& p, bool left) {
        const float yaw = left ? -90.0f : 90.0f;
        const Vector3 centre(left ? -kTurnRadius : kTurnRadius, 0, p.start);
        for (auto [lane, target, prefix] : {std::tuple{kPlayerLaneX, "PLAYER", "player"}, std::tuple{kEnemyLaneX, "ENEMY", "enemy"}}) {
            const Vector3 at = p.point(lane, 0);
            const std::string p0 = prefix;
            Json signal = node(p0 == "player" ? "PlayerTurn" : "EnemyTurn", p0 + "Turn");
            signal["layer"] = kTurnLayer;
            place(signal, at);
            signal["components"] = Json::array({box({0, 1, 0}, {3.0f, 2, 0.5f}, true)});
            signal["components"][0]["id"] = p0 + "Trigger";
            signal["components"].push_back(component("TurnSignal", Json{{"_outTransform", "#" + p0 + "Out"},
                                                                       {"_turnCenter", "#" + p0 + "Center"},
                                                                       {"_collider", "#" + p0 + "Trigger"},
                                                                       {"_target", target}}));
            Json c = node("TurnCenter", p0 + "Center");
            place(c, centre - at);
            Json out = node("Out", p0 + "Out");
            place(out, p.point(lane, p.length) - at, yaw);
            signal["children"] = Json::array({c, out});
            children.push_back(signal);
        }
    };

    for (int L : kPlainLengths) {
        TrackPath p = TrackPath::straight(float(L));
        segment("straight_" + std::to_string(L), "Straight " + std::to_string(L), Json::object(),
                Json::array({ground("straight_" + std::to_string(L), {p})}), {0, 0, float(L)}, 0);
    }
    // Gated pieces carry their gate near the far end: gates on pieces laid back to
    // back are one piece length apart, and a racer thrown back from a gate stays
    // on the gate's own piece (which keeps that gate as its next one).
    for (int L : kGatedLengths) {
        TrackPath p = TrackPath::straight(float(L));
        Json children = Json::array({ground("straight_" + std::to_string(L), {p})});
        gates(children, float(L) - kGateBeforeEnd);
        segment("gated_" + std::to_string(L), "Gated " + std::to_string(L), gateFields, children, {0, 0, float(L)}, 0);
    }
    for (bool left : {true, false}) {
        const std::string side = left ? "left" : "right";
        const float yaw = left ? -90.0f : 90.0f;
        TrackPath p = TrackPath::turn(left);
        Json children = Json::array({ground("turn_" + side, {p})});
        turnSignals(children, p, left);
        segment("turn_" + side, left ? "Turn Left" : "Turn Right", Json::object(), children, p.point(0, p.length), yaw);
        // A gate on a straight lead-in, then the arc: the gate chain runs on through turns.
        for (int L : kTurnLeadIns) {
            TrackPath lead = TrackPath::straight(float(L)), arc = TrackPath::turn(left, float(L));
            const std::string name = "turn_" + side + "_" + std::to_string(L);
            Json gated = Json::array({ground(name, {lead, arc})});
            gates(gated, float(L) - kGateBeforeEnd);
            turnSignals(gated, arc, left);
            segment("gated_" + name, std::string("Gated Turn ") + (left ? "Left " : "Right ") + std::to_string(L), gateFields,
                    gated, arc.point(0, arc.length), yaw);
        }
    }
    {
        TrackPath p = TrackPath::straight(kFinishLength);
        writeMesh("finish_line", finishLineMesh(0));
        writeMesh("finish_arch", finishArchMesh(0));
        Json finish = node("Finish", "finish");
        finish["layer"] = kFinishLayer;
        place(finish, {0, 0, kFinishAt});
        finish["components"] = Json::array({component("FinishTrigger"), box({0, 1.5f, 0}, {2 * kRoadHalfWidth, 3, 0.5f}, true)});
        finish["children"] = Json::array({meshObject("Line", "line", "finish_line", "finish_line", 0),
                                          meshObject("Arch", "arch", "finish_arch", "finish_arch", 0)});
        segment("finish", "Finish", Json::object(), Json::array({ground("straight_" + std::to_string(int(kFinishLength)), {p}), finish}),
                {0, 0, kFinishLength}, 0);
    }
}

void ContentWriter::writePalettes() {
    for (const PaletteDef& p : kPalettes) {
        const std::string n = p.name;
        writeJson("data/palettes/" + n,
                  Json{{"type", "ColorPalette"},
                       {"_fogColor", colour(p.fog[0], p.fog[1], p.fog[2])},
                       {"_skyboxMaterial", "materials/sky_" + n},
                       {"_obstacklePlayerMaterial", "materials/gate_player_" + n},
                       {"_obstackleEnemyMaterial", "materials/gate_enemy_" + n},
                       {"_groundMaterials", Json::array({"materials/ground_road_" + n, "materials/ground_border_" + n})},
                       {"_terrainMaterial", "materials/terrain/" + n}});
    }
}

void ContentWriter::writeLevels() {
    levels_ = planLevels();
    for (const LevelPlan& plan : levels_) {
        Json parts = Json::array(), states = Json::array();
        for (const auto& s : plan.segments) parts.push_back("templates/track/" + s);
        for (const auto& s : plan.shapes) states.push_back("data/jelly/states/" + lowerName(stateNamed(s)));
        std::ostringstream name;
        name << "data/levels/level_" << std::setw(2) << std::setfill('0') << plan.number;
        writeJson(name.str(), Json{{"type", "LevelData"},
                                   {"_levelParts", parts},
                                   {"_jellyStates", states},
                                   {"_obstacles", plan.kinds},
                                   {"_playerPosX", r4(kPlayerLaneX)},
                                   {"_enemyPosX", r4(kEnemyLaneX)},
                                   {"_colorPallete", "data/palettes/" + plan.palette}});
    }
}

void ContentWriter::writeAll() {
    for (const GateVariant& v : gateVariants()) {
        auto stray = strayFits(v);
        if (!stray.empty()) throw std::runtime_error("gate " + v.kind + ": " + jellyStateName(stray[0]) + " fits its opening but is not accepted");
    }
    clearGenerated();
    writeMaterials();
    writeGate();
    writeSegments();
    writePalettes();
    writeLevels();
}

void ContentWriter::printReport(std::ostream& out) const {
    for (const GateVariant& v : gateVariants()) {
        out << std::left << std::setw(18) << v.kind;
        for (JellyState s : v.accepts) out << " " << jellyStateName(s);
        out << "\n";
    }
    for (const LevelPlan& p : levels_) {
        out << "level " << std::setw(2) << p.number << "  road " << std::setw(4) << p.roadLength << "  driven " << std::setw(4) << p.driveLength << "  gates " << std::setw(2)
            << p.kinds.size() << "  turns " << p.turns << "  " << p.palette << "  shapes";
        for (auto& s : p.shapes) out << " " << s;
        out << "\n    kinds";
        for (auto& k : p.kinds) out << " " << k << "(" << passing(k, p.shapes).size() << ")";
        out << "\n";
    }
}

} // namespace trackgen
