// The dynamic resolution controller on made-up frame times.
#include "platform/app/dynamic_resolution.h"
#include <gtest/gtest.h>

using namespace rt;

namespace {

// Runs `frames` frames whose interval and work come from the scale they are drawn at.
template <class Cost> float run(DynamicResolution& d, int frames, Cost cost) {
    for (int i = 0; i < frames; ++i) {
        double work = cost(d.scale());
        d.frame(std::max(16.7, work), work);
    }
    return d.scale();
}

TEST(DynamicResolutionTest, SlowFramesScaleTheSceneDownUntilTheyFitAndNoFurtherThanTheFloor) {
    struct Case { double fullMs, fixedMs; float expectAtMost, expectAtLeast; };
    // Work is a fixed part plus a part that goes with the pixels (the square of the scale).
    for (Case c : {Case{30, 4, 0.75f, 0.6f}, Case{200, 4, 0.5f, 0.5f}, Case{12, 2, 1.0f, 1.0f}}) {
        SCOPED_TRACE(testing::Message() << "full resolution " << c.fullMs << " ms");
        DynamicResolution d({.frameBudgetMs = 16.7, .minScale = 0.5f});
        float scale = run(d, 600, [&](float s) { return c.fixedMs + (c.fullMs - c.fixedMs) * s * s; });
        EXPECT_LE(scale, c.expectAtMost);
        EXPECT_GE(scale, c.expectAtLeast);
        if (c.fullMs < 16.7) continue;
        // Once settled, the frames fit the budget or the floor is reached.
        const double settled = c.fixedMs + (c.fullMs - c.fixedMs) * scale * scale;
        EXPECT_TRUE(settled <= 16.7 * 1.1 || scale == 0.5f) << settled;
    }
}

TEST(DynamicResolutionTest, ScaleComesBackUpWhenTheLoadGoesButNotStraightToWhereItMissed) {
    DynamicResolution d({.frameBudgetMs = 16.7, .minScale = 0.5f});
    run(d, 60, [](float s) { return 40.0 * s * s; });
    const float low = d.scale();
    ASSERT_LT(low, 0.8f);
    // Light frames: the scale climbs, but stays under the scale that missed while it is blocked.
    run(d, 120, [](float) { return 3.0; });
    EXPECT_GT(d.scale(), low);
    EXPECT_LT(d.scale(), 1.0f);
    run(d, DynamicResolution::kBlockFrames * 2, [](float) { return 3.0; });
    EXPECT_FLOAT_EQ(d.scale(), 1.0f) << "the block lifts after a while";
}

} // namespace
