// A small race world built in code: the race scene's singletons with a known
// speed model, three shapes [SPHERE, CUBE, STAR] sharing a cube mesh, racers
// with a body and a silhouette, ground segments, gates and turn triggers.
#pragma once
#include <gtest/gtest.h>

#include "framework/core/listener_helpers.h"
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

constexpr float kDt = 1.0f / 60.0f;

// Calls the racer's frame update the way a controller does.
class RacerDriver : public rt::Behaviour {
public:
    JellyRacer* racer = nullptr;
    void update() override {
        if (racer) racer->updateRacer();
    }
};

class RaceWorld : public ::testing::Test {
protected:
    void SetUp() override {
        rt::Log::setStderrEnabled(false);
        rt::Graphics::useNullDevice();
        rt::Runtime::create({.fixedStep = true, .seed = 7});
        // A won level saves the progress: keep it in a folder of this test's own.
        std::string pattern = (std::filesystem::temp_directory_path() / "jr-race-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dataDir = pattern;
        rt::Storage::setDataPath(dataDir);

        auto& race = rt::GameObject::create("Race");
        race.setActive(false);
        levelManager = &race.addComponent<LevelManager>();
        gameData = &race.addComponent<GameDataManager>();
        progress = std::make_shared<DataSO>();
        progress->level = 1;
        gameData->saveData() = progress;
        gameData->setTuning(tuning);
        race.setActive(true);

        params = std::make_shared<JellyParametersSO>();
        for (JellyState s : {JellyState::SPHERE, JellyState::CUBE, JellyState::STAR}) {
            auto shape = std::make_shared<JellyStateSO>();
            shape->setName(jellyStateName(s));
            shape->setJellyState(s);
            shape->setMesh(rt::Mesh::createCube(1));
            shapes.push_back(shape);
        }
    }
    void TearDown() override {
        rt::Runtime::shutdown();
        rt::Storage::setDataPath("");
        std::filesystem::remove_all(dataDir);
    }

    void tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) rt::Runtime::current().tick();
    }
    void startLevel() {
        TolvarLib::dispatchEvent(*levelManager, TolvarLib::Event<rt::Object*>(Events::UI_START_PRESSED, nullptr));
    }

    // A racer at `at` facing +z: collider on its racer layer, body and silhouette as children.
    JellyRacer& makeRacer(RacerType type, rt::Vector3 at, bool driven = true) {
        auto& root = rt::GameObject::create(type == RacerType::PLAYER ? "PlayerRacer" : "EnemyRacer");
        root.setLayer(type == RacerType::PLAYER ? Layers::PLAYER : Layers::ENEMY);
        root.transform().setPosition(at);
        root.addComponent<rt::SphereCollider>().radius = 0.5f;
        auto& racer = root.addComponent<JellyRacer>();
        racer.setRacerType(type);
        auto& bodyObject = rt::GameObject::create("Body");
        bodyObject.transform().setParent(&root.transform(), false);
        auto& body = bodyObject.addComponent<ElasticMesh>();
        body.setJellyParams(params);
        body.init(shapes);
        auto& projectionObject = rt::GameObject::create("Projection");
        auto& projection = projectionObject.addComponent<JellyProjection>();
        racer.setBody(&body, &projection);
        racer.init();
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
        box.center = {0, -0.5f, length * 0.5f};
        box.size = {20, 1, length};
        auto& end = rt::GameObject::create(name + " end");
        end.transform().setParent(&segment.transform(), false);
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
        box.isTrigger = true;
        box.size = {3, 3, 0.2f};
        auto& part = variant.addComponent<ObstacklePart>();
        part.setType(ObstackleType::TREE);
        part.setPassStateRequirements(std::move(accepted));
        obstacle.setObstackleParts({&part});
        obstacle.setObstacleType(ObstackleType::TREE);
        return obstacle;
    }

    std::string dataDir;
    GameDataManager::Tuning tuning{.minSpeed = 6,
                                   .noMistakeBonus = 2,
                                   .noMistakeBonusRequiredTime = 1,
                                   .canPassBonus = 3,
                                   .canPassBonusRequiredTime = 2,
                                   .notChangingBonus = 1};
    LevelManager* levelManager = nullptr;
    GameDataManager* gameData = nullptr;
    std::shared_ptr<DataSO> progress;
    std::shared_ptr<JellyParametersSO> params;
    JellyRacer::States shapes;
};

} // namespace race_test
