// One frame step of the ink fluid (simulation and ink) on the GL device
// (llvmpipe here), timed to completion: each iteration ends with a one-texel
// read-back, which waits for the GPU to finish the frame's passes.
// Run: taskset -c 0,1 build/release/bench/bench_fluid_step
#include "game/jelly/jelly_injection_sim.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/gl/gl_device.h"
#include "platform/render/graphics.h"
#include "platform/render/renderer.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/game_object.h"
#include <benchmark/benchmark.h>

using namespace rt;

namespace {

void BM_FluidStep(benchmark::State& state) {
    const int res = int(state.range(0)), iterations = int(state.range(1));
    BackendConfig cfg;
    cfg.headless = true;
    cfg.vsync = false;
    cfg.width = 64;
    cfg.height = 64;
    auto backend = std::make_unique<SdlBackend>(cfg);
    Graphics::setDevice(std::make_unique<GlDevice>());
    Runtime::create({.fixedStep = true});
    {
        auto settings = std::make_shared<JellyInjectionSettings>();
        settings->_simulationRes = res;
        settings->_dyeRes = res;
        settings->_pressureIterations = iterations;
        settings->_splatRadius = 0.3f;
        settings->_demoMode = true;
        auto& root = GameObject::create("Injection");
        auto& sim = root.addComponent<JellyInjectionSim>();
        sim.Settings = settings;
        sim.NavierStokesSimShader = Shader::find("NavierStokes");
        sim.start();
        sim.startInjecting();
        float texel[4];
        auto finish = [&] {
            RenderTexture::setActive(sim.density->Get());
            Graphics::device().readPixels(0, 0, 1, 1, true, texel);
            RenderTexture::setActive(nullptr);
        };
        for (int i = 0; i < 5; ++i) sim.step();  // compile the passes first
        finish();
        for (auto _ : state) {
            sim.step();
            finish();
        }
        state.counters["passes"] = sim.passesLastStep();
    }
    Runtime::shutdown();
    Graphics::useNullDevice();
}

BENCHMARK(BM_FluidStep)->ArgNames({"res", "iterations"})->Args({64, 4})->Args({64, 20})->Args({128, 4})->Args({128, 20})->Args({256, 4})->Args({256, 20})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
