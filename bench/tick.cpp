// One frame of Runtime::tick() on the fixed step with no rendering system:
// the cost of the frame loop itself over many components, and of routines and
// tweens on top of it.
//   build/release/bench/bench_tick
#include "platform/log/log.h"
#include "platform/routines/routine.h"
#include "platform/scene/game_object.h"
#include "platform/tween/tween.h"
#include <benchmark/benchmark.h>

using namespace rt;

namespace {

// Adds the lightest per-frame work to a component: one virtual update and one translation, scaled
// by the frame time so the speed doesn't depend on the step.
struct Mover : Component {
    Vector3 velocity{0.5f, 0, 1};
    void update() override { transform().translate(velocity * Time::deltaTime()); }
};

// Exists only so that a routine has a component to be started on; it adds no update of its own.
struct Waiter : Component {};

// Moves the transform a little, then suspends until the next frame, so a tick resumes each routine
// once. The loop has no exit, which keeps the number of live routines constant while frames are
// measured.
Routine wander(Transform* t) {
    while (true) {
        t->translate({0, 0, 0.01f});
        co_await nextFrame();
    }
}

void setUpObjects(int count) {
    Log::setStderrEnabled(false);
    Runtime::create({.fixedStep = true});
    for (int i = 0; i < count; ++i) GameObject::create("mover").addComponent<Mover>();
    Runtime::current().tick();  // start() runs here, not in the measured frames
}

void BM_TickUpdatingComponents(benchmark::State& state) {
    setUpObjects(static_cast<int>(state.range(0)));
    for (auto _ : state) Runtime::current().tick();
    // Counts one item per component per frame, so the report shows throughput per component: 500
    // iterations over 1000 components give 500000 items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    Runtime::shutdown();
}
BENCHMARK(BM_TickUpdatingComponents)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_TickRoutines(benchmark::State& state) {
    Log::setStderrEnabled(false);
    Runtime::create({.fixedStep = true});
    for (int i = 0; i < state.range(0); ++i) {
        auto& w = GameObject::create("waiter").addComponent<Waiter>();
        startRoutine(w, wander(&w.transform()));
    }
    // An untimed first frame, so work done only once after set-up stays out of the measured loop.
    Runtime::current().tick();
    for (auto _ : state) Runtime::current().tick();
    state.SetItemsProcessed(state.iterations() * state.range(0));
    Runtime::shutdown();
}
BENCHMARK(BM_TickRoutines)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_TickTweens(benchmark::State& state) {
    Log::setStderrEnabled(false);
    Runtime::create({.fixedStep = true});
    for (int i = 0; i < state.range(0); ++i) {
        auto& t = GameObject::create("tweened").transform();
        // A tween of finite length would finish and leave later frames with nothing to measure;
        // the loop count of -1 and Yoyo keep it moving back and forth.
        Tween::move(t, {0, 1, 0}, 1).setLoops(-1, LoopType::Yoyo).setEase(Ease::InOutSine);
    }
    Runtime::current().tick();
    for (auto _ : state) Runtime::current().tick();
    state.SetItemsProcessed(state.iterations() * state.range(0));
    Runtime::shutdown();
}
BENCHMARK(BM_TickTweens)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
