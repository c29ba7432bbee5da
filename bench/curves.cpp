// Cost of one AnimationCurve::evaluate, the call the jelly makes twice per vertex per frame.
// Run: build/release/bench/bench_curves
#include "platform/math/animation_curve.h"
#include "platform/math/random.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

rt::AnimationCurve makeCurve(int keyCount) {
    rt::RandomSource rng(5);
    std::vector<rt::Keyframe> keys;
    for (int i = 0; i < keyCount; ++i)
        keys.push_back({static_cast<float>(i), rng.range(0.0f, 2.0f), rng.range(-1.0f, 1.0f), rng.range(-1.0f, 1.0f)});
    return rt::AnimationCurve(std::move(keys));
}

// Sample times spread over the keys (and a little past both ends), in random
// order so the segment search cannot ride on branch prediction.
std::vector<float> sampleTimes(int keyCount) {
    rt::RandomSource rng(9);
    std::vector<float> ts(4096);
    for (float& t : ts) t = rng.range(-0.1f, static_cast<float>(keyCount - 1) + 0.1f);
    return ts;
}

void BM_CurveEvaluate(benchmark::State& state) {
    const int keyCount = static_cast<int>(state.range(0));
    const rt::AnimationCurve curve = makeCurve(keyCount);
    const std::vector<float> ts = sampleTimes(keyCount);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(curve.evaluate(ts[i]));
        i = (i + 1) & (ts.size() - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CurveEvaluate)->Arg(2)->Arg(4)->Arg(8);

// The jelly's pattern: a pass over many vertices, each reading the curve at its own error.
void BM_CurveEvaluateBatch(benchmark::State& state) {
    const int keyCount = static_cast<int>(state.range(0));
    const rt::AnimationCurve curve = makeCurve(keyCount);
    const std::vector<float> ts = sampleTimes(keyCount);
    for (auto _ : state) {
        float sum = 0;
        for (float t : ts) sum += curve.evaluate(t);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(ts.size()));
}
BENCHMARK(BM_CurveEvaluateBatch)->Arg(2)->Arg(4)->Arg(8);

} // namespace
