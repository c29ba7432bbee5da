/*
 * Keeps the current runtime's list of enabled lights and picks the one to shade with. A light
 * joins the list on enable and leaves it on disable, or on destruction if it is still registered.
 * Scene ambient and sky colours overwrite the runtime's shared RenderSettings while their
 * component is enabled, and the earlier colours return on disable.
 */
#include "platform/render/light.h"
#include "platform/assets/type_registry.h"
#include "platform/render/render_settings.h"
#include "platform/runtime/runtime.h"
#include <algorithm>

namespace rt {
namespace {

// The run's enabled lights, in the order they were enabled.
struct Lights final : FrameSystem {
    std::vector<Light*> enabled;
};
std::vector<Light*>& lights() { return Runtime::current().system<Lights>().enabled; }

} // namespace

RT_REGISTER_COMPONENT(Light)
RT_REGISTER_COMPONENT(SceneLighting)

RenderSettings& RenderSettings::get() { return Runtime::current().system<RenderSettings>(); }

void RenderSettings::reset() {
    if (Runtime::exists()) get() = RenderSettings();
}

void Light::onEnable() {
    auto& l = lights();
    if (std::find(l.begin(), l.end(), this) == l.end()) l.push_back(this);
    registered_ = true;
}

void Light::onDisable() {
    registered_ = false;
    // Looks the list up without asking for a current runtime, so a light disabled with no list
    // left simply returns.
    Lights* run = Runtime::existingSystem<Lights>();
    if (!run) return;
    auto& l = run->enabled;
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

Light::~Light() {
    if (registered_) onDisable();
}

const std::vector<Light*>& Light::enabledLights() { return lights(); }

Light* Light::sun() {
    if (Light* s = RenderSettings::get().sun.get(); s && s->isActiveAndEnabled()) return s;
    Light* best = nullptr;
    // The strict comparison keeps the earlier light on a tie: intensities 1, 2, 2 pick the second.
    for (Light* l : lights())
        if (l->type() == LightType::Directional && l->isActiveAndEnabled() &&
            (!best || l->intensity() > best->intensity()))
            best = l;
    return best;
}

void SceneLighting::onEnable() {
    previousAmbient_ = RenderSettings::get().ambientLight;
    previousSky_ = RenderSettings::get().skyLight;
    RenderSettings::get().ambientLight = ambientLight_;
    RenderSettings::get().skyLight = skyLight_;
}

void SceneLighting::onDisable() {
    RenderSettings::get().ambientLight = previousAmbient_;
    RenderSettings::get().skyLight = previousSky_;
}

} // namespace rt
