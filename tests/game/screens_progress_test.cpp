// The race progress bar reading a generated level's jellies frame by frame.
#include "game/ui/ui_progress_bar.h"
#include "race_fixture.h"
#include "platform/ui/canvas.h"

namespace race_test {
namespace {

class ScreensProgressTest : public LevelWorld {};

TEST_F(ScreensProgressTest, MarkersFollowBothJelliesAlongTheRoad) {
    LevelGenerator& generator = generate(makeLevel({{40}, {40}, {10}}, {}));
    // The length divides both distances below, so a level without a road stops the test here.
    ASSERT_GT(generator.roadLength(), 0);
    auto& bar = rt::GameObject::create("RaceProgress");
    bar.addComponent<rt::RectTransform>();
    auto image = [&](const char* name) -> rt::Image& {
        auto& g = rt::GameObject::create(name);
        g.transform().setParent(&bar.transform(), false);
        g.addComponent<rt::RectTransform>();
        return g.addComponent<rt::Image>();
    };
    rt::Image& player = image("PlayerMarker");
    rt::Image& mask = image("Mask");
    rt::Image& enemy = image("EnemyMarker");
    bar.addComponent<UIProgressBar>().setup(&player, &mask, &enemy, {0.1f, 0.9f});

    startLevel();
    tick(90);
    const float length = generator.roadLength();
    // Each expected anchor maps the share of road covered onto the bar's range: half way gives 0.1
    // + 0.8 * 0.5 = 0.5.
    const float p = rt::mathf::lerp(0.1f, 0.9f, generator.player()->totalMoveDistance() / length);
    const float e = rt::mathf::lerp(0.1f, 0.9f, generator.enemy()->totalMoveDistance() / length);
    EXPECT_GT(p, 0.1f);  // the race moved
    // The bar ran this frame's update before the racers moved: within one frame's step.
    const float step = 0.8f * generator.player()->jellyRacer()->currentSpeed() * kDt / length + 1e-4f;
    // The tolerance is one frame's travel as a share of the road, scaled by the 0.8 width of the
    // range, plus a small rounding margin.
    EXPECT_NEAR(player.rectTransform().anchorMin().x, p, step);
    EXPECT_EQ(player.rectTransform().anchorMin().x, player.rectTransform().anchorMax().x);
    EXPECT_EQ(mask.fillAmount(), player.rectTransform().anchorMin().x);
    // The step was worked out from the player's speed, so the enemy, which may move at another
    // speed, gets twice the margin.
    EXPECT_NEAR(enemy.rectTransform().anchorMin().x, e, step * 2);
}

} // namespace
} // namespace race_test
