// Interface cost per frame on the CPU: a gameplay-like screen (three canvases,
// 48 images, 12 labels with changing text) laid out, batched and submitted to
// the null device; and a pointer raycast. Run: build/release/bench/bench_ui_frame
#include "platform/render/graphics.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_renderer.h"
#include "platform/ui/ui_system.h"
#include <benchmark/benchmark.h>

using namespace rt;

namespace {

// Builds the test screen in its constructor and shuts the runtime down in its destructor. Each
// benchmark keeps one as a local, so every run of the benchmark function starts from the same
// scene.
struct Screen {
    std::vector<Text*> labels;

    Screen() {
        Graphics::useNullDevice();
        Graphics::setScreenSize(540, 960);
        Runtime::create({.fixedStep = true});
        for (int c = 0; c < 3; ++c) {
            GameObject& root = GameObject::create("Canvas" + std::to_string(c));
            root.addComponent<Canvas>().setSortingOrder(c);
            root.addComponent<CanvasGroup>().setAlpha(0.9f);
            for (int i = 0; i < 16; ++i) {
                GameObject& g = GameObject::create("image");
                g.transform().setParent(&root.transform(), false);
                auto& r = g.addComponent<RectTransform>();
                // Sixteen images fill a 4 by 4 grid of equal cells, with i % 4 as the column and i
                // / 4 as the row. For i = 6 that is column 2, row 1, so the anchors run from (0.5,
                // 0.25) to (0.75, 0.5).
                r.setAnchors({float(i % 4) / 4, float(i / 4) / 4}, {float(i % 4 + 1) / 4, float(i / 4 + 1) / 4});
                // With the anchors stretched over the cell, a negative size delta makes the image
                // 20 units smaller than its cell on both axes, which leaves gaps between
                // neighbours.
                r.setSizeDelta({-20, -20});
                auto& img = g.addComponent<Image>();
                // Odd images are Filled and even ones Simple, so both kinds of image geometry are
                // built, eight of each per canvas.
                img.setType(i % 2 ? ImageType::Filled : ImageType::Simple);
                img.setFillAmount(0.5f);
                if (i % 4 == 0) g.addComponent<Button>();
                // Column 1 gets the labels: four per canvas, twelve over the three canvases. The
                // buttons above go to column 0, so no image has both.
                if (i % 4 == 1) {
                    GameObject& t = GameObject::create("label");
                    t.transform().setParent(&g.transform(), false);
                    auto& tr = t.addComponent<RectTransform>();
                    tr.setAnchors({0, 0}, {1, 1});
                    tr.setSizeDelta({0, 0});
                    labels.push_back(&t.addComponent<Text>());
                    labels.back()->setAlignment(TextAnchor::MiddleCenter);
                    labels.back()->setFontSize(48);
                }
            }
        }
        // Runs one frame before measuring, so that the benchmarks start from a scene that has
        // already been through a tick.
        Runtime::current().tick();
    }
    ~Screen() { Runtime::shutdown(); }
};

void BM_UiFrameNullDevice(benchmark::State& state) {
    Screen screen;
    int n = 0;
    for (auto _ : state) {
        // The counter runs on across labels and frames. With twelve labels, the first shows 0,
        // then 12, then 24, so every label's text differs from the frame before and can't be
        // served from unchanged text.
        for (Text* t : screen.labels) t->setText("LVL " + std::to_string(n++ % 100));
        Runtime::current().tick();
    }
}
BENCHMARK(BM_UiFrameNullDevice)->Unit(benchmark::kMicrosecond);

// Leaves out the rest of the tick and the device: only the layout and the building of quads for
// each canvas in sorted order are timed, with unchanged text.
void BM_UiLayoutAndBatch(benchmark::State& state) {
    Screen screen;
    UiSystem& ui = UiSystem::current();
    UiQuadBuilder quads;
    for (auto _ : state) {
        ui.updateLayout();
        for (Canvas* c : ui.sortedCanvases()) UiRenderer::build(ui, *c, quads);
        // Using the result keeps the compiler from dropping the work that produced it.
        benchmark::DoNotOptimize(quads.quadCount());
    }
}
BENCHMARK(BM_UiLayoutAndBatch)->Unit(benchmark::kMicrosecond);

void BM_UiRaycast(benchmark::State& state) {
    Screen screen;
    UiSystem& ui = UiSystem::current();
    // The point is the centre of the 540 by 960 screen. Nothing moves between iterations, so each
    // one repeats the same query.
    for (auto _ : state) benchmark::DoNotOptimize(ui.raycast({270, 480}));
}
BENCHMARK(BM_UiRaycast)->Unit(benchmark::kMicrosecond);

} // namespace
