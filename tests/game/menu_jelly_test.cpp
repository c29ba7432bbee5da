// The menu's jelly flows through its shapes in turn and keeps moving.
#include "game/ui/menu_jelly.h"
#include "jelly_fixture.h"
#include <algorithm>

namespace {

using MenuJellyTest = jelly::test::JellyFixture;

TEST_F(MenuJellyTest, FlowsThroughItsShapesInTurnAndWraps) {
    auto& menu = object->addComponent<MenuJelly>();
    menu._elasticMesh = jelly;
    menu._states = shapes;
    menu._morphInterval = 0.5f;
    std::vector<float> seen;
    for (int frame = 0; frame < 4 * 30 + 5; ++frame) {
        rt::Runtime::current().tick();
        if (seen.empty() || seen.back() != menu.stateIndex()) seen.push_back(menu.stateIndex());
    }
    EXPECT_EQ(seen, (std::vector<float>{0, 1, 2, 0, 1}));
    EXPECT_EQ(jelly->vertexCount(), sphere->vertexCount());
    // The body is alive: its vertices are not resting on a shape.
    const auto& live = jelly->currentMesh()->vertices();
    float off = 0;
    for (size_t i = 0; i < live.size(); ++i) off = std::max(off, (live[i] - shapePosition(1, int(i))).magnitude());
    EXPECT_GT(off, 1e-3f);
}

} // namespace
