#include "content_writer.h"
#include "platform/assets/document_text.h"
#include "game/content/track_layout.h"
#include "game/jelly/jelly_mesh_file.h"
#include "gates.h"
#include "game/race/gate_kinds.h"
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
const int kGatedLengths[] = {12, 16, 20, 24, 30};  // the level plan picks among these too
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
    return component("BoxCollider", Json{{"_isTrigger", trigger}, {"_center", vec(center)}, {"_size", vec(size)}});
}
Json meshObject(const std::string& name, const std::string& id, const std::string& mesh, const std::string& material, int layer) {
    Json o = node(name, id);
    o["layer"] = layer;
    o["components"] = Json::array({component("MeshFilter", Json{{"_mesh", "meshes/track/" + mesh}}),
                                   component("MeshRenderer", Json{{"_materials", Json::array({"materials/" + material})}})});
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

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}


} // namespace


ContentWriter::ContentWriter(std::string assetRoot, bool dryRun) : root_(assetRoot), files_(assetRoot, dryRun) {}

std::string ContentWriter::levelPath(int number) {
    std::ostringstream name;
    name << "data/levels/level_" << std::setw(2) << std::setfill('0') << number;
    return name.str();
}

void ContentWriter::writeMesh(const std::string& name, const MeshData& data) {
    rt::Mesh mesh(name);
    mesh.setVertices(data.positions);
    mesh.setNormals(data.normals);
    if (data.useColors) mesh.setColors(data.colors);
    mesh.setTriangles(data.indices);
    files_.write("meshes/track/" + name + ".mesh", jelly::meshFileBytes(mesh));
}

bool ContentWriter::writeJson(const std::string& resourcePath, Json doc) {
    Json marked{{"$generated", kGeneratedMark}};
    for (auto& [k, v] : doc.items())
        if (k != "$generated") marked[k] = std::move(v);
    return files_.write(resourcePath + ".json", rt::documentText(marked) + "\n");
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
        o["components"].push_back(component("MeshCollider", Json{{"_isTrigger", true}}, "c" + id.substr(1)));
        o["components"].push_back(component("ObstacklePart", Json{{"_type", v.kind},
                                                                  {"_passStateRequirements", accepts},
                                                                  {"_collider", "#c" + id.substr(1)},
                                                                  {"_meshRenderer", "#r" + id.substr(1)}}));
        children.push_back(o);
        parts.push_back("#" + id);
    }
    Json gate = node("Gate", "gate");
    gate["components"] = Json::array({component("Obstacle", Json{{"_obstackleParts", parts}, {"_type", "NONE"}, {"_activePart", "#v_none"}})});
    gate["children"] = children;
    writeJson("templates/track/gate", Json{{"$generated", "by track-content; do not edit"}, {"objects", Json::array({gate})}});
}

// The segment templates, written piece kind by piece kind.
struct SegmentWriter {
    ContentWriter& w;
    std::set<std::string> meshesWritten;
    const std::string road = std::string("ground_road_") + kPalettes[0].name;
    const std::string border = std::string("ground_border_") + kPalettes[0].name;
    const float edge = kRoadHalfWidth + kCurbWidth;
    const Json gateFields{{"_obstaclePlayer", "#playerGate"}, {"_obstacleEnemy", "#enemyGate"}};

    // The thin solids under a ground piece for the racers' downward ray: one box
    // under a straight, boxes round an arc overlapping their neighbours at the outer edge.
    void groundColliders(Json& g, const std::vector<TrackPath>& paths) {
        int colliders = 0;
        for (const TrackPath& path : paths) {
            if (path.kind == TrackPath::Kind::Straight) {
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
    }

    // One ground piece over one or more paths laid end to end (a lead-in and its arc share one piece).
    Json ground(const std::string& meshSuffix, const std::vector<TrackPath>& paths) {
        if (meshesWritten.insert(meshSuffix).second) {
            MeshData roadData, borderData;
            for (const TrackPath& path : paths) {
                roadData.append(roadMesh(path));
                borderData.append(borderMesh(path));
            }
            w.writeMesh("road_" + meshSuffix, roadData);
            w.writeMesh("border_" + meshSuffix, borderData);
        }
        Json g = node("Ground", "ground");
        g["layer"] = kGroundLayer;
        g["components"] = Json::array({component("GroundPart", Json{{"_swapMaterials", Json::array({"#road", "#border"})}})});
        g["children"] = Json::array({meshObject("Road", "road", "road_" + meshSuffix, road, kGroundLayer),
                                     meshObject("Border", "border", "border_" + meshSuffix, border, kGroundLayer)});
        groundColliders(g, paths);
        return g;
    }

    void segment(const std::string& name, const std::string& title, Json fields, Json children, Vector3 end, float endYaw) {
        Json e = node("End", "end");
        place(e, end, endYaw);
        children.push_back(e);
        Json root = node(title, "segment");
        Json ordered{{"_parts", Json::array({"#ground"})}, {"_partEnd", "#end"}};
        for (auto& [k, v] : fields.items()) ordered[k] = v;
        root["components"] = Json::array({component("LevelPart", ordered)});
        root["children"] = children;
        w.writeJson("templates/track/" + name, Json{{"objects", Json::array({root})}});
    }

    // Both lanes' gates `at` along the piece.
    void gates(Json& children, float at) {
        for (auto [name, id, x] : {std::tuple{"PlayerGate", "playerGate", kPlayerLaneX}, std::tuple{"EnemyGate", "enemyGate", kEnemyLaneX}}) {
            Json g = node(name, id);
            place(g, {x, 0, at});
            // The template entry's keys in a stable order: id, template, name, transform.
            children.push_back(Json{{"id", id}, {"template", "templates/track/gate"}, {"name", name}, {"transform", g["transform"]}});
        }
    }

    // The lane's turn triggers at the start of the arc `p`.
    void turnSignals(Json& children, const TrackPath& p, bool left) {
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
    }

    void straights() {
        for (int L : kPlainLengths) {
            TrackPath p = TrackPath::straight(float(L));
            segment("straight_" + std::to_string(L), "Straight " + std::to_string(L), Json::object(),
                    Json::array({ground("straight_" + std::to_string(L), {p})}), {0, 0, float(L)}, 0);
        }
    }

    // Gated pieces carry their gate near the far end: gates on pieces laid back to
    // back are one piece length apart, and a racer thrown back from a gate stays
    // on the gate's own piece (which keeps that gate as its next one).
    void gatedStraights() {
        for (int L : kGatedLengths) {
            TrackPath p = TrackPath::straight(float(L));
            Json children = Json::array({ground("straight_" + std::to_string(L), {p})});
            gates(children, float(L) - kGateBeforeEnd);
            segment("gated_" + std::to_string(L), "Gated " + std::to_string(L), gateFields, children, {0, 0, float(L)}, 0);
        }
    }

    void turns(bool left) {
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

    void finish() {
        TrackPath p = TrackPath::straight(kFinishLength);
        w.writeMesh("finish_line", finishLineMesh(0));
        w.writeMesh("finish_arch", finishArchMesh(0));
        Json f = node("Finish", "finish");
        f["layer"] = kFinishLayer;
        place(f, {0, 0, kFinishAt});
        f["components"] = Json::array({component("FinishTrigger"), box({0, 1.5f, 0}, {2 * kRoadHalfWidth, 3, 0.5f}, true)});
        f["children"] = Json::array({meshObject("Line", "line", "finish_line", "finish_line", 0),
                                     meshObject("Arch", "arch", "finish_arch", "finish_arch", 0)});
        segment("finish", "Finish", Json::object(), Json::array({ground("straight_" + std::to_string(int(kFinishLength)), {p}), f}),
                {0, 0, kFinishLength}, 0);
    }
};

void ContentWriter::writeSegments() {
    SegmentWriter s{*this};
    s.straights();
    s.gatedStraights();
    s.turns(true);
    s.turns(false);
    s.finish();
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
    for (const LevelPlan& plan : levels_) {
        Json parts = Json::array(), states = Json::array();
        for (const auto& s : plan.segments) parts.push_back("templates/track/" + s);
        for (const auto& s : plan.shapes) states.push_back("data/jelly/states/" + lower(s));
        writeJson(levelPath(plan.number), Json{{"type", "LevelData"},
                                               {"_levelParts", parts},
                                               {"_jellyStates", states},
                                               {"_obstacles", plan.kinds},
                                               {"_playerPosX", r4(kPlayerLaneX)},
                                               {"_enemyPosX", r4(kEnemyLaneX)},
                                               {"_colorPallete", "data/palettes/" + plan.palette}});
    }
}

constexpr const char* kLevelListMark = "by track-content; add your own levels' paths anywhere: they stay where you put them";

// The list holds the generated levels in order; an entry of a designer's own
// level stays at its place in the list.
void ContentWriter::writeLevelList() {
    std::vector<std::pair<size_t, std::string>> own;
    const fs::path listFile = fs::path(root_) / (std::string(kLevelList) + ".json");
    if (fs::exists(listFile)) {
        std::ifstream in(listFile);
        auto old = nlohmann::json::parse(in, nullptr, false);
        if (old.is_discarded() || !old.is_object() || !old.contains("_levels") || !old["_levels"].is_array())
            throw std::runtime_error(listFile.string() + ": field '_levels': expected the list of level paths; mend or remove the file");
        const auto& entries = old["_levels"];
        for (size_t i = 0; i < entries.size(); ++i) {
            if (!entries[i].is_string()) continue;
            const std::string path = entries[i].get<std::string>();
            const fs::path file = fs::path(root_) / (path + ".json");
            // A dropped generated level may be gone already; a designer's file at a generated name stays theirs.
            const bool generated = fs::exists(file) ? GeneratedFiles::isGeneratedDocument(file) : path.rfind("data/levels/level_", 0) == 0;
            if (!generated) own.emplace_back(i, path);
        }
    }
    std::vector<std::string> list;
    for (const LevelPlan& plan : levels_) {
        const std::string path = levelPath(plan.number);
        if (files_.changes().at(path + ".json") != GeneratedFiles::Change::Kept) list.push_back(path);
    }
    for (const auto& [at, path] : own) list.insert(list.begin() + std::ptrdiff_t(std::min(at, list.size())), path);
    // One level a line, so a designer sees where to put theirs.
    std::string text = "{\n  \"$generated\": " + Json(kLevelListMark).dump() + ",\n  \"type\": \"LevelList\",\n  \"_levels\": [\n";
    for (size_t i = 0; i < list.size(); ++i) text += "    " + Json(list[i]).dump() + (i + 1 < list.size() ? ",\n" : "\n");
    files_.write(std::string(kLevelList) + ".json", text + "  ]\n}\n");
}

void ContentWriter::writeAll() {
    // Read and planned first: bad rules stop the run before anything is written.
    loadGateVariants(root_);
    levels_ = planLevels(LevelRules::load((fs::path(root_) / "data/content/level_rules.json").string()));
    for (const GateVariant& v : gateVariants()) {
        auto stray = strayFits(v);
        if (!stray.empty())
            throw std::runtime_error(std::string(kGateKindTable) + ".json: gate kind " + v.kind + ": " + jellyStateName(stray[0]) +
                                     " fits its opening but is not in its _accepts");
        for (JellyState s : v.accepts)
            if (!fitsThrough(s, openingOutline(v)))
                throw std::runtime_error(std::string(kGateKindTable) + ".json: gate kind " + v.kind + ": " + jellyStateName(s) +
                                         " is in its _accepts but does not fit its _opening");
    }
    writeMaterials();
    writeGate();
    writeSegments();
    writePalettes();
    writeLevels();
    writeLevelList();
    files_.removeStale({"meshes/track", "materials", "templates/track", "data/palettes", "data/levels"});
    files_.writeManifests();
}

void ContentWriter::printReport(std::ostream& out) const {
    for (const GateVariant& v : gateVariants()) {
        out << std::left << std::setw(18) << v.kind;
        for (JellyState s : v.accepts) out << " " << jellyStateName(s);
        out << "\n";
    }
    for (const LevelPlan& p : levels_) {
        out << "level " << std::setw(3) << p.number << "  difficulty " << std::setw(2) << p.difficulty << "  road " << std::setw(4)
            << p.roadLength << "  driven " << std::setw(4) << p.driveLength << "  gates " << std::setw(2) << p.kinds.size() << "  turns "
            << p.turns << "  " << p.palette << "  shapes";
        for (auto& s : p.shapes) out << " " << s;
        out << "\n    kinds";
        for (auto& k : p.kinds) out << " " << k << "(" << passingShapes(k, p.shapes).size() << ")";
        out << "\n";
    }
}

} // namespace trackgen
