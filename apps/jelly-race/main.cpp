// jelly-race: plays the game in a window, or headless for tests and benchmarks.
#include "demo_scene.h"
#include "platform/app/application.h"

int main(int argc, char** argv) {
    rt::GameHooks hooks;
    hooks.start = [](const rt::AppOptions&) { jr::buildDemoScene(); };
    return rt::applicationMain(argc, argv, hooks);
}
