/*
 * Brings up the social and analytics clients and the frame rate, then listens for scene loads
 * while enabled and passes them to the dispatcher. An activation is reported at once if the social
 * client is ready, otherwise from its initialisation callback, and again after a pause ends.
 * ApplicationManager reuses the social start-up without the listening part.
 */
#include "game/app/application_initializer.h"
#include "framework/core/dispatcher.h"
#include "platform/assets/type_registry.h"
#include "platform/device/analytics_client.h"
#include "platform/device/social_client.h"
#include "platform/log/log.h"
#include "platform/scene_loading/scene_loader.h"

RT_REGISTER_COMPONENT(ApplicationInitializer)
RT_REGISTER_COMPONENT(ApplicationManager)

using rt::Log;
using rt::SocialClient;

void ApplicationInitializer::startSocialClient() {
    SocialClient& social = SocialClient::instance();
    if (social.isInitialized()) {
        social.activateApp();
        return;
    }
    social.init(&ApplicationInitializer::initCallback, &ApplicationInitializer::onGameShown);
}

void ApplicationInitializer::initCallback() {
    Log::info("[ApplicationInitializer::initCallback]");
    SocialClient& social = SocialClient::instance();
    // The callback also arrives after a failed initialisation, so the client's state is asked
    // before reporting.
    if (social.isInitialized()) social.activateApp();
    else Log::info("[ApplicationInitializer::initCallback] Failed to initialize the social client");
}

void ApplicationInitializer::onGameShown(bool isGameShown) {
    // The client may call when no runtime exists. Showing the game sets the scale to 1, whatever
    // it was before the game was hidden.
    if (rt::Runtime::exists()) rt::Time::setTimeScale(isGameShown ? 1.0f : 0.0f);
}

void ApplicationInitializer::awake() {
    startSocialClient();
    rt::AnalyticsClient::instance().initialize();
    rt::Runtime::current().setTargetFrameRate(TARGET_FRAME_RATE);
}

void ApplicationInitializer::start() {
    Log::info("[ApplicationInitializer::applicationDidStart]");
    rt::Runtime::current().setVSyncCount(0);
    rt::Runtime::current().setTargetFrameRate(TARGET_FRAME_RATE);
}

void ApplicationInitializer::onEnable() {
    // The listener holds a checked reference instead of a plain pointer, so a scene load announced
    // after this component is gone does nothing.
    sceneLoadedListener_ = rt::SceneLoader::get().addSceneLoaded(
        [self = rt::Ref<ApplicationInitializer>(this)](rt::Scene& scene, rt::LoadMode mode) {
            if (self) self->onSceneLoaded(scene, mode);
        });
}

void ApplicationInitializer::onDisable() {
    // Zero means no listener is registered. The runtime check keeps a disable during shutdown from
    // reaching for the scene loader.
    if (sceneLoadedListener_ && rt::Runtime::exists()) rt::SceneLoader::get().removeListener(sceneLoadedListener_);
    sceneLoadedListener_ = 0;
}

void ApplicationInitializer::onSceneLoaded(rt::Scene& scene, rt::LoadMode mode) {
    Log::info("Loaded scene: " + scene.name() + " mode: " + rt::loadModeName(mode));
    // With no dispatcher in the scene the load is logged but not announced.
    if (auto* dispatcher = TolvarLib::Dispatcher::instance())
        dispatcher->dispatch(this, TolvarLib::Event<rt::Scene*>(SCENE_LOADED, &scene), false);
}

void ApplicationInitializer::onApplicationFocus(bool focused) {
    if (focused) Log::info("[ApplicationInitializer::onApplicationFocus]");
}

void ApplicationInitializer::onApplicationPause(bool paused) {
    Log::info(std::string("[ApplicationInitializer::onApplicationPause] pause: ") + (paused ? "True" : "False"));
    // Only the end of a pause counts as an activation. If the client is still initialising,
    // initCallback makes the report instead.
    if (!paused && SocialClient::instance().isInitialized()) SocialClient::instance().activateApp();
}

// Works in start, not awake, and does not touch vertical sync, scene announcements or pauses.
void ApplicationManager::start() {
    // The same start-up as the initializer's, for scenes that carry this instead.
    ApplicationInitializer::startSocialClient();
    rt::AnalyticsClient::instance().initialize();
    rt::Runtime::current().setTargetFrameRate(ApplicationInitializer::TARGET_FRAME_RATE);
}
