// Scene-wide lighting and atmosphere: ambient light, fog and the sky material.
// The sun is the light the lit shaders use: the one set here, or else the
// brightest enabled directional light.
#pragma once
#include "platform/render/material.h"
#include "platform/scene/object.h"
#include <memory>

namespace rt {

class Light;

enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };

struct RenderSettings {
    static bool fog;
    static FogMode fogMode;
    static Color fogColor;
    static float fogDensity;
    static float fogStartDistance;
    static float fogEndDistance;
    // Light reaching every face alike.
    static Color ambientLight;
    // Light from the open sky on top of it: in full on faces turned up, half on
    // upright ones, none on faces turned to the ground. It keeps faces turned
    // from the sun readable whichever way the road runs. Black (none) by default.
    static Color skyLight;
    static std::shared_ptr<Material> skybox;
    static Ref<Light> sun;
    // Back to the defaults (no fog, grey ambient, no sky light, no sky, no sun).
    static void reset();
};

} // namespace rt
