// A two-dimensional ink-swirl fluid on half-float render targets (stable
// fluids: semi-Lagrangian advection, a Jacobi pressure projection, vorticity
// confinement). Ink and momentum are injected by drawing a mesh into the
// density and velocity targets; every frame one layer is handed to the output
// material as "_MainTexture". In demonstration mode a moving splat keeps
// stirring the fluid. Each step is a run of the named passes of one shader.
#pragma once
#include "game/jelly/jelly_injection_settings.h"
#include "platform/math/color.h"
#include "platform/math/vector.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/texture.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/tween/tween.h"
#include <memory>
#include <string>

class JellyInjectionSim : public rt::Behaviour {
public:
    // Two targets of one size and format; Get() is the front (B first), Swap() flips it.
    class RenderTextureDoubleBuffered {
    public:
        RenderTextureDoubleBuffered(int width, int height, int depth, rt::TextureFormat format,
                                    const std::string& debugName);
        const std::shared_ptr<rt::RenderTexture>& Get() const { return shouldReturnTextureA ? A : B; }
        void Swap() { shouldReturnTextureA = !shouldReturnTextureA; }
        int width() const { return A ? A->width() : 0; }
        void Dispose();

        std::shared_ptr<rt::RenderTexture> A, B;
        bool shouldReturnTextureA = false;
    };

    static constexpr float e_rcp = 0.36787945f;

    void start() override;
    void update() override;

    // The frame step (also what update() runs); public so tests can drive it.
    void step();
    void startInjecting();
    void stopInjecting(float duration);
    // Draws `mesh` (else ObjectToDraw's own mesh) into the velocity and ink
    // fronts at uv of the 10 by 10 injection square; nothing is swapped.
    void inject(rt::Vector2 uv, float scale, rt::Color injectColor, rt::Vector3 injectVelocity,
                const std::shared_ptr<rt::Mesh>& mesh);
    void clearColor(rt::Color color);
    void Splat();

    static rt::Vector2 StrechtToFullRange(rt::Vector2 v) { return v * 2.0f - rt::Vector2(1, 1); }
    static rt::Vector2 StrechtToLimitedRange(rt::Vector2 v) { return v * 0.5f + rt::Vector2(0.5f, 0.5f); }

    bool started() const { return static_cast<bool>(density); }
    const std::shared_ptr<rt::RenderTexture>& injectionTexture() const { return density->Get(); }
    float currentVelocityDispositionValue() const { return currentVelocityDisposition; }
    bool hasStopTween() const { return stopInjectTween.valid(); }
    int passNumber(const std::string& name) const;
    // Render-to-texture passes the last step() ran (each waits for the one before).
    int passesLastStep() const { return passesLastStep_; }
    rt::Vector2 objectPosition() const { return objectPos; }
    rt::Vector2 objectTargetPosition() const { return objectTarget; }

    // Designer data; set in code by tests and tools.
    std::shared_ptr<JellyInjectionSettings> Settings;
    std::shared_ptr<rt::Shader> NavierStokesSimShader;
    rt::Ref<rt::Camera> CustomVelocityRenderer;
    std::shared_ptr<rt::Material> ObjectVelocityMaterial;
    std::shared_ptr<rt::Material> outputMaterial;
    rt::Ref<rt::GameObject> ObjectToDraw;

    std::unique_ptr<RenderTextureDoubleBuffered> density, velocity, pressure;
    std::shared_ptr<rt::RenderTexture> divergence, curl;
    std::shared_ptr<rt::Material> smat;

private:
    void run(int pass, const std::shared_ptr<rt::RenderTexture>& target);
    void swapAndRun(RenderTextureDoubleBuffered& buffer, const char* input, int pass);
    static rt::Vector4 texel(const rt::RenderTexture& t);
    static rt::Vector4 texel(const RenderTextureDoubleBuffered& t) { return texel(*t.Get()); }

    rt::Tween stopInjectTween;
    float currentVelocityDisposition = 0;
    int passes_ = 0, passesLastStep_ = 0;
    int passDisplay = -1, passBackground = -1, passDisplayShading = -1, passSplat = -1, passAdvection = -1,
        passDivergence = -1, passCurl = -1, passVorticity = -1, passPressure = -1, passGradientSubtract = -1,
        passClear = -1;
    rt::Vector2 objectPos{0, 0};
    rt::Vector2 objectTarget{1, 1};

    FIELDS_AS("_settings, _navierStokesSimShader, _customVelocityRenderer, _objectVelocityMaterial, "
              "_outputMaterial, _objectToDraw",
              Settings, NavierStokesSimShader, CustomVelocityRenderer, ObjectVelocityMaterial, outputMaterial,
              ObjectToDraw)
};
