// Runs the game executable: the backend (window, offscreen surface, or none
// with --no-render), the audio output, the frame loop with its stop rules,
// the last-frame screenshot and the JSON summary. The game plugs in through
// GameHooks, which also carry its name and its own options; the runtime knows
// nothing of levels.
#pragma once
#include "platform/app/options.h"
#include "platform/assets/fields.h"
#include <functional>
#include <string>
#include <vector>

namespace rt {

class Backend;

struct GameHooks {
    // The executable's name: in the usage, before every error line, as the data
    // folder's name and its log file's (NAME.log).
    std::string name;
    // The window's title.
    std::string title;
    // The release's version: --version prints it after the name, the summary carries it.
    std::string version;
    // The game's own options, read with the runtime's.
    std::vector<GameOption> options;
    // Called once every option is read: rules between them and what they imply for the
    // run; throws OptionError.
    std::function<void(AppOptions&)> checkOptions;
    // Builds the first scene (after the runtime, devices and data folder are ready).
    std::function<void(const AppOptions&)> start;
    // Asked after every frame: true ends the run normally (for example, enough levels played).
    std::function<bool()> finished;
    // Adds the game's fields (levels, active scene, saved level) to the summary.
    std::function<void(Json&)> summary;
    // Called once per frame before tick(), after the operating-system events (a bot's input).
    std::function<void()> beforeFrame;
    // Called after each frame is drawn, before the screenshot and the swap: developer overlays.
    std::function<void()> afterRender;
    // Called when the run ends, before the runtime is shut down.
    std::function<void()> stop;
    // Asked after stop: a failure of the game's own that the run must exit with
    // (progress that could not be saved), or "".
    std::function<std::string()> failure;
};

// Returns the process exit status. Errors in content or assets end the run with
// one line on standard error and a non-zero status. In the browser it returns 0 at
// once and the frames run on the page's animation frames: the hooks must not refer
// to anything on the caller's stack. The run's end goes to the page (with --summary
// Module.onSummary(text), then Module.onRunEnded).
int runApplication(const AppOptions& options, const GameHooks& hooks);

// The whole executable: parses argv, runs, maps failures to exit codes
// (2 for a bad option, 1 for any other failure).
int applicationMain(int argc, char** argv, const GameHooks& hooks);

// The backend the running application drives, or null (--no-render, tests).
Backend* currentBackend();

// What the screen may cost, set by the game from its designer's record: the
// drawing buffer at most `pixelBudget` pixels (0: no cap; the browser's canvas,
// a desktop window keeps its size), and the 3D scene drawn at a lower
// resolution, down to `minSceneScale` of it, while frames take longer than
// `frameBudgetMs` (0: never; a headless run always draws at full resolution).
struct DisplayBudget {
    long long pixelBudget = 0;
    double frameBudgetMs = 0;
    float minSceneScale = 0.5f;
};
// Applies to the running application (nothing without one or without a backend).
void setDisplayBudget(const DisplayBudget& budget);

} // namespace rt
