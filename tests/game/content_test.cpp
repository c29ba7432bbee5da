// The generated track content: every template and record loads through the
// document loader, gate openings let exactly their accepted shapes through,
// segments join up, and levels grow.
#include "game/content/track_layout.h"
#include "game/jelly/shape_outlines.h"
#include "game/race/color_palette.h"
#include "game/race/finish_trigger.h"
#include "game/race/ground_part.h"
#include "game/race/jelly_racer.h"
#include "game/race/level_data.h"
#include "game/race/level_list.h"
#include "game/race/level_part.h"
#include "game/race/obstacle.h"
#include "game/race/turn_signal.h"
#include "platform/assets/assets.h"
#include "platform/assets/document.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/render/renderer.h"
#include "platform/runtime/runtime.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

using namespace rt;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> resources(const std::string& folder) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(fs::path(Assets::root()) / folder))
        if (e.path().extension() == ".json") out.push_back(folder + "/" + e.path().stem().string());
    std::sort(out.begin(), out.end());
    return out;
}

// The shipped levels in playing order.
std::vector<std::shared_ptr<LevelData>> listedLevels() { return Assets::load<LevelList>("data/levels/level_list")->levels(); }

class ContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setStderrEnabled(false);
        Runtime::create({.fixedStep = true});
    }
    void TearDown() override { Runtime::shutdown(); }
};

TEST_F(ContentTest, EveryTemplateAndRecordLoads) {
    auto templates = resources("templates/track");
    ASSERT_GE(templates.size(), 10u);
    for (const auto& path : templates) {
        SCOPED_TRACE(path);
        GameObject* built = nullptr;
        EXPECT_NO_THROW(built = &instantiate(*Assets::load<Template>(path)));
        if (!built) continue;
        // Every renderer has its mesh and material.
        for (auto* r : built->getComponentsInChildren<MeshRenderer>(true)) {
            EXPECT_TRUE(r->sharedMaterial()) << r->gameObject().name();
            auto* f = r->gameObject().getComponent<MeshFilter>();
            ASSERT_TRUE(f && f->sharedMesh()) << r->gameObject().name();
            EXPECT_GT(f->sharedMesh()->vertexCount(), 0);
        }
        if (path != "templates/track/gate") {
            auto* part = built->getComponent<LevelPart>();
            ASSERT_TRUE(part && part->partEnd());
            ASSERT_EQ(part->parts().size(), 1u);
            EXPECT_EQ(part->parts()[0]->swapMaterials().size(), 2u);
            EXPECT_EQ(bool(part->obstaclePlayer()), bool(part->obstacleEnemy()));
        }
    }
    auto palettes = resources("data/palettes");
    EXPECT_GE(palettes.size(), 4u);
    for (const auto& path : palettes) {
        SCOPED_TRACE(path);
        auto p = Assets::load<ColorPalette>(path);
        EXPECT_TRUE(p->skyboxMaterial() && p->obstacklePlayerMaterial() && p->obstackleEnemyMaterial());
        EXPECT_EQ(p->groundMaterials().size(), 2u);
    }
    // The list holds as many levels as the rules ask for, and every level document is in it.
    const auto levels = listedLevels();
    std::ifstream rules(fs::path(Assets::root()) / "data/content/level_rules.json");
    EXPECT_EQ(int(levels.size()), nlohmann::json::parse(rules)["levels"].get<int>());
    std::set<std::string> inList;
    for (const auto& level : levels) inList.insert(level->assetPath());
    for (const auto& path : resources("data/levels")) {
        if (path != "data/levels/level_list") EXPECT_TRUE(inList.count(path)) << path;
    }
    for (const auto& level : levels) {
        SCOPED_TRACE(level->assetPath());
        EXPECT_EQ(level->jellyStates().size(), 3u);
        EXPECT_FLOAT_EQ(level->playerPosX(), content::kPlayerLaneX);
        EXPECT_FLOAT_EQ(level->enemyPosX(), content::kEnemyLaneX);
        EXPECT_TRUE(level->colorPallete());
    }
}

// A ray straight along the road through the wall at a point of its plane.
bool wallBlocks(const MeshCollider& wall, Vector2 p) {
    RaycastHit hit;
    Vector3 origin = wall.transform().position() + Vector3(p.x, p.y, -2);
    return wall.raycast(Ray(origin, Vector3::forward()), 4, hit);
}

// Through the real mesh: every accepted shape, slightly inset, passes the
// opening; every other shape, slightly grown, touches the wall somewhere.
TEST_F(ContentTest, GateOpeningsFitExactlyTheAcceptedShapes) {
    GameObject& gate = instantiate(*Assets::load<Template>("templates/track/gate"));
    auto* obstacle = gate.getComponent<Obstacle>();
    ASSERT_TRUE(obstacle);
    std::set<ObstackleType> kinds;
    for (auto& ref : obstacle->obstackleParts()) {
        ObstacklePart* part = ref.get();
        ASSERT_TRUE(part);
        kinds.insert(part->type());
        SCOPED_TRACE(obstackleTypeName(part->type()));
        obstacle->setObstacleType(part->type());
        MeshCollider* wall = part->collider();
        ASSERT_TRUE(wall && wall->hasMesh());
        EXPECT_EQ(part->gameObject().layer(), 14);
        EXPECT_TRUE(wall->isTrigger);
        const auto& accepts = part->passStateRequirements();
        if (part->type() == ObstackleType::NONE) {
            EXPECT_TRUE(accepts.empty());
            continue;
        }
        ASSERT_TRUE(accepts.size() == 1 || accepts.size() == 2);
        const Bounds b = wall->bounds();
        EXPECT_NEAR(b.size().x, content::kGateWidth, 1e-3f);
        EXPECT_NEAR(b.size().y, content::kGateHeight, 1e-3f);
        for (int s = 0; s < kJellyStateCount; ++s) {
            const JellyState state = JellyState(s);
            const bool accepted = std::find(accepts.begin(), accepts.end(), state) != accepts.end();
            const auto& outline = shapeOutline(state);
            bool blocked = false;
            for (size_t i = 0, n = outline.size(); i < n; ++i) {
                // Off each corner along its inward (accepted) or outward bisector.
                Vector2 a = outline[(i + n - 1) % n], q = outline[i], c = outline[(i + 1) % n];
                Vector2 e0 = (q - a).normalized(), e1 = (c - q).normalized();
                Vector2 inward = (Vector2(-e0.y, e0.x) + Vector2(-e1.y, e1.x)).normalized();
                Vector2 probe = q + inward * (accepted ? 0.004f : -0.02f);
                // At needle-sharp tips the offset can cross to the other side; such probes say nothing.
                if (outlineContains(outline, probe) != accepted) continue;
                blocked = blocked || wallBlocks(*wall, content::openingPoint(probe));
            }
            EXPECT_EQ(blocked, !accepted) << jellyStateName(state);
        }
        // Beside the opening the wall is solid.
        EXPECT_TRUE(wallBlocks(*wall, {-content::kGateWidth / 2 + 0.1f, content::kGateHeight - 0.1f}));
    }
    EXPECT_EQ(kinds.size(), 16u);  // NONE and the three families' five kinds each
}

// Each piece ends where its turn triggers say the racers come out, and the
// ground under every lane is found by a downward ray.
TEST_F(ContentTest, TurnsEndWhereTheirArcsEnd) {
    for (const char* path : {"templates/track/turn_left", "templates/track/turn_right", "templates/track/gated_turn_left_12",
                             "templates/track/gated_turn_right_20"}) {
        SCOPED_TRACE(path);
        GameObject& seg = instantiate(*Assets::load<Template>(path));
        Runtime::current().tick();  // starts the turn signals
        auto* part = seg.getComponent<LevelPart>();
        EXPECT_FLOAT_EQ(part->roadLength(), 0);
        auto signals = seg.getComponentsInChildren<TurnSignal>();
        ASSERT_EQ(signals.size(), 2u);
        std::set<RacerType> targets;
        for (TurnSignal* t : signals) {
            targets.insert(t->target());
            EXPECT_EQ(t->gameObject().layer(), 12);
            const float lane = t->target() == RacerType::PLAYER ? content::kPlayerLaneX : content::kEnemyLaneX;
            EXPECT_NEAR(t->transform().position().x, lane, 1e-4f);
            // The out point is a quarter turn round the centre, level with the end marker's lane.
            Vector3 out = t->outTransform()->position(), centre = t->turnCenter()->position();
            EXPECT_NEAR(Vector3::distance(out, centre), t->turnRadius, 1e-3f);
            EXPECT_NEAR(t->turnPerimeter, t->turnRadius * 6.2831855f * 0.25f, 1e-3f);
            Vector3 end = part->partEnd()->position();
            Vector3 right = part->partEnd()->rotation() * Vector3::right();
            EXPECT_LT(Vector3::distance(out, end + right * lane), 1e-3f);
            EXPECT_NEAR(Vector3::dot(t->outTransform()->rotation() * Vector3::forward(),
                                     part->partEnd()->rotation() * Vector3::forward()), 1, 1e-4f);
            // Ground along the lane's arc.
            for (int k = 0; k <= 8; ++k) {
                float a = 1.5707963f * float(k) / 8;
                Vector3 from = t->transform().position() - centre;
                Vector3 p = centre + Quaternion::euler(0, (std::string(path).find("left") != std::string::npos ? -1.0f : 1.0f) * a * 57.29578f, 0) * from;
                RaycastHit hit;
                EXPECT_TRUE(Physics::raycast(Ray(p + Vector3(0, 1, 0), Vector3::down()), hit, 3, 1 << 13)) << k;
            }
        }
        EXPECT_EQ(targets.size(), 2u);
        destroyImmediate(seg);
    }
}

TEST_F(ContentTest, FinishSpansBothLanes) {
    GameObject& seg = instantiate(*Assets::load<Template>("templates/track/finish"));
    auto* finish = seg.getComponentInChildren<FinishTrigger>();
    ASSERT_TRUE(finish);
    EXPECT_EQ(finish->gameObject().layer(), 15);
    auto* box = finish->gameObject().getComponent<BoxCollider>();
    ASSERT_TRUE(box && box->isTrigger);
    Bounds b = box->bounds();
    EXPECT_LT(b.min().x, content::kPlayerLaneX - 1);
    EXPECT_GT(b.max().x, content::kEnemyLaneX + 1);
}

// In list order, later levels are never shorter, have more gates and more turns,
// no level repeats an earlier one, and every gate lets one or two of the level's
// shapes through.
TEST_F(ContentTest, LevelsGrowAndEveryGateHasAWayThrough) {
    auto gate = Assets::load<Template>("templates/track/gate");
    GameObject& g = instantiate(*gate);
    std::map<ObstackleType, std::vector<JellyState>> accepts;
    for (auto& ref : g.getComponent<Obstacle>()->obstackleParts()) accepts[ref->type()] = ref->passStateRequirements();

    float lastLength = 0;
    size_t firstGates = 0, lastGates = 0;
    int firstTurns = -1, lastTurns = 0;
    std::set<std::string> seen;
    for (const auto& level : listedLevels()) {
        SCOPED_TRACE(level->assetPath());
        float length = 0;
        int turns = 0;
        size_t gated = 0;
        const auto& parts = level->levelParts();
        for (size_t i = 0; i < parts.size(); ++i) {
            const std::string& p = parts[i]->path();
            if (p.find("turn_") != std::string::npos) ++turns;
            if (p.find("gated_") != std::string::npos) ++gated;
            // Straight road driven: a piece's trailing number (a turn's lead-in too).
            const std::string last = p.substr(p.rfind('_') + 1);
            if (i + 1 < parts.size() && std::isdigit(static_cast<unsigned char>(last[0]))) length += std::stof(last);
        }
        EXPECT_EQ(parts.back()->path(), "templates/track/finish");
        std::string identity;
        for (auto& p : parts) identity += p->path() + " ";
        for (auto& st : level->jellyStates()) identity += st->assetPath() + " ";
        for (ObstackleType k : level->obstacles()) identity += obstackleTypeName(k) + " ";
        EXPECT_TRUE(seen.insert(identity).second) << "repeats an earlier level";
        EXPECT_EQ(gated, level->obstacles().size());
        EXPECT_GE(length, lastLength);
        lastLength = length;
        if (firstTurns < 0) firstTurns = turns, firstGates = gated;
        lastTurns = turns, lastGates = gated;
        for (ObstackleType kind : level->obstacles()) {
            ASSERT_TRUE(accepts.count(kind)) << obstackleTypeName(kind);
            int passing = 0;
            for (auto& s : level->jellyStates()) passing += std::count(accepts[kind].begin(), accepts[kind].end(), s->jellyState());
            EXPECT_TRUE(passing == 1 || passing == 2) << obstackleTypeName(kind);
        }
    }
    EXPECT_EQ(firstTurns, 0);
    EXPECT_LE(firstGates, 4u);
    EXPECT_GT(lastGates, firstGates * 3);
    EXPECT_GE(lastTurns, 4);
}

// The next gate is known on the whole road from the start to the last gate: a
// passed gate hands over to the next piece's gate, so the pieces before the
// finish all carry gates; and a racer thrown back from a gate stays on the
// gate's own piece, which keeps that gate as its next one.
TEST_F(ContentTest, EveryGateIsKnownFromTheStartAndFromThePassOfTheOneBefore) {
    // How far behind a gate's face a crash can leave a racer's centre: its reach plus its throw-back.
    float throwBack = 0;
    for (const char* path : {"templates/jelly/player", "templates/jelly/enemy"}) {
        GameObject& jelly = instantiate(*Assets::load<Template>(path));
        auto* racer = jelly.getComponent<JellyRacer>();
        auto* body = jelly.getComponent<SphereCollider>();
        ASSERT_TRUE(racer && body) << path;
        throwBack = std::max(throwBack, body->radius - racer->wallHitBounceBackDistance() + content::kGateThickness / 2);
        destroyImmediate(jelly);
    }
    ASSERT_GT(throwBack, 0);
    std::map<std::string, float> gateAt;  // by template: the player's gate along the piece, or -1 without one
    for (const auto& path : resources("templates/track")) {
        if (path == "templates/track/gate") continue;
        GameObject& seg = instantiate(*Assets::load<Template>(path));
        auto* part = seg.getComponent<LevelPart>();
        gateAt[path] = part->obstaclePlayer() ? part->obstaclePlayer()->transform().localPosition().z : -1;
        destroyImmediate(seg);
    }
    for (const auto& level : listedLevels()) {
        SCOPED_TRACE(level->assetPath());
        const auto& parts = level->levelParts();
        ASSERT_GE(parts.size(), 2u);
        for (size_t i = 0; i + 1 < parts.size(); ++i) {
            SCOPED_TRACE(parts[i]->path());
            ASSERT_TRUE(gateAt.count(parts[i]->path()));
            EXPECT_GT(gateAt[parts[i]->path()], throwBack);
        }
    }
}

// A palette of colours alone: each material it leaves out is made from its colour.
TEST_F(ContentTest, APaletteOfColoursGetsItsMaterialsFromThem) {
    ColorPalette p;
    fromJsonOverwrite(R"({"_skyTopColor": [0.1, 0.2, 0.9, 1], "_skyBottomColor": [0.9, 0.9, 1, 1], "_playerGateColor": [1, 0, 0, 1],
                          "_enemyGateColor": [0, 0, 1, 1], "_roadColor": [0.5, 0.5, 0.5, 1], "_borderColor": [0, 1, 0, 1],
                          "_terrainColor": [0.3, 0.6, 0.3, 1]})",
                      p);
    ASSERT_TRUE(p.skyboxMaterial() && p.obstacklePlayerMaterial() && p.obstackleEnemyMaterial() && p.terrainMaterial());
    EXPECT_EQ(p.skyboxMaterial()->shader()->name(), "Sky");
    EXPECT_EQ(p.skyboxMaterial()->getColor("_TopColor"), Color(0.1f, 0.2f, 0.9f, 1));
    EXPECT_EQ(p.obstacklePlayerMaterial()->getColor("_Color"), Color(1, 0, 0, 1));
    ASSERT_EQ(p.groundMaterials().size(), 2u);
    EXPECT_EQ(p.groundMaterials()[1]->getColor("_Color"), Color(0, 1, 0, 1));
    EXPECT_EQ(p.trackMaterials().size(), 4u);
    // Materials given win over colours; a palette without either has none.
    ColorPalette given, bare;
    auto sky = std::make_shared<Material>("Sky");
    given.setSkyboxMaterial(sky);
    fromJsonOverwrite(R"({"_skyTopColor": [1, 1, 1, 1], "_skyBottomColor": [1, 1, 1, 1]})", given);
    EXPECT_EQ(given.skyboxMaterial(), sky);
    EXPECT_FALSE(bare.skyboxMaterial() || bare.obstacklePlayerMaterial());
    EXPECT_TRUE(bare.groundMaterials().empty());
}

} // namespace
