// Scene-wide lighting and atmosphere: ambient light, fog and the sky material.
// The sun is the light the lit shaders use: the one set here, or else the
// brightest enabled directional light.
#pragma once
#include "platform/render/material.h"
#include "platform/runtime/runtime.h"
#include "platform/object/object.h"
#include <memory>

namespace rt {

class Light;

enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };

// One set per runtime: a fresh runtime starts from the defaults.
struct RenderSettings final : FrameSystem {
    bool fog = false;
    FogMode fogMode = FogMode::Linear;
    Color fogColor = Color(0.5f, 0.5f, 0.5f, 1);
    float fogDensity = 0.01f;
    float fogStartDistance = 0.0f;
    float fogEndDistance = 300.0f;
    // Light reaching every face alike.
    Color ambientLight = Color(0.2f, 0.2f, 0.2f, 1);
    // Light from the open sky on top of it: in full on faces turned up, half on
    // upright ones, none on faces turned to the ground. It keeps faces turned
    // from the sun readable whichever way the road runs. Black (none) by default.
    Color skyLight = Color(0, 0, 0, 1);
    std::shared_ptr<Material> skybox;
    Ref<Light> sun;

    // The current runtime's.
    static RenderSettings& get();
    // The current runtime's back to the defaults (no fog, grey ambient, no sky light,
    // no sky, no sun); nothing without a runtime.
    static void reset();
};

} // namespace rt
