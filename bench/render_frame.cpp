// Headless frame cost at 540x960 on the GL device (llvmpipe here): a lit ground,
// turning meshes, a translucent jelly of ~2,500 vertices rewritten every frame,
// sky, fog and particles; and the real race scene, driven by the autoplay bot,
// with its terrain scenery (scenery:1) and with the tiles taken out (scenery:0).
// Run: build/release/bench/bench_render_frame
// Set JR_BENCH_SHOT=file.png to also save a frame: for the synthetic frame the
// 60th of a fresh scene (the same frame in every build), for the race its last.
// After the timed frames one more is drawn counting fragments: overdraw_mean and
// overdraw_max are fragments shaded per pixel (JR_BENCH_OVERDRAW=file.png saves
// them, 32 grey levels a fragment).
#include "framework/scenes/scene_names.h"
#include "game/autoplay/autoplay_bot.h"
#include "game/race/level_generator.h"
#include "game/race/level_manager.h"
#include "game/tools/terrain_scenery.h"
#include "platform/audio/audio_device.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/scene_loading/scene_loader.h"
#include "platform/storage/storage.h"
#include "platform/gl/gl_device.h"
#include "platform/render/camera.h"
#include "platform/render/graphics.h"
#include "platform/render/light.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/game_object.h"
#include "platform/image/image_io.h"
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

using namespace rt;

namespace {

// Draws one frame counting fragments and reports them per pixel.
template <class Frame> void countOverdraw(benchmark::State& state, Frame&& frame) {
    // Each pixel's red byte is read as its fragment count, so counting must be on for exactly one
    // frame and off again before the read-back. With two pixels counted 1 and 3, the mean is 2 and
    // the maximum 3.
    Graphics::setOverdrawCounting(true);
    frame();
    Graphics::setOverdrawCounting(false);
    std::vector<uint8_t> px = Graphics::readScreen();
    double sum = 0;
    int most = 0;
    for (size_t i = 0; i < px.size(); i += 4) {
        sum += px[i];
        most = std::max<int>(most, px[i]);
    }
    state.counters["overdraw_mean"] = sum / double(px.size() / 4);
    state.counters["overdraw_max"] = most;
    if (const char* shot = std::getenv("JR_BENCH_OVERDRAW")) {
        // Scales in place, so it has to come after the sums above. Three fragments give grey 96;
        // eight or more reach 256 and are clamped to 255, so they all look alike. Alpha is left as
        // read.
        for (size_t i = 0; i < px.size(); i += 4) px[i] = px[i + 1] = px[i + 2] = uint8_t(std::min(255, px[i] * 32));
        writePng(shot, Graphics::screenWidth(), Graphics::screenHeight(), px.data());
    }
}

// An offscreen window with the GL device drawing into it.
std::unique_ptr<SdlBackend> headlessGl() {
    // The caller must keep the returned backend for as long as the GL device is installed. Vsync
    // is off so that swapping buffers does not wait for a display refresh and pad the timings.
    BackendConfig cfg;
    cfg.headless = true;
    cfg.vsync = false;
    auto backend = std::make_unique<SdlBackend>(cfg);
    Graphics::setDevice(std::make_unique<GlDevice>());
    // Takes the size from the backend's drawable, so the renderer's idea of the screen matches the
    // surface it draws into.
    Graphics::setScreenSize(backend->drawableWidth(), backend->drawableHeight());
    return backend;
}

// The synthetic scene. It sets up process-wide state (device, runtime, render settings), so two of
// them must not be alive at once; the destructor puts that state back for the next benchmark.
struct Scene {
    std::unique_ptr<SdlBackend> backend;
    std::shared_ptr<Mesh> jelly;
    std::vector<Vector3> base;

    Scene() {
        backend = headlessGl();
        // The runtime has to exist before the objects below are created in it. The fixed step
        // keeps simulated time independent of how fast a build renders.
        Runtime::create({.fixedStep = true});

        auto& cam = GameObject::create("Main Camera");
        cam.setTag("MainCamera");
        cam.transform().setPosition({0, 4, -8});
        cam.transform().setRotation(Quaternion::euler(20, 0, 0));
        cam.addComponent<Camera>().setFarClipPlane(300);

        auto sky = Material::create("Sky");
        RenderSettings::get().skybox = sky;
        RenderSettings::get().fog = true;
        RenderSettings::get().fogColor = Color(0.95f, 0.85f, 0.75f);
        RenderSettings::get().fogStartDistance = 20;
        RenderSettings::get().fogEndDistance = 120;
        RenderSettings::get().ambientLight = Color(0.35f, 0.35f, 0.4f);
        auto& sun = GameObject::create("Sun");
        sun.transform().setRotation(Quaternion::euler(45, 30, 0));
        sun.addComponent<Light>();

        auto ground = Material::create("Lit");
        ground->setColor(Color(0.45f, 0.75f, 0.35f));
        ground->setFloat("_CurvePower", 0.0004f);
        ground->setVector("_CurveFactor", {0, -1, 0, 0});
        auto& g = GameObject::create("Ground");
        g.addComponent<MeshFilter>().setSharedMesh(Mesh::createPlane(12, 240, 40));
        g.addComponent<MeshRenderer>().setSharedMaterial(ground);
        g.transform().setPosition({0, 0, 110});

        auto box = Material::create("Lit");
        box->setColor(Color(0.9f, 0.3f, 0.3f));
        // Repeats the ground's curve values; change both together, or boxes and ground are no
        // longer drawn with the same curve.
        box->setFloat("_CurvePower", 0.0004f);
        box->setVector("_CurveFactor", {0, -1, 0, 0});
        for (int i = 0; i < 20; ++i) {
            auto& b = GameObject::create("Box");
            // Boxes alternate sides and stand 10 apart: box 0 is at x -3, z 8 and box 19 at x 3, z
            // 198. The height 0.75 is half the 1.5 scale, which rests them on the ground.
            b.transform().setPosition({(i % 2 ? 3.0f : -3.0f), 0.75f, 8.0f + float(i) * 10});
            b.transform().setLocalScale(Vector3::one() * 1.5f);
            b.addComponent<MeshFilter>().setSharedMesh(Mesh::createCube());
            b.addComponent<MeshRenderer>().setSharedMaterial(box);
        }

        // The count comes from the grid, with one extra row and column of vertices: 49 * 53 =
        // 2,597.
        jelly = Mesh::createSphere(1.0f, 48, 52);  // 2,597 vertices
        jelly->markDynamic();
        // The undeformed shape, which frame() starts from each time.
        base = jelly->vertices();
        auto& j = GameObject::create("Jelly");
        j.transform().setPosition({0, 1, 0});
        j.addComponent<MeshFilter>().setSharedMesh(jelly);
        auto glossy = Material::create("Glossy");
        j.addComponent<MeshRenderer>().setSharedMaterial(glossy);

        auto& fx = GameObject::create("Sparks");
        fx.transform().setPosition({0, 1, 0});
        auto& ps = fx.addComponent<ParticleSystem>();
        ps.startLifetime = 1.5f;
        ps.startSpeed = 2;
        ps.startSize = 0.3f;
        // With a lifetime of 1.5 this settles at about 60 * 1.5 = 90 live particles, so the first
        // frames of a scene carry fewer.
        ps.rateOverTime = 60;
        ps.startColor = Color(1, 0.9f, 0.3f, 1);
        ps.colorOverLifetimeEnabled = true;
        ps.colorOverLifetime = ColorGradient::twoColors(Color(1, 1, 1, 1), Color(1, 1, 1, 0));
        // The emitter shares the very mesh object that frame() rewrites.
        ps.setShapeMesh(jelly);
    }
    ~Scene() {
        // The runtime goes first, while the device its objects were drawn with is still installed.
        // The GL device is then replaced before the backend member is destroyed, as members die
        // after this body.
        Runtime::shutdown();
        RenderSettings::reset();
        Graphics::useNullDevice();
    }

    void frame(int n) {
        // Deforms a fresh copy of the rest shape, so the wobble depends on n alone and never
        // builds up from frame to frame.
        std::vector<Vector3> v = base;
        float t = float(n) * 0.05f;
        // Scales each vertex about the mesh origin by 0.92 to 1.08, with the phase shifting with
        // height. At n = 0 a vertex at y = 1 gets 1 + 0.08 * sin(3), about 1.011. One full wobble
        // takes about 126 frames.
        for (auto& p : v) p = p * (1.0f + 0.08f * std::sin(t + p.y * 3.0f));
        jelly->setVertices(v);
        // Normals follow from the new positions, so this must come after setVertices() and before
        // the tick that draws them.
        jelly->recalculateNormals();
        Runtime::current().tick();
        backend->swapBuffers();
    }
};

void BM_HeadlessFrame540x960(benchmark::State& state) {
    {
        // The enclosing block destroys this scene before the screenshot scene below is built, as
        // both create the runtime and install a device.
        Scene scene;
        int n = 0;
        // Untimed frames that get first-use costs out of the way. The counter n runs on through
        // the timed loop, so the wobble continues without a jump.
        for (int i = 0; i < 5; ++i) scene.frame(n++);
        // The renderer waits for the rasteriser, so the timed frame holds all of its work.
        double renderMs = 0;
        for (auto _ : state) {
            scene.frame(n++);
            // Sums the renderer's own time for each frame; render_ms is the mean, to be set
            // against the whole frame time, which also holds the mesh rewrite and the simulation.
            renderMs += Graphics::lastFrameStats().milliseconds;
        }
        state.counters["render_ms"] = state.iterations() ? renderMs / double(state.iterations()) : 0.0;
        // Runs after the timed loop, so the counting frame adds nothing to the figures.
        countOverdraw(state, [&] { scene.frame(n++); });
    }
    if (const char* shot = std::getenv("JR_BENCH_SHOT")) {
        // The number of timed iterations varies from run to run, so the scene above ends at an
        // unpredictable frame. A new one stepped through n = 0 to 59 always ends at the same
        // wobble phase, 59 * 0.05 = 2.95.
        Scene fresh;
        for (int n = 0; n < 60; ++n) fresh.frame(n);
        Graphics::saveScreenshot(shot);
    }
}
BENCHMARK(BM_HeadlessFrame540x960)->Unit(benchmark::kMillisecond);

// The game as the executable runs it, headless on the GL device.
struct Race {
    std::unique_ptr<SdlBackend> backend;
    std::filesystem::path dataDir;
    std::unique_ptr<AudioDevice> audio;
    std::unique_ptr<AutoplayBot> bot;
    bool scenery;

    explicit Race(bool withScenery) : scenery(withScenery) {
        Log::setStderrEnabled(false);
        backend = headlessGl();
        Input::setScreenSize(backend->drawableWidth(), backend->drawableHeight());
        dataDir = std::filesystem::temp_directory_path() / ("jr_bench_render_" + std::to_string(::getpid()));
        // Storage is pointed at a scratch folder before the first scene loads, so the game neither
        // reads nor changes a player's saved data.
        Storage::createDirectories(dataDir.string());
        Storage::setDataPath(dataDir.string());
        Runtime::create({.fixedStep = true});
        audio = std::make_unique<AudioDevice>(AudioOutput::null());
        bot = std::make_unique<AutoplayBot>(0.0f, std::nullopt);
        SceneLoader::get().loadScene(TolvarLib::SceneNames::Menu);
    }
    ~Race() {
        // The bot goes before the runtime whose game it watches, and the audio device outlasts the
        // runtime, so it is still there while the scene's objects are torn down.
        bot.reset();
        Runtime::shutdown();
        RenderSettings::reset();
        audio.reset();
        Graphics::useNullDevice();
        std::error_code ec;
        // Both scenery variants run in one process and so share this path; removing it lets the
        // second start without the first one's save. The error_code overload is used because an
        // exception leaving a destructor would end the program.
        std::filesystem::remove_all(dataDir, ec);
    }
    void frame() {
        bot->beforeFrame();
        Runtime::current().tick();
        // Repeated after every tick, because the game may add tiles or switch them on again as the
        // racer advances. The change takes effect from the following tick. Empty tile slots are
        // skipped.
        if (!scenery)
            if (auto* s = findObjectOfType<TerrainScenery>())
                for (auto& tile : s->tiles())
                    if (tile) tile->setActive(false);
        backend->swapBuffers();
    }
    static bool playing() {
        auto* manager = findObjectOfType<LevelManager>();
        // There may be no level manager outside the game scene, for instance in the menu; that
        // counts as not playing.
        return manager && manager->levelState() == LevelState::PLAYING;
    }
    void untilPlaying() {
        for (int n = 0; !playing(); ++n) {
            // A limit for a game that gets stuck, so that the benchmark fails instead of looping
            // for ever.
            if (n > 5000) throw std::runtime_error("bench_render_frame: the race never started");
            frame();
        }
    }
};

void BM_RaceFrame540x960(benchmark::State& state) {
    Race race(state.range(0) != 0);
    for (auto _ : state) {
        // Menus, level loads and finished levels are played through with the clock stopped; when a
        // race is already on, untilPlaying() returns without running a frame.
        state.PauseTiming();
        race.untilPlaying();
        state.ResumeTiming();
        race.frame();
        std::vector<uint8_t> px(4);
        // Reading a pixel back makes GL finish the drawing it depends on, so queued rasteriser
        // work is charged to this frame and not to the next. One RGBA pixel needs the four bytes
        // of px.
        Graphics::device().readPixels(0, 0, 1, 1, false, px.data());
    }
    // Saved before the overdraw frame, which leaves fragment counts on the screen in place of the
    // picture. Each benchmark writes the same file, so a full run leaves the scenery:1 image.
    if (const char* shot = std::getenv("JR_BENCH_SHOT")) Graphics::saveScreenshot(shot);
    countOverdraw(state, [&] { race.frame(); });
}
BENCHMARK(BM_RaceFrame540x960)->ArgName("scenery")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace
