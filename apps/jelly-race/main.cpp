// jelly-race: plays the game in a window, or headless for tests and benchmarks.
// The game starts in the menu scene, which holds the persistent services.
#include "framework/audio/audio_run_state.h"
#include "framework/data/database.h"
#include "framework/haptics/haptic_manager.h"
#include "framework/localization/localization.h"
#include "framework/scenes/scene_names.h"
#include "game/app/display_settings.h"
#include "game/autoplay/autoplay_bot.h"
#include "game/autoplay/autoplay_options.h"
#include "platform/app/application.h"
#include "platform/scene_loading/scene_loader.h"
#include <jr_version.h>
#include <memory>
#if JR_DEV_OVERLAY
#include "game/tools/devui/jelly_tuning_panel.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/devui/dev_overlay.h"
#endif

int main(int argc, char** argv) {
    // Static: in the browser the frames run after main has returned.
    static std::unique_ptr<AutoplayBot> bot;
    static AutoplayOptions autoplay;
#if JR_DEV_OVERLAY
    std::unique_ptr<rt::DevOverlay> overlay;
#endif
    rt::GameHooks hooks;
    hooks.name = "jelly-race";
    hooks.title = "Jelly Race";
    hooks.version = JR_VERSION;
    hooks.options = autoplay.gameOptions();
    hooks.checkOptions = [](rt::AppOptions& options) {
        autoplay.check();
#ifdef __EMSCRIPTEN__
        // The page shows the summary of a run that ends by itself.
        if (autoplay.levels && options.summary.empty()) options.summary = "/tmp/jelly-race-summary.json";
#else
        (void)options;
#endif
    };
    hooks.start = [&](const rt::AppOptions& options) {
        if (autoplay.autoplay)
            bot = std::make_unique<AutoplayBot>(autoplay.botMissRate, autoplay.levels,
                                                autoplay.botAim == "markers" ? AutoplayBot::Aim::Markers
                                                : autoplay.botAim == "idle"  ? AutoplayBot::Aim::Idle
                                                                             : AutoplayBot::Aim::Strokes);
        if (bot) bot->setSkinToTap(autoplay.buySkin);
#if JR_DEV_OVERLAY
        // The desktop's tuning overlay (F1); headless runs have no keyboard to open it.
        if (auto* sdl = dynamic_cast<rt::SdlBackend*>(rt::currentBackend()); sdl && !sdl->headless()) {
            overlay = std::make_unique<rt::DevOverlay>(*sdl);
            installJellyTuningPanel(*overlay);
        }
#endif
        DisplaySettings::apply();
        rt::SceneLoader::get().loadScene(options.scene.empty() ? std::string(TolvarLib::SceneNames::Menu) : options.scene);
    };
    hooks.beforeFrame = [&] {
        if (bot) bot->beforeFrame();
    };
    hooks.finished = [&] { return bot && bot->finished(); };
    hooks.summary = [&](rt::Json& summary) {
        if (bot) bot->writeSummary(summary);
        AutoplayBot::writeSavedLevel(summary);
        AutoplayBot::writePlayerState(summary);
        AutoplayBot::writeSkins(summary);
        summary["sounds"] = TolvarLib::AudioRunState::get().plays;
        summary["haptics"] = TolvarLib::HapticRunState::get().sent;
        // The keys are the English texts, so without a table the game reads in English.
        std::string language = TolvarLib::Localization::languageInUse();
        summary["language"] = language.empty() ? "en" : language;
    };
#if JR_DEV_OVERLAY
    hooks.afterRender = [&] {
        if (overlay) overlay->render();
    };
#endif
    hooks.stop = [&] {
        bot.reset();
#if JR_DEV_OVERLAY
        overlay.reset();
#endif
    };
    hooks.failure = [] { return TolvarLib::SaveRunState::failure(); };
    return rt::applicationMain(argc, argv, hooks);
}
