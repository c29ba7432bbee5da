/*
 * Runs a two-dimensional fluid as shader passes over render targets: start() builds the targets
 * and looks up the passes, and update() runs step() while drawing is enabled. A step goes from
 * curl through vorticity, divergence, pressure and gradient subtraction to the advection of
 * velocity and ink, so later passes read what earlier ones wrote. They share one material, smat,
 * whose bindings persist between passes, so reordering them changes what gets read. The front of a
 * double buffer holds its newest state: passes and splats swap before writing, while inject()
 * draws onto the front in place.
 */
#include "game/jelly/jelly_injection_sim.h"
#include "platform/assets/type_registry.h"
#include "platform/runtime/shared_random.h"
#include "platform/render/graphics.h"
#include "platform/render/renderer.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/transform.h"
#include <cmath>
#include <stdexcept>

RT_REGISTER_COMPONENT(JellyInjectionSim)

using namespace rt;

namespace {

// Paired by index with the passes array in start(), so both lists must keep the same order and
// length.
const char* const kPassNames[] = {"DISPLAY", "BACKGROUND", "DISPLAY_SHADING", "SPLAT", "ADVECTION", "DIVERGENCE",
                                  "CURL", "VORTICITY", "PRESSURE", "GRADIENT_SUBTRACT", "CLEAR"};

// Used for divergence and curl, which a step rewrites from velocity without reading their old
// contents, so one buffer is enough.
std::shared_ptr<RenderTexture> makeTarget(int size, TextureFormat format, const std::string& name) {
    auto t = std::make_shared<RenderTexture>(size, size, 0, format);
    t->name = name;
    t->setWrapMode(WrapMode::Clamp);
    t->create();  // contents start black
    return t;
}

// Lands exactly on the target once it is within maxDelta, so it never overshoots. From (0, 0) to
// (1, 1) with 0.016 the distance is 1.414 and both coordinates move by about 0.0113. The zero test
// prevents a division by zero when maxDelta is negative.
Vector2 moveTowards(Vector2 current, Vector2 target, float maxDelta) {
    Vector2 d = target - current;
    float dist = std::sqrt(d.sqrMagnitude());
    if (dist <= maxDelta || dist == 0) return target;
    return current + d * (maxDelta / dist);
}

} // namespace

JellyInjectionSim::RenderTextureDoubleBuffered::RenderTextureDoubleBuffered(int width, int height, int depth,
                                                                             TextureFormat format,
                                                                             const std::string& debugName) {
    if (width < 1 || height < 1)
        throw std::invalid_argument("[JellyInjectionSim] Error: '" + debugName + "' needs a positive size, not " +
                                    std::to_string(width) + "x" + std::to_string(height));
    // Both halves must match in size and format, because after a swap either one may be read or
    // written.
    for (auto* t : {&A, &B}) {
        *t = std::make_shared<RenderTexture>(width, height, depth, format);
        (*t)->setWrapMode(WrapMode::Clamp);
        (*t)->create();
    }
    A->name = debugName + "A";
    B->name = debugName + "B";
}

void JellyInjectionSim::RenderTextureDoubleBuffered::Dispose() {
    if (A) A->release();
    if (B) B->release();
}

// Settings, shader and resolutions are checked before anything is allocated, so these errors leave
// started() false. Ink uses dyeRes and the flow fields use simulationRes, so the two can be sized
// independently.
void JellyInjectionSim::start() {
    if (!Settings) throw std::runtime_error("[JellyInjectionSim::start] Error: no Settings record is set");
    if (!NavierStokesSimShader) throw std::runtime_error("[JellyInjectionSim::start] Error: no simulation shader is set");
    const int sim = Settings->simulationRes(), dye = Settings->dyeRes();
    if (sim < 1 || dye < 1)
        throw std::runtime_error("[JellyInjectionSim::start] Error: resolutions must be positive, not " +
                                 std::to_string(sim) + " and " + std::to_string(dye));
    density = std::make_unique<RenderTextureDoubleBuffered>(dye, dye, 0, TextureFormat::RGBA16F, "density");
    velocity = std::make_unique<RenderTextureDoubleBuffered>(sim, sim, 0, TextureFormat::RG16F, "velocity");
    divergence = makeTarget(sim, TextureFormat::R16F, "divergence");
    curl = makeTarget(sim, TextureFormat::R16F, "curl");
    pressure = std::make_unique<RenderTextureDoubleBuffered>(sim, sim, 0, TextureFormat::R16F, "pressure");
    smat = std::make_shared<Material>(NavierStokesSimShader);
    int* passes[] = {&passDisplay, &passBackground, &passDisplayShading, &passSplat, &passAdvection,
                     &passDivergence, &passCurl, &passVorticity, &passPressure, &passGradientSubtract, &passClear};
    for (size_t i = 0; i < std::size(passes); ++i) {
        *passes[i] = NavierStokesSimShader->findPass(kPassNames[i]);
        // A missing pass stops the start here, so a negative number never reaches the blit in
        // run().
        if (*passes[i] < 0)
            throw std::runtime_error("[JellyInjectionSim::start] Error: shader '" + NavierStokesSimShader->name() +
                                     "' has no pass \"" + kPassNames[i] + "\"");
    }
    // The injection camera lends its projection and placement; it never renders by itself.
    if (Camera* cam = CustomVelocityRenderer.get()) cam->setEnabled(false);
}

int JellyInjectionSim::passNumber(const std::string& name) const {
    return NavierStokesSimShader ? NavierStokesSimShader->findPass(name) : -1;
}

// The width serves both axes, which is right only because start() makes square targets; 256 texels
// give 1/256, or 0.00390625.
Vector4 JellyInjectionSim::texel(const RenderTexture& t) {
    float w = 1.0f / float(t.width());
    return {w, w, 0, 0};
}

// There is no source texture: a pass takes its inputs from what smat has bound at this moment, so
// they must be set before the call.
void JellyInjectionSim::run(int pass, const std::shared_ptr<RenderTexture>& target) {
    Graphics::blit(nullptr, target, smat.get(), pass);
    ++passes_;
}

// Binds the old front as input, then flips and draws into the other half, so no texture is read
// and written in one pass. Afterwards Get() is the new result, but smat still has the old half
// bound under `input`; a later pass that wants the result must bind it again.
void JellyInjectionSim::swapAndRun(RenderTextureDoubleBuffered& buffer, const char* input, int pass) {
    smat->setTexture(input, buffer.Get());
    buffer.Swap();
    run(pass, buffer.Get());
}

void JellyInjectionSim::update() {
    // A visual effect only: nothing to simulate when nothing is drawn.
    if (!started() || !Graphics::renderingEnabled()) return;
    step();
}

// Requires a completed start(). With the default settings it runs 12 passes: 2 splats, curl,
// vorticity, divergence, 4 pressure steps, gradient subtraction and 2 advections.
void JellyInjectionSim::step() {
    const JellyInjectionSettings& s = *Settings;
    // The step is fixed and not measured: a time scale of 2 gives 0.032 per call whatever the real
    // frame took, so fluid speed follows the call rate.
    const float dt = s.timeScale() * 0.016f;
    passes_ = 0;
    if (s.demoMode()) Splat();

    smat->setTexture("uVelocity", velocity->Get());
    smat->setVector("texelSize", texel(*velocity));
    run(passCurl, curl);

    smat->setTexture("uCurl", curl);
    smat->setFloat("curl", s.vorticity());
    smat->setFloat("dt", dt);
    swapAndRun(*velocity, "uVelocity", passVorticity);

    smat->setVector("texelSize", texel(*divergence));
    // Vorticity has just swapped velocity and left the old half bound, so the new front is bound
    // here.
    smat->setTexture("uVelocity", velocity->Get());
    run(passDivergence, divergence);

    smat->setVector("texelSize", texel(*pressure));
    // The power softens the designer's value: 0.9 becomes about 0.962 per step.
    const float pressureFade = std::pow(s.pressureDissipation(), e_rcp);
    smat->setTexture("uDivergence", divergence);
    // Without iterations the loop below does nothing, so the clear pass applies the fade on its
    // own and the old pressure still decays.
    if (s.pressureIterations() <= 0) {
        smat->setFloat("value", pressureFade);
        swapAndRun(*pressure, "uTexture", passClear);
    }
    // The first Jacobi step reads last frame's pressure faded: no pass of its own for the fade.
    for (int i = 0; i < s.pressureIterations(); ++i) {
        smat->setFloat("value", i == 0 ? pressureFade : 1.0f);
        swapAndRun(*pressure, "uPressure", passPressure);
    }

    // The last iteration left its input bound, which is one result behind the front.
    smat->setTexture("uPressure", pressure->Get());
    swapAndRun(*velocity, "uVelocity", passGradientSubtract);

    smat->setVector("texelSize", texel(*velocity));
    smat->setTexture("uVelocity", velocity->Get());
    smat->setFloat("dt", dt);
    // Uses the live value that startInjecting() and the stop tween change, not the record's. It is
    // 0 until the first startInjecting().
    smat->setFloat("dissipation", std::pow(currentVelocityDisposition, e_rcp));
    swapAndRun(*velocity, "uSource", passAdvection);

    // Ink is carried by the velocity just advected; texelSize and dt stay as set for the previous
    // pass.
    smat->setTexture("uVelocity", velocity->Get());
    smat->setFloat("dissipation", std::pow(s.densityDissipation(), e_rcp));
    swapAndRun(*density, "uSource", passAdvection);
    passesLastStep_ = passes_;

    if (!outputMaterial) return;
    switch (s.outputLayer()) {
    case NavierStokeOutputLayers::density: outputMaterial->setTexture("_MainTexture", density->Get()); break;
    case NavierStokeOutputLayers::velocity: outputMaterial->setTexture("_MainTexture", velocity->Get()); break;
    case NavierStokeOutputLayers::divergence: outputMaterial->setTexture("_MainTexture", divergence); break;
    case NavierStokeOutputLayers::curl: outputMaterial->setTexture("_MainTexture", curl); break;
    case NavierStokeOutputLayers::pressure: outputMaterial->setTexture("_MainTexture", pressure->Get()); break;
    // A value outside the enum leaves the material showing its previous texture.
    default: break;
    }
}

// Cancels a running fade and empties the handle; otherwise the fade would go on overwriting the
// value, and stopInjecting() would return early.
void JellyInjectionSim::startInjecting() {
    currentVelocityDisposition = Settings ? Settings->velocityDissipation() : 0;
    if (stopInjectTween.valid()) stopInjectTween.kill(false);
    stopInjectTween = Tween();
}

void JellyInjectionSim::stopInjecting(float duration) {
    // A repeated stop while the fade is alive is ignored, so it neither restarts nor changes
    // duration.
    if (stopInjectTween.valid()) return;
    stopInjectTween = Tween::value<float>(1.0f, 0.0f, duration, [this](float v) { currentVelocityDisposition = v; },
                                          TweenTarget(*this));
}

// The point moves through uv space at one unit per second and picks a new target on arrival. It
// moves even before start(); only the drawing waits for the targets.
void JellyInjectionSim::Splat() {
    Vector2 p = moveTowards(objectPos, objectTarget, Time::deltaTime());
    if ((p - objectTarget).sqrMagnitude() < 1e-10f) {
        // The x and y of a unit vector lie in -1 to 1 and are mapped to 0 to 1, so the target
        // stays inside the texture; z is dropped.
        Vector3 r = Random::onUnitSphere();
        objectTarget = {r.x * 0.5f + 0.5f, r.y * 0.5f + 0.5f};
    }
    const Vector2 old = objectPos;
    objectPos = p;
    if (!started()) return;

    // Force follows the distance moved: 0.01 in uv is 0.02 in full range, giving 200.
    const Vector2 force = (StrechtToFullRange(p) - StrechtToFullRange(old)) * 10000.0f;
    smat->setTexture("uTarget", velocity->Get());
    smat->setFloat("aspectRatio", 1);
    smat->setVector("targetPoint", {p.x, p.y, 0, 0});
    smat->setVector("color", {force.x, force.y, 0, 0});
    smat->setFloat("radius", Settings->splatRadius() / 100.0f);
    velocity->Swap();
    run(passSplat, velocity->Get());

    // Point, radius and aspect ratio carry over from the velocity splat; only target and colour
    // change.
    smat->setTexture("uTarget", density->Get());
    smat->setVector("color", {0, 0, 0, 0});
    density->Swap();
    run(passSplat, density->Get());
}

void JellyInjectionSim::inject(Vector2 uv, float scale, Color injectColor, Vector3 injectVelocity,
                               const std::shared_ptr<Mesh>& mesh) {
    if (!started() || !ObjectVelocityMaterial) return;
    const float vs = Settings->velocityScale();
    ObjectVelocityMaterial->setVector("_Velocity", {injectVelocity.x * vs, injectVelocity.y * vs, injectVelocity.z * vs, 0});
    ObjectVelocityMaterial->setColor("_DensityColor", injectColor);

    // An object is required even when a mesh is passed in, because its transform places the
    // drawing.
    GameObject* object = ObjectToDraw.get();
    if (object) {
        // Maps uv to the square with both axes reversed: (0.5, 0.5) is the centre and (0, 1)
        // becomes x 5, z -5.
        object->transform().setLocalPosition({(0.5f - uv.x) * 10.0f, 0, (0.5f - uv.y) * 10.0f});
        object->transform().setLocalScale({scale, scale, scale});
    }
    std::shared_ptr<Mesh> drawn = mesh;
    if (!drawn && object)
        if (auto* filter = object->getComponent<MeshFilter>()) drawn = filter->sharedMesh();
    if (!drawn || !object) return;

    Camera* cam = CustomVelocityRenderer.get();
    if (!cam) return;
    cam->setTargetTexture(velocity->Get());
    cam->setEnabled(false);
    // The full transform travels in this global, which is why the draws below pass an identity
    // matrix. It must be set after the object has been moved and scaled.
    Graphics::setGlobalMatrix("custom_ObjectToClip", Graphics::gpuProjectionMatrix(cam->projectionMatrix(), true) *
                                                          cam->transform().worldToLocalMatrix() *
                                                          object->transform().localToWorldMatrix());

    std::shared_ptr<RenderTexture> previous = RenderTexture::active();
    auto drawInto = [&](const std::shared_ptr<RenderTexture>& target) {
        RenderTexture::setActive(target);
        Graphics::setViewport({0, 0, target->width(), target->width()});
        Graphics::drawMeshNow(*drawn, Matrix4x4::identity(), *ObjectVelocityMaterial, 0);
    };
    // The same mesh is drawn twice with one material, and this switch tells the shader which
    // target it is filling.
    ObjectVelocityMaterial->setFloat("_EmmitDensity", 0);
    drawInto(velocity->Get());
    ObjectVelocityMaterial->setFloat("_EmmitDensity", 1);
    ObjectVelocityMaterial->setFloat("_Density", Settings->emittiedDensity());
    drawInto(density->Get());
    // Restores the target that was active before, so later drawing does not land in the ink
    // texture.
    RenderTexture::setActive(previous);
}

// Paints the colour through inject() at the centre with no velocity, so it depends on the same
// material, object and camera. It also ends any fade in progress.
void JellyInjectionSim::clearColor(Color color) {
    startInjecting();
    inject({0.5f, 0.5f}, 15, color, Vector3::zero(), nullptr);
}
