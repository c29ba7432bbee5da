// The ink fluid on the real renderer, checked as physics: read the half-float
// targets back and measure divergence, transport and fades.
#include "game/jelly/jelly_injection_sim.h"
#include "game/race/jelly_ink.h"
#include "game/race/jelly_racer.h"
#include "render_fixture.h"
#include <cmath>

using namespace rt;
using namespace rt::test;

namespace {

// Drives the ink fluid on a real GL context and judges it by the texels it leaves behind. make()
// builds a new rig, a test seeds the fields with inject() or fillBoth(), advances them, and boils
// the read-back down to one figure with divergence(), centroid() or maxAbs(). The settings object
// is shared with the simulation, so changes made after make() count from the next step. step()
// advances the fluid alone, while a runtime tick also runs fades, the demonstration and JellyInk.
// startInjecting() has to come first wherever momentum must outlive a step.
class JellyInjectionTest : public GlFixture {
protected:
    // Sets the dissipations so that velocity and density keep their values and pressure starts
    // afresh at each step; a test then changes only the one it measures. Vorticity is 0, so no
    // swirl is added to the expected motion. Each call makes new objects and new settings, and
    // points settings and drawObject at the latest rig.
    JellyInjectionSim& make(int res, int iterations, float timeScale = 1, bool demo = false) {
        settings = std::make_shared<JellyInjectionSettings>();
        settings->_simulationRes = res;
        settings->_dyeRes = res;
        settings->_pressureIterations = iterations;
        settings->_timeScale = timeScale;
        settings->_vorticity = 0;
        settings->_velocityScale = 1;
        settings->_velocityDissipation = 1;
        settings->_densityDissipation = 1;
        settings->_pressureDissipation = 0;
        settings->_emittiedDensity = 1;
        settings->_splatRadius = 0.5f;
        settings->_demoMode = demo;

        auto& root = GameObject::create("Injection");
        auto& camObj = GameObject::create("InjectionCamera");
        camObj.transform().setParent(&root.transform());
        camObj.transform().setLocalPosition({0, 5, 0});
        camObj.transform().setLocalRotation(Quaternion::euler(90, 0, 180));
        auto& cam = camObj.addComponent<Camera>();
        cam.setOrthographic(true);
        cam.setOrthographicSize(5);
        cam.setNearClipPlane(0.1f);
        cam.setFarClipPlane(10);
        auto& splat = GameObject::create("Splat");
        splat.transform().setParent(&root.transform());
        splat.addComponent<MeshFilter>().setSharedMesh(Mesh::createPlane(1, 1));
        drawObject = &splat;

        auto& s = root.addComponent<JellyInjectionSim>();
        s.Settings = settings;
        s.NavierStokesSimShader = Shader::find("NavierStokes");
        s.CustomVelocityRenderer = &cam;
        s.ObjectVelocityMaterial = Material::create("JellyInjection");
        s.outputMaterial = Material::create("Unlit");
        s.ObjectToDraw = &splat;
        s.start();
        return s;
    }

    // Fills a target with a per-texel value through a blit of a float texture.
    static void fill(const std::shared_ptr<RenderTexture>& target, const std::function<Color(int, int)>& f) {
        // The width serves for both axes, so the target must be square.
        int n = target->width();
        // Float texels carry the negative and far-above-one values that velocities need, such as
        // 250 and -125.
        auto src = std::make_shared<Texture2D>(n, n, TextureFormat::RGBA32F);
        std::vector<Color> px(size_t(n) * size_t(n));
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) px[size_t(y) * size_t(n) + size_t(x)] = f(x, y);
        src->setPixels(px);
        // Source and target have the same size, so point sampling copies texel to texel without
        // blending neighbours.
        src->setFilterMode(FilterMode::Point);
        src->apply();
        Graphics::blit(src, target);
    }
    // Both halves get the same content, so it does not matter which one Get() returns or the next
    // pass reads.
    static void fillBoth(JellyInjectionSim::RenderTextureDoubleBuffered& b, const std::function<Color(int, int)>& f) {
        fill(b.A, f);
        fill(b.B, f);
    }

    // Sum of |divergence| over the interior, from central differences of a read-back velocity.
    static double divergence(const std::vector<Color>& v, int n) {
        // Works in texel units. With red 3 on the right, 1 on the left and equal green above and
        // below, a texel adds 0.5 * (3 - 1) = 1. Absolute values keep sources and sinks from
        // cancelling out.
        double sum = 0;
        auto at = [&](int x, int y) { return v[size_t(y) * size_t(n) + size_t(x)]; };
        // Two texels are left out along each border, where the edges disturb the flow; for n = 32
        // the sum covers 28 by 28 texels.
        for (int y = 2; y < n - 2; ++y)
            for (int x = 2; x < n - 2; ++x)
                sum += std::fabs(0.5 * (at(x + 1, y).r - at(x - 1, y).r + at(x, y + 1).g - at(x, y - 1).g));
        return sum;
    }
    // Centre of mass of the red channel, in texels.
    static Vector2 centroid(const std::vector<Color>& px, int n) {
        double sx = 0, sy = 0, w = 0;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                double r = px[size_t(y) * size_t(n) + size_t(x)].r;
                // The half texel refers to texel centres, so a lone red texel at x = 16 gives
                // 16.5.
                sx += r * (x + 0.5);
                sy += r * (y + 0.5);
                w += r;
            }
        // A field with no red has no centre; the -1 result lets a caller tell "no ink" from any
        // real position.
        return w > 0 ? Vector2(float(sx / w), float(sy / w)) : Vector2(-1, -1);
    }
    // Looks at red and green only, the two velocity components; blue and alpha do not count, even
    // when used on ink.
    static float maxAbs(const std::vector<Color>& px) {
        float m = 0;
        for (const Color& c : px) m = std::max({m, std::fabs(c.r), std::fabs(c.g)});
        return m;
    }

    std::shared_ptr<JellyInjectionSettings> settings;
    // Borrowed from the scene, which owns the object.
    GameObject* drawObject = nullptr;
};

TEST_F(JellyInjectionTest, ProjectionLeavesASplatFarLessDivergentAndSpreadsItsMotion) {
    constexpr int n = 32;
    auto& sim = make(n, 20, 0.01f);  // a tiny step: advection barely moves anything
    settings->_pressureDissipation = 1;  // the solve carries on from frame to frame
    // Without this the momentum would be gone after the first step, and a still fluid would pass
    // the divergence check for the wrong reason.
    sim.startInjecting();
    // The colour is all zero, so the splat brings momentum alone.
    sim.inject({0.5f, 0.5f}, 2.5f, Color(0, 0, 0, 0), {300, 0, 0}, nullptr);
    std::vector<Color> before = sim.velocity->Get()->readPixelsFloat();
    ASSERT_GT(maxAbs(before), 100.0f) << "the injected momentum reached the velocity target";
    // Counts the texels faster than the limit, which measures how far the motion has spread rather
    // than how strong it is.
    auto moving = [](const std::vector<Color>& v, float limit) {
        return std::count_if(v.begin(), v.end(), [&](const Color& c) { return std::hypot(c.r, c.g) > limit; });
    };
    sim.step();
    EXPECT_GT(moving(sim.velocity->Get()->readPixelsFloat(), 3.0f), moving(before, 3.0f))
        << "the pressure sets the fluid around the splat moving";
    // Eight steps of 20 iterations in all; as the pressure is kept between them, they add up to
    // one solve of 160 iterations.
    for (int i = 0; i < 7; ++i) sim.step();
    EXPECT_LT(divergence(sim.velocity->Get()->readPixelsFloat(), n), 0.15 * divergence(before, n));
}

TEST_F(JellyInjectionTest, InkMovesWithAUniformVelocityByVelocityTimesStep) {
    constexpr int n = 64;
    // No pressure iterations, so nothing but advection shapes the result.
    auto& sim = make(n, 0);
    sim.startInjecting();
    const float speed = 250;  // texels per second: 4 texels in one 0.016 s step
    fillBoth(*sim.velocity, [&](int, int) { return Color(speed, -speed / 2, 0, 0); });
    // A soft round blob centred between texels, at 31 and 33 in centroid() units. It should move 4
    // texels right and 2 down, which keeps it well clear of the borders, where lost ink would
    // shift the centroid.
    fillBoth(*sim.density, [](int x, int y) {
        float dx = float(x) - 30.5f, dy = float(y) - 32.5f;
        return Color(std::exp(-(dx * dx + dy * dy) / 18.0f), 0, 0, 1);
    });
    Vector2 c0 = centroid(sim.density->Get()->readPixelsFloat(), n);
    sim.step();
    Vector2 c1 = centroid(sim.density->Get()->readPixelsFloat(), n);
    EXPECT_NEAR(c1.x - c0.x, speed * 0.016f, 0.15f);
    EXPECT_NEAR(c1.y - c0.y, -speed / 2 * 0.016f, 0.15f);
}

TEST_F(JellyInjectionTest, FadesScaleEachFieldByItsDissipationToTheReciprocalOfE) {
    struct Case { float density, pressure; };
    // The last case covers both ends: 1 leaves the ink untouched and 0 wipes the pressure
    // completely.
    for (Case c : {Case{0.9f, 0.9f}, Case{0.5f, 0.25f}, Case{1.0f, 0.0f}}) {
        SCOPED_TRACE(testing::Message() << "density " << c.density << ", pressure " << c.pressure);
        auto& sim = make(16, 0);  // no pressure iterations: the faded pressure is what remains
        settings->_densityDissipation = c.density;
        settings->_pressureDissipation = c.pressure;
        fillBoth(*sim.density, [](int, int) { return Color(1, 0.5f, 0.25f, 1); });
        fillBoth(*sim.pressure, [](int, int) { return Color(2, 0, 0, 1); });
        sim.step();
        // The middle texel of the 16 by 16 field. The velocity is still zero, so no ink has been
        // carried in from elsewhere.
        Color d = sim.density->Get()->readPixelsFloat()[8 * 16 + 8];
        float p = sim.pressure->Get()->readPixelsFloat()[8 * 16 + 8].r;
        // For 0.5 the factor is 0.5 to the power 0.368, about 0.775, so blue drops from 0.25 to
        // 0.194. For 0.25 it is about 0.60, and the pressure drops from 2 to 1.2.
        float kd = std::pow(c.density, JellyInjectionSim::e_rcp), kp = std::pow(c.pressure, JellyInjectionSim::e_rcp);
        EXPECT_NEAR(d.r, kd, 2e-3);
        EXPECT_NEAR(d.b, 0.25f * kd, 2e-3);
        EXPECT_NEAR(p, 2 * kp, 4e-3);
    }
}

TEST_F(JellyInjectionTest, MomentumDiesInOneStepBeforeInjectingStarts) {
    // startInjecting() is left out on purpose: inject() still writes the momentum, but the next
    // step removes it.
    auto& sim = make(32, 4);
    sim.inject({0.5f, 0.5f}, 2, Color(1, 1, 1, 1), {200, 100, 0}, nullptr);
    EXPECT_GT(maxAbs(sim.velocity->Get()->readPixelsFloat()), 50.0f);
    sim.step();
    EXPECT_LT(maxAbs(sim.velocity->Get()->readPixelsFloat()), 1e-3f);
    // centroid() would return -1 if the ink had gone too.
    EXPECT_GT(centroid(sim.density->Get()->readPixelsFloat(), 32).x, 0) << "the ink stays";
}

TEST_F(JellyInjectionTest, InjectionLandsAtItsUvAndClearColorAtTheCentre) {
    constexpr int n = 64;
    auto& sim = make(n, 0);
    sim.inject({0.25f, 0.75f}, 1, Color(1, 0, 0, 1), {0, 0, 0}, nullptr);
    Vector2 c = centroid(sim.density->Get()->readPixelsFloat(), n);
    // On 64 texels the UV (0.25, 0.75) is texel (16, 48); unequal coordinates would expose swapped
    // or mirrored axes.
    EXPECT_NEAR(c.x, 0.25f * n, 1.0f);
    EXPECT_NEAR(c.y, 0.75f * n, 1.0f);

    sim.clearColor(Color(0, 0, 1, 1));
    EXPECT_EQ(drawObject->transform().localPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(drawObject->transform().localScale(), Vector3(15, 15, 15));
    EXPECT_FLOAT_EQ(sim.currentVelocityDispositionValue(), 1.0f) << "clearColor starts injecting";
}

TEST_F(JellyInjectionTest, InjectingWithoutAnyMeshDrawsNothing) {
    auto& sim = make(16, 0);
    // inject() gets a null last argument as well, so there is no mesh left to fall back on.
    drawObject->getComponent<MeshFilter>()->setSharedMesh(nullptr);
    sim.inject({0.5f, 0.5f}, 4, Color(1, 1, 1, 1), {100, 0, 0}, nullptr);
    EXPECT_EQ(maxAbs(sim.density->Get()->readPixelsFloat()), 0.0f);
    EXPECT_EQ(maxAbs(sim.velocity->Get()->readPixelsFloat()), 0.0f);
}

TEST_F(JellyInjectionTest, OutputLayerHandsTheChosenTextureToTheOutputMaterial) {
    auto& sim = make(8, 1);
    using L = NavierStokeOutputLayers;
    // The expected texture is looked up through a function after the step, because a step can swap
    // the halves of a double buffer.
    struct Case { L layer; std::function<std::shared_ptr<RenderTexture>()> expect; };
    const Case cases[] = {
        {L::density, [&] { return sim.density->Get(); }},   {L::velocity, [&] { return sim.velocity->Get(); }},
        {L::divergence, [&] { return sim.divergence; }},    {L::curl, [&] { return sim.curl; }},
        {L::pressure, [&] { return sim.pressure->Get(); }},
    };
    for (const Case& c : cases) {
        settings->_outputLayer = c.layer;
        sim.step();
        EXPECT_EQ(sim.outputMaterial->getTexture("_MainTexture"), c.expect()) << int(c.layer);
    }
    settings->_outputLayer = L(7);
    // Keeps the texture itself; asking the simulation again after the step could give the other
    // half of the buffer.
    auto shown = sim.outputMaterial->getTexture("_MainTexture");
    sim.step();
    EXPECT_EQ(sim.outputMaterial->getTexture("_MainTexture"), shown) << "an unknown layer leaves the output as it was";
}

TEST_F(JellyInjectionTest, OnlyOneFadeRunsUntilInjectingStartsAgain) {
    auto& sim = make(8, 0);
    sim.startInjecting();
    sim.stopInjecting(0.5f);
    sim.stopInjecting(2.0f);  // ignored: a fade is remembered
    // At 60 ticks a second this is 0.517 s, just past the first fade; a 2 s fade would be only a
    // quarter through.
    for (int i = 0; i < 31; ++i) Runtime::current().tick();
    EXPECT_NEAR(sim.currentVelocityDispositionValue(), 0.0f, 1e-6) << "the first fade, 0.5 s, has ended";
    // The finished fade is still remembered, so this call is ignored too; only startInjecting()
    // clears it.
    sim.stopInjecting(1.0f);
    EXPECT_TRUE(sim.hasStopTween());
    Runtime::current().tick();
    EXPECT_EQ(sim.currentVelocityDispositionValue(), 0.0f) << "no new fade after the first ended";
    sim.startInjecting();
    EXPECT_FALSE(sim.hasStopTween());
    EXPECT_FLOAT_EQ(sim.currentVelocityDispositionValue(), 1.0f);
}

TEST_F(JellyInjectionTest, AsleepTheInkFadesThroughTheMaterialUntilHiddenAndWakingFadesTheInkItself) {
    auto& sim = make(16, 1);
    settings->_densityDissipation = 0.5f;  // 0.775 a step
    // This material has the _InkStrength that the sleeping ink fades.
    sim.outputMaterial = Material::create("Glossy");
    sim.outputMaterial->setFloat("_InkStrength", 0.9f);
    auto& ink = GameObject::create("Ink").addComponent<JellyInk>();
    ink._sim = &sim;
    ink._paintInterval = 0.05f;
    ink._sleepAfter = 0.1f;
    while (ink.splashes() == 0) Runtime::current().tick();
    // Painting every 0.05 s would keep coming before the 0.1 s sleep delay runs out, so it is
    // stopped after the first splash.
    ink._paintInterval = 0;
    int steps = 0;
    while (!ink.sleeping()) {
        Runtime::current().tick();
        ASSERT_LT(++steps, 30);
    }
    EXPECT_FALSE(sim.enabled()) << "no passes while asleep";
    Runtime::current().tick();
    const float fade = sim.inkFadePerStep();
    // Two factors: one from the tick that fell asleep and one from the tick after it. With 0.775
    // that shows 0.60 of the ink, a strength of 0.54.
    EXPECT_NEAR(ink.inkShown(), fade * fade, 1e-5);
    EXPECT_NEAR(sim.outputMaterial->getFloat("_InkStrength"), 0.9f * fade * fade, 1e-5);
    EXPECT_EQ(sim.outputMaterial->getTexture("_MainTexture"), sim.density->Get());
    // Repeated multiplication alone would still leave about 0.00002 after 40 ticks, so the loop
    // ends only because the ink is cut to exactly zero once it is faint.
    for (steps = 0; ink.inkShown() > 0; ++steps) {
        Runtime::current().tick();
        ASSERT_LT(steps, 40);
    }
    EXPECT_EQ(sim.outputMaterial->getTexture("_MainTexture"), Texture2D::black()) << "hidden: the body skips its fetches";
    EXPECT_FLOAT_EQ(sim.outputMaterial->getFloat("_InkStrength"), 0.9f) << "the shared material gets its strength back";

    fillBoth(*sim.density, [](int, int) { return Color(1, 1, 1, 1); });
    // Scales the density texture itself within the call; no step or tick runs before the
    // read-back.
    sim.fadeInk(0.25f);
    EXPECT_NEAR(sim.density->Get()->readPixelsFloat()[8 * 16 + 8].g, 0.25f, 2e-3);
}

TEST_F(JellyInjectionTest, DemonstrationStirsMomentumButAddsNoInk) {
    auto& sim = make(32, 4, 1, true);
    sim.startInjecting();
    // Ticks rather than step(), since the stirring comes from the component's own frame update.
    for (int i = 0; i < 5; ++i) Runtime::current().tick();
    EXPECT_GT(maxAbs(sim.velocity->Get()->readPixelsFloat()), 1.0f);
    EXPECT_EQ(maxAbs(sim.density->Get()->readPixelsFloat()), 0.0f);
    // Pins the place of this pass in the shader; adding or moving passes before it changes the
    // number.
    EXPECT_EQ(sim.passNumber("CLEAR"), 9);
}

} // namespace
