// The jelly's frame step (spring, damper, speed lean, upload to the live mesh) on
// icospheres of 642, 2,562 and 10,242 vertices, with the shipped tuning, while
// the jelly flows between two shapes and leans as a racer's does. The second
// argument 1 also reads the normals every frame, as drawing the jelly does.
// Reports ns per vertex.
#include "game/jelly/elastic_mesh.h"
#include "game/jelly/jelly_shape_builder.h"
#include "platform/assets/assets.h"
#include "platform/log/log.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/game_object.h"
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

void BM_ElasticMeshFrame(benchmark::State& state) {
    rt::Log::setStderrEnabled(false);
    rt::Runtime::create({.fixedStep = true});
    const bool drawn = state.range(1) != 0;
    {
        auto sphere = jelly::buildIcosphere(int(state.range(0)));
        std::vector<std::shared_ptr<JellyStateSO>> shapes;
        for (JellyState s : {JellyState::STAR, JellyState::CUBE}) {
            auto record = std::make_shared<JellyStateSO>();
            record->setMesh(jelly::buildShapeMesh(*sphere, s));
            record->setJellyState(s);
            shapes.push_back(record);
        }
        auto& jellyMesh = rt::GameObject::create("Jelly").addComponent<ElasticMesh>();
        jellyMesh.setJellyParams(rt::Assets::load<JellyParametersSO>("data/jelly/jelly_parameters"));
        jellyMesh.init(shapes);
        int frame = 0;
        const auto start = std::chrono::steady_clock::now();
        for (auto _ : state) {
            // Flip the target every second so the springs keep working.
            if (frame++ % 60 == 0) jellyMesh.setStateIndex(frame / 60 % 2 ? 0.0f : 1.0f);
            jellyMesh.speedEffect(0.8f);
            jellyMesh.simulate(1.0f / 60);
            benchmark::DoNotOptimize(jellyMesh.currentMesh()->vertices().data());
            if (drawn) benchmark::DoNotOptimize(jellyMesh.currentMesh()->normals().data());
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double vertices = double(jellyMesh.vertexCount());
        state.counters["vertices"] = vertices;
        // A plain number: wall nanoseconds per vertex per frame step.
        state.counters["ns_per_vertex"] = seconds * 1e9 / (double(state.iterations()) * vertices);
    }
    rt::Runtime::shutdown();
}
BENCHMARK(BM_ElasticMeshFrame)->ArgsProduct({{3, 4, 5}, {0, 1}})->Unit(benchmark::kMicrosecond);

} // namespace
