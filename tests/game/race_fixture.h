// A small race world built in code: the race scene's singletons with a known
// speed model, three shapes [SPHERE, CUBE, STAR] sharing a cube mesh, racers
// with a body and a silhouette, ground segments, gates and turn triggers.
#pragma once
#include "temp_dir.h"
#include <gtest/gtest.h>

#include "framework/core/listener_helpers.h"
#include "platform/render/shader.h"
#include "framework/data/data_so.h"
#include "game/jelly/elastic_mesh.h"
#include "game/jelly/jelly_parameters_so.h"
#include "game/jelly/jelly_projection.h"
#include "game/jelly/jelly_state_so.h"
#include "game/race/game_data.h"
#include "game/race/jelly_racer.h"
#include "game/race/level_manager.h"
#include "game/race/level_part.h"
#include "game/race/obstacle.h"
#include "game/race/obstackle_part.h"
#include "game/race/turn_signal.h"
#include "game/shared/events.h"
#include "game/shared/layers.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/render/graphics.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/game_object.h"
#include "platform/storage/storage.h"
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace race_test {

// Length of one frame in seconds: 60 ticks make a second, 30 make half of one.
constexpr float kDt = 1.0f / 60.0f;

// Calls the racer's frame update the way a controller does.
class RacerDriver : public rt::Behaviour {
public:
    // Not owned. While it is null the update does nothing, so the driver may be added before its
    // racer is known.
    JellyRacer* racer = nullptr;
    void update() override {
        if (racer) racer->updateRacer();
    }
};

// Holds the runtime, the race managers and the shapes for one test. SetUp must have run before the
// make functions are used, since they create scene objects and hand out the shared parameters and
// shapes.
class RaceWorld : public ::testing::Test {
protected:
    void SetUp() override {
        // Log text stays off the test output; tests that care about it read it through a
        // LogCapture.
        rt::Log::setStderrEnabled(false);
        // Chosen before the runtime is created, so the tests need no real graphics device.
        rt::Graphics::useNullDevice();
        // A fixed step and a fixed seed make runs repeatable: frame counts stand for exact times,
        // and random draws come in the same order.
        rt::Runtime::create({.fixedStep = true, .seed = 7});
        // A won level saves the progress: keep it in a folder of this test's own.
        dataDir = jrtest::makeTempDir("race");
        rt::Storage::setDataPath(dataDir);

        auto& race = rt::GameObject::create("Race");
        // The object stays inactive until the save data and the tuning are in place, so the
        // managers do not wake without them.
        race.setActive(false);
        levelManager = &race.addComponent<LevelManager>();
        gameData = &race.addComponent<GameDataManager>();
        progress = std::make_shared<DataSO>();
        progress->level = 1;
        // The same object is held by the fixture and the manager, so a test can read through
        // progress what the game has saved, or change it beforehand.
        gameData->saveData() = progress;
        gameData->setTuning(tuning);
        race.setActive(true);

        params = std::make_shared<JellyParametersSO>();
        // The order fixes the shape indexes: SPHERE is 0, CUBE is 1 and STAR is 2. The tests'
        // expected indexes depend on it.
        for (JellyState s : {JellyState::SPHERE, JellyState::CUBE, JellyState::STAR}) {
            auto shape = std::make_shared<JellyStateSO>();
            shape->setName(jellyStateName(s));
            shape->setJellyState(s);
            // The same cube for each shape gives equal vertex counts, so vertices can be paired
            // when the body morphs from one shape to another.
            shape->setMesh(rt::Mesh::createCube(1));
            shapes.push_back(shape);
        }
    }
    void TearDown() override {
        // The runtime goes first, so that nothing in the scene can still write to the folder when
        // it is deleted below.
        rt::Runtime::shutdown();
        rt::Storage::setDataPath("");
        std::filesystem::remove_all(dataDir);
    }

    // Runs whole frames one after another; the default of one is enough for a queued event to be
    // handled.
    void tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) rt::Runtime::current().tick();
    }
    void startLevel() {
        // The same event that a press on the start button sends, so the level starts by the game's
        // own path.
        TolvarLib::dispatchEvent(*levelManager, TolvarLib::Event<rt::Object*>(Events::UI_START_PRESSED, nullptr));
    }

    // A racer at `at` facing +z: collider on its racer layer, body and silhouette as children.
    JellyRacer& makeRacer(RacerType type, rt::Vector3 at, bool driven = true) {
        auto& root = rt::GameObject::create(type == RacerType::PLAYER ? "PlayerRacer" : "EnemyRacer");
        // The layer tells the two racers apart in physics queries, so it has to agree with the
        // racer type set below.
        root.setLayer(type == RacerType::PLAYER ? Layers::PLAYER : Layers::ENEMY);
        root.transform().setPosition(at);
        root.addComponent<rt::SphereCollider>().radius = 0.5f;
        auto& racer = root.addComponent<JellyRacer>();
        racer.setRacerType(type);
        auto& bodyObject = rt::GameObject::create("Body");
        bodyObject.transform().setParent(&root.transform(), false);
        auto& body = bodyObject.addComponent<ElasticMesh>();
        body.setJellyParams(params);
        // The body gets its parameters and shapes before the racer is initialised with it.
        body.init(shapes);
        auto& projectionObject = rt::GameObject::create("Projection");
        auto& projection = projectionObject.addComponent<JellyProjection>();
        racer.setBody(&body, &projection);
        racer.init();
        // With driven false nothing updates the racer by itself, and the test calls updateRacer()
        // when it wants a step.
        if (driven) root.addComponent<RacerDriver>().racer = &racer;
        return racer;
    }

    // A straight segment from z0, `length` long, ground 20 wide on layer GROUND.
    LevelPart& makeSegment(float z0, float length, const std::string& name = "Segment") {
        auto& segment = rt::GameObject::create(name);
        segment.transform().setPosition({0, 0, z0});
        auto& part = segment.addComponent<LevelPart>();
        auto& ground = rt::GameObject::create(name + " ground");
        ground.setLayer(Layers::GROUND);
        ground.transform().setParent(&segment.transform(), false);
        auto& box = ground.addComponent<rt::BoxCollider>();
        // One unit high and centred at -0.5, so the top surface lies at y = 0. The centre at half
        // the length makes the ground run from the segment's origin to its end: z0 = 5 and length
        // 20 cover z from 5 to 25.
        box.center = {0, -0.5f, length * 0.5f};
        box.size = {20, 1, length};
        auto& end = rt::GameObject::create(name + " end");
        end.transform().setParent(&segment.transform(), false);
        // The end marker sits exactly where the ground stops, so another segment placed there
        // joins without a gap.
        end.transform().setLocalPosition({0, 0, length});
        part.setPartEnd(&end.transform());
        return part;
    }

    // A gate across x at z with one TREE variant accepting `accepted`, chosen already.
    Obstacle& makeGate(float x, float z, std::vector<JellyState> accepted) {
        auto& gate = rt::GameObject::create("Gate");
        gate.transform().setPosition({x, 0, z});
        auto& obstacle = gate.addComponent<Obstacle>();
        auto& variant = rt::GameObject::create("TREE");
        variant.setLayer(Layers::OBSTACKLE);
        variant.transform().setParent(&gate.transform(), false);
        auto& box = variant.addComponent<rt::BoxCollider>();
        // A trigger reports the racer's contact without blocking it; whether the shape passes is
        // left to the game code.
        box.isTrigger = true;
        // Three units wide and centred on the gate, it covers x - 1.5 to x + 1.5. Gates in lanes
        // at -2 and 2 therefore do not overlap.
        box.size = {3, 3, 0.2f};
        auto& part = variant.addComponent<ObstacklePart>();
        part.setType(ObstackleType::TREE);
        part.setPassStateRequirements(std::move(accepted));
        // The parts are handed over before the type is set, because setting the type picks among
        // them.
        obstacle.setObstackleParts({&part});
        obstacle.setObstacleType(ObstackleType::TREE);
        return obstacle;
    }

    std::string dataDir;
    // Round numbers that keep speeds easy to work out by hand: 6 plus the not-changing bonus of 1
    // is 7 units a second, or 3.5 in 30 frames. SetUp passes this to the game data, so a fixture
    // that wants other values must set them before calling it.
    GameDataManager::Tuning tuning{.minSpeed = 6,
                                   .noMistakeBonus = 2,
                                   .noMistakeBonusRequiredTime = 1,
                                   .canPassBonus = 3,
                                   .canPassBonusRequiredTime = 2,
                                   .notChangingBonus = 1};
    // Both managers belong to the scene, so these pointers are good until TearDown shuts the
    // runtime down.
    LevelManager* levelManager = nullptr;
    GameDataManager* gameData = nullptr;
    std::shared_ptr<DataSO> progress;
    std::shared_ptr<JellyParametersSO> params;
    // Passed both to racers made in code and to levels built by makeLevel, so the two share one
    // index order.
    JellyRacer::States shapes;
};

} // namespace race_test

#include "game/race/color_palette.h"
#include "game/race/enemy.h"
#include "game/race/level_data.h"
#include "game/race/level_generator.h"
#include "game/race/player.h"
#include "platform/assets/assets.h"
#include "platform/assets/document.h"
#include "platform/render/material.h"
#include <sstream>

namespace race_test {

// Segment and jelly templates as small documents, and a generator that builds
// the level the saved number selects from them.
class LevelWorld : public RaceWorld {
protected:
    void SetUp() override {
        RaceWorld::SetUp();
        // Asset paths in the documents below, such as data/jelly/test_params, are looked up from
        // this folder.
        rt::Assets::setRoot(JR_SOURCE_DIR "/tests/game/fixtures");
        rt::Shader::setSearchPath(JR_SOURCE_DIR "/assets/shaders");  // the fixtures draw with the game's shaders
    }
    void TearDown() override {
        // The base shuts the runtime down first, so the scene is gone before the asset and shader
        // paths are taken away.
        RaceWorld::TearDown();
        rt::Assets::setRoot("");
        rt::Shader::setSearchPath("");
    }

    // An aggregate whose defaults fill what a test leaves out: {40, 0, true} is a gated segment of
    // length 40, and {10} is a plain straight one.
    struct Segment {
        float length = 20;
        float turn = 0;      // degrees about y at the end marker
        bool gated = false;  // gates in both lanes, variants TREE (CUBE) and COOKIE (STAR)
    };
    // Returns the JSON of one gate with its two variants. The id prefixes the names inside, so
    // that two gates can stand in one document: "gp" gives gpTree, gpCookie and their renderers
    // gpTreeRenderer and gpCookieRenderer. The "#" references must match these ids exactly.
    static std::string gateDoc(const std::string& id, float x, float z) {
        std::ostringstream s;
        s << R"({"name": ")" << id << R"(", "transform": {"position": [)" << x << ", 0, " << z
          << R"(]}, "components": [{"type": "Obstacle", "id": ")" << id
          << R"(", "fields": {"_obstackleParts": ["#)" << id << R"(Tree", "#)" << id << R"(Cookie"]}}], "children": [)";
        for (auto [kind, shape] : {std::pair{"TREE", "CUBE"}, std::pair{"COOKIE", "STAR"}}) {
            // The first letter is enough to tell the two kinds apart; the same test puts the comma
            // after the first variant and not after the last, since JSON allows no trailing comma.
            std::string part = id + (kind[0] == 'T' ? "Tree" : "Cookie");
            // The layer is a bare number in the document, so renumbering the constants in Layers
            // has to be repeated here and in the other templates.
            s << R"({"name": ")" << kind << R"(", "layer": 14, "components": [{"type": "ObstacklePart", "id": ")" << part
              << R"(", "fields": {"_type": ")" << kind << R"(", "_passStateRequirements": [")" << shape
              << R"("], "_meshRenderer": "#)" << part << R"(Renderer"}}, {"type": "MeshRenderer", "id": ")" << part
              << R"(Renderer"}, {"type": "BoxCollider", "fields": {"_isTrigger": true, "_size": [3, 3, 0.2]}}]})"
              << (kind[0] == 'T' ? ", " : "");
        }
        s << "]}";
        return s.str();
    }
    static std::shared_ptr<rt::Template> segmentTemplate(const Segment& seg) {
        // A turning segment ends half its length forward and half to the side: length 20 with a
        // turn of 90 ends at (10, 10), and what follows heads along +x. A straight one ends at its
        // full length.
        float endX = seg.turn != 0 ? seg.length * 0.5f : 0;
        float endZ = seg.turn != 0 ? seg.length * 0.5f : seg.length;
        std::ostringstream s;
        // The references to #ground, #end, #gp and #ge point at objects written further on in the
        // same document. An ungated segment gets a null player obstacle.
        s << R"({"objects": [{"name": "Segment", "components": [{"type": "LevelPart", "fields": {)"
          << R"("_parts": ["#ground"], "_partEnd": "#end", )"
          << (seg.gated ? R"("_obstaclePlayer": "#gp", "_obstacleEnemy": "#ge")" : R"("_obstaclePlayer": null)")
          << R"(}}], "children": [)"
          << R"({"name": "Ground", "layer": 13, "components": [{"type": "BoxCollider", "fields": {"_center": [0, -0.5, )"
          << seg.length * 0.5f << R"(], "_size": [20, 1, )" << seg.length
          << R"(]}}, {"type": "MeshRenderer", "id": "groundRenderer"}, )"
          << R"({"type": "GroundPart", "id": "ground", "fields": {"_swapMaterials": ["#groundRenderer"]}}]}, )"
          << R"({"id": "end", "name": "End", "transform": {"position": [)" << endX << ", 0, " << endZ
          << R"(], "rotation": {"euler": [0, )" << seg.turn << ", 0]}}}";
        // Both gates stand halfway along the segment, at z = 20 for a length of 40. Their x of -2
        // and 2 must stay equal to the lanes set in makeLevel, or the racers would miss them.
        if (seg.gated) s << ", " << gateDoc("gp", -2, seg.length * 0.5f) << ", " << gateDoc("ge", 2, seg.length * 0.5f);
        s << "]}]}";
        return rt::Template::fromText(s.str(), "segment");
    }
    static std::shared_ptr<rt::Template> jellyTemplate(bool player) {
        // The tests' sums rest on these fields. The player's factor of 3 is three index steps for
        // one screen width. The enemy's flat curve of 1 times 2 is a wanted lead of 2 units, a
        // ratio of 1 passes each gate it plays well, and it waits 0.5 to 1 s between decisions.
        std::string controller =
            player ? R"({"type": "Player", "fields": {"_elasticMesh": "#body", "_jellyRacer": "#racer",
                        "_changeStateMouseMoveFactor": 3}})"
                   : R"({"type": "Enemy", "fields": {"_elasticMesh": "#body", "_jellyRacer": "#racer",
                        "_enemyWantedDistance": [[0, 1], [1, 1]], "_enemyWantedDistanceFactor": 2,
                        "_passObstackleRatio": 1, "_reactObstackleInterval": {"x": 0.5, "y": 1}}})";
        // The two racers differ in name, layer, racer type and controller; the collider, body and
        // silhouette are shared text, so a change there reaches both.
        std::string text = std::string(R"({"objects": [{"name": ")") + (player ? "Player" : "Enemy") +
                           R"(", "layer": )" + (player ? "10" : "11") + R"(, "components": [
              {"type": "SphereCollider", "fields": {"_radius": 0.5}},
              {"type": "JellyRacer", "id": "racer", "fields": {"_racerType": ")" +
                           (player ? "PLAYER" : "ENEMY") + R"(", "_elasticMesh": "#body",
                  "_projection": "#projection", "_wallHitBounceBackDistance": -3}}, )" +
                           controller + R"(],
            "children": [
              {"name": "Body", "components": [{"type": "ElasticMesh", "id": "body",
                  "fields": {"_jellyParams": "data/jelly/test_params"}}]},
              {"name": "Projection", "components": [{"type": "JellyProjection", "id": "projection"}]}]}]})";
        return rt::Template::fromText(text, player ? "player" : "enemy");
    }

    std::shared_ptr<LevelData> makeLevel(const std::vector<Segment>& segments, std::vector<ObstackleType> kinds) {
        auto level = std::make_shared<LevelData>();
        level->setName("test_level");
        std::vector<std::shared_ptr<rt::Template>> parts;
        // Segments keep the order given, so the first one is levelParts()[0] in the generated
        // level.
        for (const Segment& s : segments) parts.push_back(segmentTemplate(s));
        level->setLevelParts(parts);
        level->setJellyStates(shapes);
        // The kinds decide which gate variant may be chosen: with TREE alone the gates accept
        // CUBE.
        level->setObstacles(std::move(kinds));
        level->setLanes(-2, 2);
        auto palette = std::make_shared<ColorPalette>();
        palette->setFogColor({0.25f, 0.5f, 0.75f, 1});
        palette->setSkyboxMaterial(rt::Material::create("Unlit"));
        palette->setObstackleMaterials(rt::Material::create("Unlit"), rt::Material::create("Unlit"));
        palette->setGroundMaterials({rt::Material::create("Unlit")});
        level->setColorPallete(palette);
        return level;
    }

    // Builds the level in the generator's start (the first frame).
    LevelGenerator& generate(std::shared_ptr<LevelData> level, float startZ = 5, float playerStart = 2) {
        // The list holds this one level, so the saved level number 1 set in SetUp selects it.
        gameData->levels() = {std::move(level)};
        auto& parentObject = rt::GameObject::create("Level");
        auto& generator = rt::GameObject::create("Generator").addComponent<LevelGenerator>();
        // Must come before the frame below, because the generator builds the level in its start
        // and needs the templates by then.
        generator.setup(&parentObject.transform(), jellyTemplate(true), jellyTemplate(false), startZ, playerStart);
        rt::LogCapture log;
        tick();
        // Errors logged while building become test failures, so a mistake in a template shows up
        // here and not as an odd result later.
        for (const std::string& line : log.texts(rt::LogLevel::Error)) ADD_FAILURE() << line;
        return generator;
    }
};

} // namespace race_test
