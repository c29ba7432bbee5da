// jelly-race: plays the game in a window, or headless for tests and benchmarks.
// The game starts in the menu scene, which holds the persistent services.
#include "framework/localization/localization.h"
#include "framework/scenes/scene_names.h"
#include "game/autoplay/autoplay_bot.h"
#include "platform/app/application.h"
#include "platform/scene_loading/scene_loader.h"
#include <memory>

int main(int argc, char** argv) {
    std::unique_ptr<AutoplayBot> bot;
    rt::GameHooks hooks;
    hooks.start = [&](const rt::AppOptions& options) {
        if (options.autoplay) bot = std::make_unique<AutoplayBot>(options.botMissRate, options.levels);
        rt::SceneLoader::get().loadScene(TolvarLib::SceneNames::Menu);
    };
    hooks.beforeFrame = [&] {
        if (bot) bot->beforeFrame();
    };
    hooks.finished = [&] { return bot && bot->finished(); };
    hooks.summary = [&](rt::Json& summary) {
        if (bot) bot->writeSummary(summary);
        AutoplayBot::writeSavedLevel(summary);
        // The keys are the English texts, so without a table the game reads in English.
        std::string language = TolvarLib::Localization::languageInUse();
        summary["language"] = language.empty() ? "en" : language;
    };
    hooks.stop = [&] { bot.reset(); };
    return rt::applicationMain(argc, argv, hooks);
}
