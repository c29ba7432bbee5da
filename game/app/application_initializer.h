// Prepares the application when the first scene comes up: 60 frames per
// second, vertical sync off, the analytics and social clients started, app
// activations reported to the social client (at launch and on every resume),
// game time stopped while the social client covers the game, and every scene
// load re-announced on the event bus as "SceneLoaded" (Event<rt::Scene*>).
//
// Its creation step replaces the singleton's: it neither registers itself nor
// persists, so the menu scene keeps it under the persistent object.
// ApplicationManager is the smaller variant with the same client start-up.
#pragma once
#include "framework/core/singleton.h"
#include "platform/scene/component.h"

namespace rt {
class Scene;
enum class LoadMode;
} // namespace rt

class ApplicationInitializer : public TolvarLib::SingletonDontDestroy<ApplicationInitializer> {
public:
    static constexpr const char* SCENE_LOADED = "SceneLoaded";
    static constexpr int TARGET_FRAME_RATE = 60;

    // Starts the social client: an activation report when it is already
    // initialised, otherwise initialisation with the two callbacks below.
    static void startSocialClient();
    static void initCallback();
    static void onGameShown(bool isGameShown);

    void onSceneLoaded(rt::Scene& scene, rt::LoadMode mode);

    void awake() override;
    void start() override;
    void onEnable() override;
    void onDisable() override;
    void onApplicationFocus(bool focused) override;
    void onApplicationPause(bool paused) override;

private:
    int sceneLoadedListener_ = 0;
};

class ApplicationManager : public rt::Behaviour {
public:
    void start() override;
    void update() override {}
};
