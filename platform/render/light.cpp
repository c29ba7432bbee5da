/*
 * Keeps the list of enabled lights, picks the one to shade with, and defines the global render
 * settings. Lights join the list when enabled and leave it when disabled, and sun() searches it.
 * SceneLighting swaps its own ambient and sky colours into those settings and later puts the old
 * ones back.
 */
#include "platform/render/light.h"
#include "platform/assets/type_registry.h"
#include "platform/render/render_settings.h"
#include <algorithm>

namespace rt {
namespace {

std::vector<Light*>& lights() {
    static std::vector<Light*> l;
    return l;
}

} // namespace

RT_REGISTER_COMPONENT(Light)
RT_REGISTER_COMPONENT(SceneLighting)

bool RenderSettings::fog = false;
FogMode RenderSettings::fogMode = FogMode::Linear;
Color RenderSettings::fogColor = Color(0.5f, 0.5f, 0.5f, 1);
float RenderSettings::fogDensity = 0.01f;
float RenderSettings::fogStartDistance = 0.0f;
float RenderSettings::fogEndDistance = 300.0f;
Color RenderSettings::ambientLight = Color(0.2f, 0.2f, 0.2f, 1);
Color RenderSettings::skyLight = Color(0, 0, 0, 1);
std::shared_ptr<Material> RenderSettings::skybox;
Ref<Light> RenderSettings::sun;

void RenderSettings::reset() {
    fog = false;
    fogMode = FogMode::Linear;
    fogColor = Color(0.5f, 0.5f, 0.5f, 1);
    fogDensity = 0.01f;
    fogStartDistance = 0.0f;
    fogEndDistance = 300.0f;
    ambientLight = Color(0.2f, 0.2f, 0.2f, 1);
    skyLight = Color(0, 0, 0, 1);
    skybox.reset();
    sun.reset();
}

void Light::onEnable() {
    auto& l = lights();
    if (std::find(l.begin(), l.end(), this) == l.end()) l.push_back(this);
    registered_ = true;
}

void Light::onDisable() {
    auto& l = lights();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
    registered_ = false;
}

Light::~Light() {
    // The list holds raw pointers, so a light still registered must leave it before it dies.
    if (registered_) onDisable();
}

const std::vector<Light*>& Light::enabledLights() { return lights(); }

// An active sun from the settings wins whatever its type; otherwise the strict comparison gives
// ties to the earliest enabled, so intensities 1, 2, 2 pick the second.
Light* Light::sun() {
    if (Light* s = RenderSettings::sun.get(); s && s->isActiveAndEnabled()) return s;
    Light* best = nullptr;
    for (Light* l : lights())
        if (l->type() == LightType::Directional && l->isActiveAndEnabled() &&
            (!best || l->intensity() > best->intensity()))
            best = l;
    return best;
}

void SceneLighting::onEnable() {
    // Saved before the overwrite, or onDisable() would put back this component's own colours.
    previousAmbient_ = RenderSettings::ambientLight;
    previousSky_ = RenderSettings::skyLight;
    RenderSettings::ambientLight = ambientLight_;
    RenderSettings::skyLight = skyLight_;
}

void SceneLighting::onDisable() {
    RenderSettings::ambientLight = previousAmbient_;
    RenderSettings::skyLight = previousSky_;
}

} // namespace rt
