#include "platform/app/application.h"
#include "platform/app/backend_input.h"
#include "platform/app/frame_pacer.h"
#include "platform/app/frame_times.h"
#include "platform/audio/audio_device.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/device/device.h"
#include "platform/gl/gl_device.h"
#include "platform/log/log.h"
#include "platform/render/graphics.h"
#include "platform/render/render_settings.h"
#include "platform/runtime/runtime.h"
#include "platform/scene_loading/scene_loader.h"
#include "platform/storage/key_value_store.h"
#include "platform/storage/storage.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>

namespace rt {

namespace {

Backend* gBackend = nullptr;

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

} // namespace

Backend* currentBackend() { return gBackend; }

int runApplication(const AppOptions& options, const GameHooks& hooks) {
    if (!options.dataDir.empty()) {
        Storage::createDirectories(options.dataDir);
        Storage::setDataPath(options.dataDir);
    }
    // The full log goes to a file in the data folder; the terminal gets warnings and errors.
    auto logFile = std::make_shared<FileSink>(Storage::dataPath() + "/jelly-race.log");
    Log::addSink(logFile);
    Log::setMinimumLevel(LogLevel::Warning);
    struct LogFileGuard {
        std::shared_ptr<FileSink> sink;
        ~LogFileGuard() { Log::removeSink(sink); Log::setMinimumLevel(LogLevel::Info); }
    } logGuard{logFile};

    // --lang stands in for the phone's language setting for this run only.
    struct LocaleGuard {
        std::optional<DeviceProfile> saved;
        ~LocaleGuard() {
            if (saved) Device::setProfile(*saved);
        }
    } localeGuard;
    if (!options.lang.empty()) {
        localeGuard.saved = Device::profile();
        DeviceProfile profile = Device::profile();
        profile.locale = parseLocale(options.lang);
        Device::setProfile(profile);
    }

    Runtime& runtime = Runtime::create({.fixedStep = options.fixedStep, .seed = options.seed.value_or(0)});
    // A scene that cannot be built is a content error: the run ends with its message.
    std::string fatal;
    SceneLoader::get().addFailed([&fatal](const std::string& error) {
        if (fatal.empty()) fatal = error;
    });

    std::unique_ptr<SdlBackend> backend;
    std::unique_ptr<BackendInput> backendInput;
    std::unique_ptr<FramePacer> pacer;
    if (!options.noRender) {
        BackendConfig config;
        config.width = options.width;
        config.height = options.height;
        config.headless = options.headless;
        config.vsync = !options.headless && runtime.vSyncCount() > 0;
        backend = std::make_unique<SdlBackend>(config);
        gBackend = backend.get();
        pacer = std::make_unique<FramePacer>(*backend, runtime.vSyncCount());
        Graphics::setDevice(std::make_unique<GlDevice>());
        Graphics::setScreenSize(backend->drawableWidth(), backend->drawableHeight());
        Input::setScreenSize(backend->drawableWidth(), backend->drawableHeight());
        backendInput = std::make_unique<BackendInput>(*backend);
        Input::addSource(*backendInput);
    } else {
        Graphics::useNullDevice();
        Graphics::setScreenSize(options.width, options.height);
        Input::setScreenSize(options.width, options.height);
        Graphics::setRenderingEnabled(false);
    }
    // --audio-out mixes in game time into the file; otherwise headless runs need no mixing at all.
    std::unique_ptr<AudioDevice> audio = std::make_unique<AudioDevice>(
        !options.audioOut.empty()                ? AudioOutput::waveFile(options.audioOut)
        : options.headless || options.noRender ? AudioOutput::null()
                                               : AudioOutput::system());

    FrameTimes simMs, renderMs;
    auto runFrames = [&] {
        if (hooks.start) hooks.start(options);
        bool quit = false;
        while (!quit) {
            if (backend) {
                backend->pollEvents();
                if (backend->quitRequested()) break;
            }
            if (hooks.beforeFrame) hooks.beforeFrame();
            auto tickStart = Clock::now();
            runtime.tick();
            double tickMs = msSince(tickStart);
            // The simulation's share is everything but drawing.
            // Drawing includes the rasteriser's work (the renderer waits for it).
            double drawMs = Graphics::lastFrameStats().milliseconds;
            simMs.add(tickMs - drawMs);
            renderMs.add(drawMs);

            if (runtime.quitRequested() || !fatal.empty()) quit = true;
            if (options.frames && runtime.frameCount() >= *options.frames) quit = true;
            if (options.seconds && runtime.time() >= *options.seconds) quit = true;
            if (hooks.finished && hooks.finished()) quit = true;

            if (backend) {
                if (hooks.afterRender) hooks.afterRender();
                if (quit && !options.screenshot.empty()) Graphics::saveScreenshot(options.screenshot);
                pacer->applySettings(runtime);
                backend->swapBuffers();
                // The fixed step runs as fast as the machine goes; real time keeps the game's pace.
                if (!options.fixedStep) pacer->pace(runtime);
            }
        }
    };
    try {
        runFrames();
    } catch (const std::exception& e) {
        // Ends the run cleanly (devices closed in order) before the failure is reported.
        fatal = e.what();
    }
    if (options.noRender && !options.screenshot.empty())
        Log::warning("--screenshot ignored with --no-render: nothing was drawn");

    runtime.sendApplicationQuit();
    if (!options.summary.empty()) {
        Json s = Json::object();
        s["levels"] = Json::array();
        s["frames"] = runtime.frameCount();
        s["sim_ms_per_frame"] = simMs.median();
        s["render_ms_per_frame"] = renderMs.median();
        s["active_scene"] = runtime.activeScene().name();
        s["saved_level"] = nullptr;
        if (hooks.summary) hooks.summary(s);
        std::string text = s.dump(2) + "\n";
        Storage::writeAllText(options.summary, text);
    }
    if (hooks.stop) hooks.stop();
    KeyValueStore::save();
    Runtime::shutdown();
    RenderSettings::reset();
    Graphics::useNullDevice();  // free GL objects while the context still exists
    audio.reset();
    gBackend = nullptr;
    backend.reset();
    if (!fatal.empty()) throw std::runtime_error(fatal);
    return 0;
}

int applicationMain(int argc, char** argv, const GameHooks& hooks) {
    std::vector<std::string> args(argv + 1, argv + argc);
    AppOptions options;
    try {
        options = parseOptions(args);
    } catch (const OptionError& e) {
        std::cerr << "jelly-race: " << e.what() << std::endl;
        return 2;
    }
    if (options.help) {
        std::cout << optionsUsage();
        return 0;
    }
    try {
        if (!options.scene.empty() && SceneLoader::get().buildIndexOf(options.scene) < 0) {
            std::string names;
            for (const std::string& n : SceneLoader::get().buildList()) names += (names.empty() ? "" : ", ") + n;
            std::cerr << "jelly-race: --scene: no scene '" << options.scene << "' in the build list (" << names
                      << ")" << std::endl;
            return 2;
        }
        return runApplication(options, hooks);
    } catch (const std::exception& e) {
        std::cerr << "jelly-race: " << e.what() << std::endl;
        return 1;
    }
}

} // namespace rt
