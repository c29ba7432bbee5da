// One simulated race frame with rendering off: the real game scene (both
// jellies, the racers, physics, the screens) built the way the executable
// builds it, driven by the autoplay bot. Only Runtime::tick() while the level
// is PLAYING is timed; the bot's look at the game and the frames outside a race
// (menu, start screen, level-complete screen, level loads) are not.
//   build/release/bench/bench_race_frame
#include "framework/scenes/scene_names.h"
#include "game/autoplay/autoplay_bot.h"
#include "game/race/level_generator.h"
#include "game/race/level_manager.h"
#include "platform/audio/audio_device.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/render/graphics.h"
#include "platform/render/render_settings.h"
#include "platform/runtime/runtime.h"
#include "platform/scene_loading/scene_loader.h"
#include "platform/storage/storage.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Game {
    std::filesystem::path dataDir;
    std::unique_ptr<rt::AudioDevice> audio;
    std::unique_ptr<AutoplayBot> bot;

    Game() {
        rt::Log::setStderrEnabled(false);
        dataDir = std::filesystem::temp_directory_path() / ("jr_bench_race_" + std::to_string(::getpid()));
        rt::Storage::createDirectories(dataDir.string());
        rt::Storage::setDataPath(dataDir.string());
        rt::Runtime::create({.fixedStep = true});
        rt::Graphics::useNullDevice();
        rt::Graphics::setScreenSize(540, 960);
        rt::Input::setScreenSize(540, 960);
        rt::Graphics::setRenderingEnabled(false);
        audio = std::make_unique<rt::AudioDevice>(rt::AudioOutput::null());
        bot = std::make_unique<AutoplayBot>(0.0f, std::nullopt);
        rt::SceneLoader::get().loadScene(TolvarLib::SceneNames::Menu);
        // Menu, then the game scene and its level.
        for (int frame = 0; !rt::findObjectOfType<LevelGenerator>(); ++frame) {
            if (frame > 2000) throw std::runtime_error("bench_race_frame: the game scene never built its level");
            step();
        }
    }
    ~Game() {
        bot.reset();
        rt::Runtime::shutdown();
        rt::RenderSettings::reset();
        audio.reset();
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }

    void step() {
        bot->beforeFrame();
        rt::Runtime::current().tick();
    }
    static bool playing() {
        auto* manager = rt::findObjectOfType<LevelManager>();
        return manager && manager->levelState() == LevelState::PLAYING;
    }
    // Runs untimed frames until a race is on.
    void untilPlaying() {
        for (int frame = 0; !playing(); ++frame) {
            if (frame > 5000) throw std::runtime_error("bench_race_frame: the race never started");
            step();
        }
    }
};

// The timed frame, out of line so callgrind can count just it:
//   --toggle-collect='*raceTick*'
[[gnu::noinline]] void raceTick() { rt::Runtime::current().tick(); }

void BM_RaceFrame(benchmark::State& state) {
    Game game;
    int races = 0;
    bool wasPlaying = false;
    for (auto _ : state) {
        game.untilPlaying();
        if (!wasPlaying) ++races;
        game.bot->beforeFrame();
        auto start = Clock::now();
        raceTick();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        wasPlaying = Game::playing();
    }
    state.counters["races"] = races;
}
// Several races by default; JR_RACE_FRAMES runs exactly that many timed frames
// in one go (for callgrind).
const bool registered = [] {
    auto* b = benchmark::RegisterBenchmark("BM_RaceFrame", BM_RaceFrame)->UseManualTime()->Unit(benchmark::kMillisecond);
    if (const char* frames = std::getenv("JR_RACE_FRAMES")) b->Iterations(std::atoll(frames));
    else b->MinTime(3.0);
    return true;
}();

} // namespace
