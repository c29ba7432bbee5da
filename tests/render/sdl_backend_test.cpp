// The SDL driver's operating-system events as the game receives them: going to
// the background (or minimising) and coming back reach onApplicationPause.
#include "platform/app/backend_input.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/input/input.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

using namespace rt;

namespace {

// Pushes made-up SDL events through a headless backend and checks what a component is told about
// pausing. The events wait in SDL's queue until pollEvents() reads them, and the probe's list is
// compared only after the Runtime tick that follows, so each stage needs both calls in that order.
// The list grows over the whole test, which makes repeated or missing notifications visible.
struct PauseProbe : Component {
    std::vector<bool> pauses;
    void onApplicationPause(bool paused) override { pauses.push_back(paused); }
};

// SDL copies the event into its queue, so the local may go out of scope at once.
void pushApp(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);
}
void pushWindow(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    SDL_PushEvent(&e);
}

TEST(SdlBackend, BackgroundMinimiseAndForegroundReachThePauseHandler) {
    BackendConfig cfg;
    cfg.headless = true;
    cfg.width = 64;
    cfg.height = 64;
    SdlBackend backend(cfg);
    Runtime::create({.fixedStep = true});
    auto& probe = GameObject::create("probe").addComponent<PauseProbe>();
    BackendInput input(backend);
    Input::addSource(input);

    // One pause however many of the platform's signals announce it.
    pushApp(SDL_APP_WILLENTERBACKGROUND);
    pushApp(SDL_APP_DIDENTERBACKGROUND);
    pushWindow(SDL_WINDOWEVENT_MINIMIZED);
    backend.pollEvents();
    Runtime::current().tick();
    EXPECT_EQ(probe.pauses, (std::vector<bool>{true}));

    pushApp(SDL_APP_WILLENTERFOREGROUND);
    pushWindow(SDL_WINDOWEVENT_RESTORED);
    backend.pollEvents();
    Runtime::current().tick();
    // Both events arrive before a single tick, yet the handler must still see true and then false.
    pushWindow(SDL_WINDOWEVENT_MINIMIZED);
    pushWindow(SDL_WINDOWEVENT_RESTORED);
    backend.pollEvents();
    Runtime::current().tick();
    EXPECT_EQ(probe.pauses, (std::vector<bool>{true, false, true, false}));

    // The source is a local of this test, so it is unregistered before it goes out of scope.
    Input::removeSource(input);
    Runtime::shutdown();
}

} // namespace
