/*
 * Builds small levels from hand-written segment lists and checks what the generator makes of them:
 * where segments land, how gates get their kinds and links, and when the loaded event is sent
 * relative to placing the racers. A segment list gives length, turn angle and whether the segment
 * has gates; a second list supplies the gate kinds. The last two tests leave the generator aside
 * and cover reading level records from assets and the material manager's curve values.
 */
#include "race_fixture.h"

#include "game/race/material_manager.h"
#include "platform/render/render_settings.h"

using namespace race_test;

namespace {

// The empty subclass gives these tests a suite name of their own while all the set-up comes from
// LevelWorld.
class LevelGenTest : public LevelWorld {};

// Rounds to a thousandth so positions can be compared with ==. After a 90 degree turn a coordinate
// may come out as 9.999999 or a tiny value near 0, which this turns into 10 and 0.
rt::Vector3 rounded(rt::Vector3 v) {
    auto r = [](float f) { return std::round(f * 1000.0f) / 1000.0f; };
    return {r(v.x), r(v.y), r(v.z)};
}

// Each segment starts where the one before it ends. From z 5, a straight of 20 leads to z 25; the
// turn ends 10 across and 10 ahead at (10, 0, 35), now facing along x; the straight of 30 then
// leads to (40, 0, 35).
TEST_F(LevelGenTest, SegmentsChainEndToEndAndStraightsMakeTheRoad) {
    LevelGenerator& generator = generate(makeLevel({{20}, {20, 90}, {30}, {10}}, {}), 5);
    const auto& parts = generator.levelParts();
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(rounded(parts[0]->transform().position()), rt::Vector3(0, 0, 5));
    EXPECT_EQ(rounded(parts[1]->transform().position()), rt::Vector3(0, 0, 25));
    EXPECT_EQ(rounded(parts[2]->transform().position()), rt::Vector3(10, 0, 35)) << "the turn's end marker";
    EXPECT_NEAR(parts[2]->transform().eulerAngles().y, 90, 1e-3);
    EXPECT_EQ(rounded(parts[3]->transform().position()), rt::Vector3(40, 0, 35)) << "along the turned direction";
    EXPECT_FLOAT_EQ(generator.roadLength(), 50.0f) << "20 + 0 + 30; the finish segment does not count";
    for (auto& part : parts) EXPECT_EQ(part->transform().parent()->gameObject().name(), "Level");
}

TEST_F(LevelGenTest, GatesAreLinkedAndTakeTheKindsInOrder) {
    // The capture starts before the level is built, since it has to catch errors logged during
    // generation.
    rt::LogCapture log;
    LevelGenerator& generator =
        generate(makeLevel({{20, 0, true}, {20}, {20, 0, true}},
                           {ObstackleType::TREE, ObstackleType::COOKIE, ObstackleType::BUTTERFLY}));
    const auto& parts = generator.levelParts();
    ASSERT_EQ(parts.size(), 3u);
    LevelPart &a = *parts[0], &b = *parts[1], &c = *parts[2];
    // Kinds are handed out per gated segment, and both lanes get the same one: TREE goes to the
    // first segment, COOKIE to the third, and BUTTERFLY is left over.
    EXPECT_EQ(a.obstaclePlayer()->type(), ObstackleType::TREE);
    EXPECT_EQ(a.obstacleEnemy()->type(), ObstackleType::TREE);
    EXPECT_EQ(c.obstaclePlayer()->type(), ObstackleType::COOKIE) << "the plain segment used no kind";
    EXPECT_EQ(c.obstacleEnemy()->activePart()->type(), ObstackleType::COOKIE);
    EXPECT_TRUE(log.texts(rt::LogLevel::Error).empty()) << "the extra kind is never applied";

    // Links look one segment ahead and do not search further, so the first part has none although
    // the third has gates.
    EXPECT_EQ(a.nextObstaclePlayer(), nullptr) << "the next segment has no gates";
    EXPECT_EQ(b.nextObstaclePlayer(), c.obstaclePlayer());
    EXPECT_EQ(b.nextObstacleEnemy(), c.obstacleEnemy());
    EXPECT_EQ(c.nextObstaclePlayer(), nullptr);

    // Colours: ground by index, gates by lane.
    const auto& palette = *generator.currentLevelData()->colorPallete();
    EXPECT_EQ(a.parts()[0]->swapMaterials()[0]->sharedMaterial(), palette.groundMaterials()[0]);
    EXPECT_EQ(a.obstaclePlayer()->activePart()->meshRenderer()->sharedMaterial(), palette.obstacklePlayerMaterial());
    EXPECT_EQ(c.obstacleEnemy()->activePart()->meshRenderer()->sharedMaterial(), palette.obstackleEnemyMaterial());
    EXPECT_EQ(rt::RenderSettings::get().skybox, palette.skyboxMaterial());
    EXPECT_EQ(rt::RenderSettings::get().fogColor, palette.fogColor());
}

// A lone segment is also the finish segment, so its length of 20 adds nothing to the road, yet its
// gates still take a kind.
TEST_F(LevelGenTest, OneSegmentLevelHasNoLinksAndNoRoad) {
    LevelGenerator& generator = generate(makeLevel({{20, 0, true}}, {ObstackleType::COOKIE}));
    const auto& parts = generator.levelParts();
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0]->nextObstaclePlayer(), nullptr);
    EXPECT_EQ(generator.roadLength(), 0.0f);
    EXPECT_EQ(parts[0]->obstaclePlayer()->type(), ObstackleType::COOKIE);
}

TEST_F(LevelGenTest, LevelLoadedFollowsTheJelliesAtTheStartLine) {
    progress->level = 3;  // wraps round the one-level list
    bool ready = false;
    int index = -1;
    // The handler has to be added before generate(), which sends the event while it runs. For the
    // same reason it reaches the generator through instance(): the local reference does not exist
    // yet.
    TolvarLib::SingletonDontDestroy<TolvarLib::Dispatcher>::instance()->add(
        Events::LEVEL_LOADED, TolvarLib::EventHandler<int>::fromCallable([&](rt::Object*, const TolvarLib::Event<int>& e) {
            auto* g = LevelGenerator::instance();
            index = e.data();
            ready = g->player() && g->enemy() && g->player()->currentStateIndex() == 2 &&
                    g->enemy()->jellyRacer()->currentJellyState1() == JellyState::SPHERE;
        }));
    LevelGenerator& generator = generate(makeLevel({{40}}, {}), 0, 2);
    EXPECT_TRUE(ready);
    // The event carries the saved number less one, 3 - 1 = 2, not the wrapped position 0 of the
    // record that was used.
    EXPECT_EQ(index, 2);
    EXPECT_EQ(levelManager->levelState(), LevelState::STARTING);

    Player& player = *generator.player();
    Enemy& enemy = *generator.enemy();
    EXPECT_EQ(rounded(player.transform().position()), rt::Vector3(-2, 0, 2));
    EXPECT_EQ(rounded(enemy.transform().position()), rt::Vector3(2, 0, 2));
    JellyRacer& racer = *player.jellyRacer();
    EXPECT_FLOAT_EQ(racer.currentStateIndex(), 1.0f) << "the middle of three shapes";
    EXPECT_EQ(racer.currentJellyState1(), JellyState::CUBE);

    // Inert until the start: nobody moves.
    tick(10);
    // The distance must be exactly 0 after ten ticks, so the racers do not move at all before the
    // start is pressed.
    EXPECT_EQ(racer.totalMoveDistance(), 0.0f);
    EXPECT_EQ(enemy.totalMoveDistance(), 0.0f);
    startLevel();
    tick(10);
    EXPECT_GT(racer.totalMoveDistance(), 0.0f);
    EXPECT_GT(enemy.totalMoveDistance(), 0.0f);
}

// The component is added directly, with no level records set up. The lookup throws before any
// segment is created, so no half-built level is left behind.
TEST_F(LevelGenTest, EmptyLevelListFailsBeforeBuilding) {
    auto& generator = rt::GameObject::create("Generator").addComponent<LevelGenerator>();
    EXPECT_THROW(generator.loadCurrentLevel(), std::out_of_range);
    EXPECT_TRUE(generator.levelParts().empty());
}

TEST_F(LevelGenTest, LevelRecordsNameTheirPartsByPath) {
    auto level = rt::Assets::load<LevelData>("data/levels/level_test");
    ASSERT_EQ(level->levelParts().size(), 1u);
    EXPECT_EQ(level->levelParts()[0]->path(), "templates/segments/plain");
    ASSERT_EQ(level->jellyStates().size(), 1u);
    EXPECT_EQ(level->jellyStates()[0]->jellyState(), JellyState::STAR);
    EXPECT_EQ(level->obstacles(),
              (std::vector<ObstackleType>{ObstackleType::TREE, ObstackleType::COOKIE_LEFT, ObstackleType::BUTTERFLY_RIGHT}));
    EXPECT_EQ(level->playerPosX(), -2.0f);

    // The failure line is reached when loading wrongly succeeds. The error text must name both the
    // document and the offending element, index 1, so a bad record can be found from the message
    // alone.
    try {
        rt::Assets::load<LevelData>("data/levels/level_broken");
        ADD_FAILURE() << "a gate kind that does not exist loads";
    } catch (const rt::DocumentError& e) {
        EXPECT_NE(std::string(e.what()).find("level_broken.json"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("_obstacles[1]"), std::string::npos) << e.what();
    }
}

TEST_F(LevelGenTest, MaterialManagerBendsFromTheFollowedObjectAndUnbendsWhenDisabled) {
    auto material = rt::Material::create("Unlit");
    auto& follow = rt::GameObject::create("Follow");
    follow.transform().setPosition({1, 2, 30});
    auto& manager = rt::GameObject::create("Materials").addComponent<MaterialManager>();
    manager.setMaterials({material});
    manager.setFollowObject(&follow.transform());
    // The offset is relative to the followed object's z: 30 - 5 = 25 reaches the material. The
    // factor's fourth component is filled with 0.
    manager.setCurve(-5, 2, {0.5f, -1, 0});
    tick();
    EXPECT_EQ(material->getFloat("_CurvePower"), 2.0f);
    EXPECT_EQ(material->getVector("_CurveFactor"), rt::Vector4(0.5f, -1, 0, 0));
    EXPECT_EQ(material->getFloat("_CurveOffset"), 25.0f);

    // No tick follows, so the reset must happen in the disabling itself. Factor and offset go to 0
    // while the power keeps its value of 2.
    manager.setEnabled(false);
    EXPECT_EQ(material->getFloat("_CurvePower"), 2.0f);
    EXPECT_EQ(material->getVector("_CurveFactor"), rt::Vector4(0, 0, 0, 0));
    EXPECT_EQ(material->getFloat("_CurveOffset"), 0.0f);
}

} // namespace
