#include "platform/app/application.h"
#include "platform/app/backend_input.h"
#include "platform/app/dynamic_resolution.h"
#include "platform/app/frame_pacer.h"
#include "platform/app/frame_times.h"
#include "platform/audio/audio_device.h"
#include "platform/backend/backend.h"
#include "platform/device/device.h"
#include "platform/gl/gl_device.h"
#include "platform/log/log.h"
#include "platform/render/graphics.h"
#include "platform/runtime/runtime.h"
#include "platform/scene_loading/scene_loader.h"
#include "platform/storage/key_value_store.h"
#include "platform/storage/storage.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iostream>
#include <optional>
#include <string>
#include <vector>
#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace rt {

namespace {

Backend* gBackend = nullptr;

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

#ifdef __EMSCRIPTEN__
// Tells the page how the run ended: the summary's text (Module.onSummary), then the
// status and error for the page to show (Module.onRunEnded).
void reportBrowserRunEnded(const AppOptions& options, int status, const std::string& error) {
    std::string summary;
    if (!options.summary.empty() && Storage::exists(options.summary)) summary = Storage::readAllText(options.summary);
    EM_ASM(
        {
            var summary = UTF8ToString($0);
            if (summary && Module.onSummary) Module.onSummary(summary);
            if (Module.onRunEnded) Module.onRunEnded($1, UTF8ToString($2));
        },
        summary.c_str(), status, error.c_str());
}
#endif

} // namespace

Backend* currentBackend() { return gBackend; }

namespace {

// One run of the game: set up on construction, one frame per frame(), torn down by
// finish(). The desktop loops over frames; the browser calls them from its animation
// frames after main has returned, so the run keeps everything it needs itself.
class ApplicationRun {
public:
    ApplicationRun(const AppOptions& options, const GameHooks& hooks);
    ApplicationRun(const ApplicationRun&) = delete;
    ApplicationRun& operator=(const ApplicationRun&) = delete;
    // One frame (the first one starts the game): false when the run ends, normally or
    // by a content error.
    bool frame();
    // Ends the run (devices closed in order), then throws the failure that ended it, if any.
    int finish();
    const AppOptions& options() const { return options_; }
    const std::string& name() const { return hooks_.name; }
    // The run so far, as --summary writes it at the end.
    Json summary() const;

private:
    bool step();

    struct LogFileGuard {
        std::shared_ptr<FileSink> sink;
        ~LogFileGuard() {
            if (sink) {
                Log::removeSink(sink);
                Log::setMinimumLevel(LogLevel::Info);
            }
        }
    };
    // --lang stands in for the phone's language setting for this run only.
    struct LocaleGuard {
        std::optional<DeviceProfile> saved;
        ~LocaleGuard() {
            if (saved) Device::setProfile(*saved);
        }
    };
    AppOptions options_;
    GameHooks hooks_;
    LogFileGuard logGuard_;
    LocaleGuard localeGuard_;
    Runtime* runtime_ = nullptr;
    std::string fatal_;
    std::unique_ptr<Backend> backend_;
    std::unique_ptr<BackendInput> backendInput_;
    std::unique_ptr<FramePacer> pacer_;
    std::unique_ptr<AudioDevice> audio_;
    FrameTimes simMs_, renderMs_;
    bool started_ = false;
    std::optional<DynamicResolution> dynamic_;
    double lastFrameStart_ = -1;

public:
    void setDisplayBudget(const DisplayBudget& budget);
};

ApplicationRun* gRun = nullptr;

ApplicationRun::ApplicationRun(const AppOptions& options, const GameHooks& hooks) : options_(options), hooks_(hooks) {
    Storage::setAppName(hooks_.name);
    if (!options_.dataDir.empty()) {
        Storage::createDirectories(options_.dataDir);
        Storage::setDataPath(options_.dataDir);
    }
    // The full log goes to a file in the data folder; the terminal gets warnings and errors.
    const std::string logPath = Storage::dataPath() + "/" + hooks_.name + ".log";
    logGuard_.sink = std::make_shared<FileSink>(logPath);
    Log::addSink(logGuard_.sink);
    Log::setMinimumLevel(LogLevel::Warning);
    // The game plays on without its log file; the terminal hears why, once.
    if (!logGuard_.sink->openError().empty())
        Log::warning("[Log] cannot write the log '" + logPath + "': " + logGuard_.sink->openError() +
                     "; this run is not logged to a file");

    if (!options_.lang.empty()) {
        localeGuard_.saved = Device::profile();
        DeviceProfile profile = Device::profile();
        profile.locale = parseLocale(options_.lang);
        Device::setProfile(profile);
    }

    Runtime& runtime = Runtime::create({.fixedStep = options_.fixedStep, .seed = options_.seed.value_or(0)});
    runtime_ = &runtime;
    // A scene that cannot be built is a content error: the run ends with its message.
    SceneLoader::get().addFailed([this](const std::string& error) {
        if (fatal_.empty()) fatal_ = error;
    });

    // --audio-out mixes in game time into the file; otherwise headless runs need no mixing at all.
    const AudioOutput audioOutput = !options_.audioOut.empty()                ? AudioOutput::waveFile(options_.audioOut)
                                    : options_.headless || options_.noRender ? AudioOutput::null()
                                                                             : AudioOutput::system();
#ifndef __EMSCRIPTEN__
    // An offline output opens on a thread of its own while the graphics start: the two share
    // nothing and are most of the launch. The system output stays here (its fallback logs).
    std::future<std::unique_ptr<AudioDevice>> offlineAudio;
    if (audioOutput.kind != AudioOutputKind::System)
        offlineAudio = std::async(std::launch::async, [audioOutput] { return std::make_unique<AudioDevice>(audioOutput); });
#endif

    if (!options_.noRender) {
        BackendConfig config;
        config.width = options_.width;
        config.height = options_.height;
        config.headless = options_.headless;
        config.title = hooks_.title;
        config.vsync = !options_.headless && runtime.vSyncCount() > 0;
        backend_ = createBackend(config);
        gBackend = backend_.get();
        gRun = this;
        pacer_ = std::make_unique<FramePacer>(*backend_, runtime.vSyncCount());
        Graphics::setDevice(std::make_unique<GlDevice>());
        Graphics::setScreenSize(backend_->drawableWidth(), backend_->drawableHeight());
        Input::setScreenSize(backend_->drawableWidth(), backend_->drawableHeight());
        backendInput_ = std::make_unique<BackendInput>(*backend_);
        Input::addSource(*backendInput_);
    } else {
        Graphics::useNullDevice();
        Graphics::setScreenSize(options_.width, options_.height);
        Input::setScreenSize(options_.width, options_.height);
        Graphics::setRenderingEnabled(false);
    }
#ifndef __EMSCRIPTEN__
    if (offlineAudio.valid()) {
        audio_ = offlineAudio.get();
        return;
    }
#endif
    audio_ = std::make_unique<AudioDevice>(audioOutput);
}

bool ApplicationRun::frame() {
    try {
        if (!started_) {
            started_ = true;
            if (hooks_.start) hooks_.start(options_);
        }
        return step();
    } catch (const std::exception& e) {
        // Ends the run cleanly (devices closed in order) before the failure is reported.
        fatal_ = e.what();
        return false;
    }
}

bool ApplicationRun::step() {
    Runtime& runtime = *runtime_;
    const AppOptions& options = options_;
    bool quit = false;
    if (backend_) {
        backend_->pollEvents();
        if (backend_->quitRequested()) return false;
    }
    if (hooks_.beforeFrame) hooks_.beforeFrame();
    auto tickStart = Clock::now();
    const double frameStart = backend_ ? backend_->seconds() : 0;
    runtime.tick();
    double tickMs = msSince(tickStart);
    if (dynamic_ && lastFrameStart_ >= 0)
        Graphics::setSceneScale(dynamic_->frame((frameStart - lastFrameStart_) * 1000.0, tickMs));
    lastFrameStart_ = frameStart;
    // The simulation's share is everything but drawing.
    // Drawing includes the rasteriser's work (the renderer waits for it).
    double drawMs = Graphics::lastFrameStats().milliseconds;
    simMs_.add(tickMs - drawMs);
    renderMs_.add(drawMs);

    if (runtime.quitRequested() || !fatal_.empty()) quit = true;
    if (options.frames && runtime.frameCount() >= *options.frames) quit = true;
    if (options.seconds && runtime.time() >= *options.seconds) quit = true;
    if (hooks_.finished && hooks_.finished()) quit = true;

    if (backend_) {
        if (hooks_.afterRender) hooks_.afterRender();
        if (quit && !options.screenshot.empty()) Graphics::saveScreenshot(options.screenshot);
        pacer_->applySettings(runtime);
        backend_->swapBuffers();
        // The fixed step runs as fast as the machine goes; real time keeps the game's pace
        // (a last frame has no next one to wait for).
        if (!options.fixedStep && !quit) pacer_->pace(runtime);
    }
    return !quit;
}

void ApplicationRun::setDisplayBudget(const DisplayBudget& budget) {
    if (!backend_) return;
    backend_->setPixelBudget(budget.pixelBudget);
    dynamic_.reset();
    Graphics::setSceneScale(1);
    // Headless runs are tests and benchmarks: the same pixels every run.
    if (budget.frameBudgetMs > 0 && !backend_->headless())
        dynamic_.emplace(DynamicResolution::Settings{budget.frameBudgetMs, budget.minSceneScale});
}

Json ApplicationRun::summary() const {
    Json s = Json::object();
    if (!hooks_.version.empty()) s["version"] = hooks_.version;
    s["levels"] = Json::array();
    s["frames"] = runtime_->frameCount();
    s["sim_ms_per_frame"] = simMs_.median();
    s["render_ms_per_frame"] = renderMs_.median();
    if (dynamic_) s["scene_scale"] = dynamic_->scale();
    s["active_scene"] = runtime_->activeScene().name();
    s["saved_level"] = nullptr;
    if (hooks_.summary) hooks_.summary(s);
    return s;
}

int ApplicationRun::finish() {
    Runtime& runtime = *runtime_;
    const AppOptions& options = options_;
    if (options.noRender && !options.screenshot.empty())
        Log::warning("--screenshot ignored with --no-render: nothing was drawn");

    // Every step of the close-down runs even when one before it failed (a full
    // disk at the last write): the failures are reported once all is shut down.
    std::vector<std::string> failures;
    if (!fatal_.empty()) failures.push_back(fatal_);
    auto attempt = [&failures](const std::string& what, const auto& step) {
        try {
            step();
        } catch (const std::exception& e) {
            failures.push_back(what + ": " + e.what());
        }
    };
    attempt("quitting", [&] { runtime.sendApplicationQuit(); });
    if (!options.summary.empty())
        attempt("could not write the summary", [&] { Storage::writeAllText(options.summary, summary().dump(2) + "\n"); });
    if (hooks_.stop) attempt("stopping the game", hooks_.stop);
    if (hooks_.failure)
        if (std::string failure = hooks_.failure(); !failure.empty()) failures.push_back(failure);
    attempt("could not save the settings", [] { KeyValueStore::save(); });
    attempt("shutting down the runtime", [] { Runtime::shutdown(); });
    Graphics::useNullDevice();  // free GL objects while the context still exists
    attempt("closing the audio output", [&] {
        std::unique_ptr<AudioDevice> audio = std::move(audio_);  // closed in any case
        if (audio) audio->closeWaveFile();
    });
    gBackend = nullptr;
    gRun = nullptr;
    backend_.reset();
    if (!failures.empty()) {
        std::string message = failures.front();
        for (size_t i = 1; i < failures.size(); ++i) message += "; " + failures[i];
        throw std::runtime_error(message);
    }
    return 0;
}

#ifdef __EMSCRIPTEN__
ApplicationRun* browserRun = nullptr;

void browserFrame() {
    static bool shown = false;
    ApplicationRun& run = *browserRun;
    if (run.frame()) {
        if (!shown) {
            shown = true;
            EM_ASM({ if (Module.onFirstFrame) Module.onFirstFrame(); });
        }
        return;
    }
    emscripten_cancel_main_loop();
    int status = 1;
    std::string error;
    try {
        status = run.finish();
    } catch (const std::exception& e) {
        error = e.what();
        std::cerr << run.name() << ": " << error << std::endl;
    }
    reportBrowserRunEnded(run.options(), status, error);
    delete browserRun;
    browserRun = nullptr;
}
#endif

} // namespace

#ifdef __EMSCRIPTEN__
// The page's query of the running game: its summary so far, or "null".
extern "C" EMSCRIPTEN_KEEPALIVE const char* jr_state() {
    static std::string text;
    text = browserRun ? browserRun->summary().dump() : "null";
    return text.c_str();
}
#endif

void setDisplayBudget(const DisplayBudget& budget) {
    if (gRun) gRun->setDisplayBudget(budget);
}

int runApplication(const AppOptions& options, const GameHooks& hooks) {
#ifdef __EMSCRIPTEN__
    // The browser owns the loop: frames run on its animation frames once this returns.
    browserRun = new ApplicationRun(options, hooks);
    emscripten_set_main_loop(browserFrame, 0, 0);
    return 0;
#else
    ApplicationRun run(options, hooks);
    while (run.frame()) {
    }
    return run.finish();
#endif
}

int applicationMain(int argc, char** argv, const GameHooks& hooks) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const std::string& name = hooks.name;
    AppOptions options;
    try {
        options = parseOptions(args, hooks.options);
        if (hooks.checkOptions) hooks.checkOptions(options);
    } catch (const OptionError& e) {
        std::cerr << name << ": " << e.what() << std::endl;
        return 2;
    }
    if (options.help) {
        std::cout << optionsUsage(name, hooks.options);
        return 0;
    }
    if (options.version) {
        std::cout << name << (hooks.version.empty() ? "" : " " + hooks.version) << "\n";
        return 0;
    }
#ifdef __EMSCRIPTEN__
    // The fonts are packaged with the build (the assets at /assets); the data folder is
    // mounted from IndexedDB before the program starts.
    ::setenv("JR_FONT_DIR", "/fonts", 0);
    if (options.dataDir.empty()) options.dataDir = Storage::browserDataPath();
#endif
    try {
        if (!options.scene.empty() && SceneLoader::get().buildIndexOf(options.scene) < 0) {
            std::string names;
            for (const std::string& n : SceneLoader::get().buildList()) names += (names.empty() ? "" : ", ") + n;
            std::cerr << name << ": --scene: no scene '" << shownValue(options.scene) << "' in the build list (" << names
                      << ")" << std::endl;
            return 2;
        }
        return runApplication(options, hooks);
    } catch (const std::exception& e) {
        std::cerr << name << ": " << e.what() << std::endl;
#ifdef __EMSCRIPTEN__
        reportBrowserRunEnded(options, 1, e.what());
#endif
        return 1;
    }
}

} // namespace rt
