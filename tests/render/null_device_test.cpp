// Logic on the null device: what the renderer asks for, in which order, and the
// camera, mesh, shader and particle rules that need no pixels.
#include "platform/render/camera.h"
#include "platform/render/graphics.h"
#include "platform/render/null_device.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/game_object.h"
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace rt;

namespace {

// Runs the renderer against a device that records calls instead of drawing, so tests can compare
// order, targets, index ranges and upload counts exactly. The fixture builds a 540 by 960 screen,
// a fixed-step runtime and a tagged main camera; add() puts named cubes before it, one tick
// renders a frame, and the recorded calls are then read. clearCalls() before the tick limits the
// record to that frame. The mesh and shader tests need no scene, so they skip the fixture, and
// those that build meshes select the null device themselves.
class NullDeviceTest : public ::testing::Test {
protected:
    // The device and screen size are set before the runtime and camera exist, so that these start
    // out on the null device. Render settings are global, hence the reset here and again in
    // TearDown().
    void SetUp() override {
        Graphics::useNullDevice();
        Graphics::setScreenSize(540, 960);
        RenderSettings::reset();
        Runtime::create({.fixedStep = true});
        auto& cam = GameObject::create("Main Camera");
        cam.setTag("MainCamera");
        camera = &cam.addComponent<Camera>();
    }
    void TearDown() override {
        Runtime::shutdown();
        RenderSettings::reset();
    }
    // The cast holds only because SetUp() selected the null device.
    NullDevice& device() { return static_cast<NullDevice&>(Graphics::device()); }

    // The mesh takes the object's name because draw labels end with it, as in "Lit/FORWARD box".
    // Every call makes its own mesh and material, so objects share nothing unless a test arranges
    // it.
    GameObject& add(const std::string& name, Vector3 at, const std::string& shader) {
        auto& g = GameObject::create(name);
        g.transform().setPosition(at);
        auto mesh = Mesh::createCube();
        mesh->name = name;
        g.addComponent<MeshFilter>().setSharedMesh(mesh);
        g.addComponent<MeshRenderer>().setSharedMaterial(Material::create(shader));
        return g;
    }

    Camera* camera = nullptr;
};

TEST_F(NullDeviceTest, OpaqueFrontToBackThenSkyThenTranslucentBackToFront) {
    // The objects are created out of drawing order, so a renderer that merely kept creation order
    // would fail. Opaque cubes are expected at 10 then 30, the glass ones at 20 then 5.
    add("opaqueFar", {0, 0, 30}, "Lit");
    add("glassNear", {0, 0, 5}, "Glossy");
    add("opaqueNear", {0, 0, 10}, "Unlit");
    add("glassFar", {0, 0, 20}, "Glossy");
    add("behind", {0, 0, -10}, "Lit");
    // An inactive object is not offered to culling at all, which is why the culled count below is
    // 1 and not 2.
    GameObject& hidden = add("hidden", {0, 0, 8}, "Lit");
    hidden.setActive(false);
    RenderSettings::get().skybox = Material::create("Sky");
    Runtime::current().tick();

    std::vector<std::string> expect = {"Unlit/FORWARD opaqueNear", "Lit/FORWARD opaqueFar",
                                       "Sky/SKY FullScreenTriangle", "Glossy/FORWARD glassFar",
                                       "Glossy/FORWARD glassNear"};
    EXPECT_EQ(device().drawLabels(), expect);
    EXPECT_EQ(Graphics::lastFrameStats().culled, 1);  // the cube behind the camera
}

TEST_F(NullDeviceTest, CamerasRenderByDepthIntoTheirTargetsAndHonourTheMainTag) {
    auto& second = GameObject::create("Minimap");
    Camera& mini = second.addComponent<Camera>();
    // A lower depth renders earlier, so this camera goes first although it was created second.
    mini.setDepth(-1);
    auto target = std::make_shared<RenderTexture>(64, 64, 16);
    target->name = "minimap";
    mini.setTargetTexture(target);
    int pre = 0;
    // The callback holds a reference to a local counter, so it has to be removed before the test
    // returns.
    int id = Camera::addPreRenderCallback([&](Camera&) { ++pre; });
    device().clearCalls();
    Runtime::current().tick();
    Camera::removePreRenderCallback(id);

    std::vector<std::string> targets;
    // Binding the same target several times in a row counts once; what remains is the order in
    // which the frame moved between targets.
    for (const auto& c : device().calls())
        if (c.kind == NullDevice::Call::Kind::BindTarget && (targets.empty() || targets.back() != c.label))
            targets.push_back(c.label);
    ASSERT_GE(targets.size(), 2u);
    EXPECT_EQ(targets[0], "minimap");
    EXPECT_EQ(targets[1], "screen");
    // Once for each of the two cameras.
    EXPECT_EQ(pre, 2);
    EXPECT_EQ(Camera::main(), camera);
    // The minimap camera is still enabled but lacks the tag, so it does not step in as the main
    // one.
    camera->setEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(NullDeviceTest, ScreenPointsRoundTripAndRaysLeaveThroughThePixel) {
    camera->transform().setPosition({1, 2, -3});
    camera->transform().setRotation(Quaternion::euler(10, 25, 0));
    const Vector3 world(2, 1, 8);
    Vector3 s = camera->worldToScreenPoint(world);
    // The z of a screen point is the depth along the view direction, not the straight distance to
    // the point; screenToWorldPoint() needs that same depth to find the way back.
    EXPECT_NEAR(s.z, Vector3::dot(world - camera->transform().position(), camera->transform().forward()), 1e-3f);
    Vector3 back = camera->screenToWorldPoint(s);
    EXPECT_NEAR((back - world).magnitude(), 0.0f, 1e-3f);

    // Here only the pixel is given, so the ray must pass through the world point whatever its
    // depth; a dot product of 1 means equal directions.
    Ray ray = camera->screenPointToRay(Vector2(s.x, s.y));
    Vector3 toWorld = (world - ray.origin).normalized();
    EXPECT_NEAR(Vector3::dot(toWorld, ray.direction), 1.0f, 1e-4f);
    // The screen centre looks straight ahead, and y grows upwards.
    Ray centre = camera->screenPointToRay(Vector2(270, 480));
    EXPECT_NEAR(Vector3::dot(centre.direction, camera->transform().forward()), 1.0f, 1e-4f);
    // A point five units ahead and one up must land above the middle row, 480.
    EXPECT_GT(camera->worldToScreenPoint(camera->transform().position() + camera->transform().forward() * 5 +
                                         camera->transform().up())
                  .y,
              480.0f);
    // A viewport band keeps the view shape of its own pixels.
    camera->setRect({0, 0.25f, 1, 0.5f});
    // The band is the full 540 wide and half of 960 high, so the aspect is 1.125 instead of the
    // whole screen's 0.5625.
    EXPECT_FLOAT_EQ(camera->aspect(), 540.0f / 480.0f);
}

TEST_F(NullDeviceTest, InstanceMaterialsLeaveTheSharedOneAlone) {
    GameObject& a = add("a", {0, 0, 5}, "Lit");
    GameObject& b = add("b", {1, 0, 5}, "Lit");
    auto shared = a.getComponent<MeshRenderer>()->sharedMaterial();
    b.getComponent<MeshRenderer>()->setSharedMaterial(shared);
    // material() gives this renderer a copy of its own on the first call and the same copy
    // afterwards, so the red set here is still there on the next line.
    a.getComponent<MeshRenderer>()->material()->setColor(Color::red());
    EXPECT_EQ(a.getComponent<MeshRenderer>()->material()->color(), Color::red());
    EXPECT_EQ(shared->color(), Color::white());  // the shader's default
    EXPECT_EQ(b.getComponent<MeshRenderer>()->sharedMaterial(), shared);
    // A change to the shared material itself does reach the renderers that still use it.
    shared->setFloat("_CurvePower", 2);
    EXPECT_FLOAT_EQ(b.getComponent<MeshRenderer>()->sharedMaterial()->getFloat("_CurvePower"), 2);
}

TEST(MeshTest, DynamicRewriteSendsOnlyTheChangedStreamsAndBadTrianglesFail) {
    Graphics::useNullDevice();
    auto m = Mesh::createSphere();
    // The vertex count is the first index out of range, so this checks the exact limit.
    EXPECT_THROW(m->setTriangles({0, 1, uint32_t(m->vertexCount())}), std::out_of_range);
    // Two indices do not make a triangle; the line after it gives three normals to a mesh with a
    // different number of vertices.
    EXPECT_THROW(m->setTriangles({0, 1}), std::invalid_argument);
    EXPECT_THROW(m->setNormals(std::vector<Vector3>(3)), std::invalid_argument);
    std::vector<Vector3> v = m->vertices();
    // Doubling takes the sphere's radius from 0.5 to 1, which is the extent checked below.
    for (auto& p : v) p = p * 2.0f;
    m->setVertices(v);
    // Normals and bounds are derived from the vertices, so both are recomputed after the new
    // positions are in.
    m->recalculateNormals();
    m->recalculateBounds();
    EXPECT_NEAR(m->bounds().extents.y, 1.0f, 1e-5f);
    // Outward normals survive the recomputation.
    for (int i = 0; i < m->vertexCount(); i += 37)
        EXPECT_GT(Vector3::dot(m->normals()[size_t(i)], m->vertices()[size_t(i)]), 0.0f) << i;
}

TEST(MeshTest, InPlaceEditsMarkTheirStreamChanged) {
    Graphics::useNullDevice();
    auto& device = static_cast<NullDevice&>(Graphics::device());
    auto m = Mesh::createQuad();
    // An empty list is accepted, unlike one of the wrong length, and leaves the mesh without
    // normals.
    m->setNormals(std::vector<Vector3>{});
    // The first call sends the new mesh; the counts taken after it show only what later edits
    // cause.
    m->gpuMesh();
    const int uploads = device.meshUploads();
    const uint64_t revision = m->shapeRevision();
    m->gpuMesh();
    EXPECT_EQ(device.meshUploads(), uploads);  // nothing changed, nothing sent
    // Asking for the editable vertices is what marks them changed; no set call follows the write.
    m->editVertices()[2] = {5, 6, 7};
    EXPECT_EQ(m->vertices()[2], Vector3(5, 6, 7));
    EXPECT_NE(m->shapeRevision(), revision);
    // The normals come back with one entry per vertex.
    m->editNormals()[3] = Vector3::up();
    ASSERT_EQ(m->normals().size(), size_t(m->vertexCount()));
    EXPECT_EQ(m->normals()[3], Vector3::up());
    m->gpuMesh();
    // The vertex edit and the normal edit travel together in one upload.
    EXPECT_EQ(device.meshUploads(), uploads + 1);
}

// A normal source runs only when a stale stream is read or drawn, once per
// staleness, and anything else that writes the normals ends the wait.
TEST(MeshTest, NormalSourceRunsWhenStaleNormalsAreReadOrDrawn) {
    Graphics::useNullDevice();
    int calls = 0;
    // Builds a quad whose normals wait for the source. The source changes only entry 1, so "right"
    // there proves that it ran and "back", the quad's own normal, that it did not.
    const auto stale = [&] {
        auto m = Mesh::createQuad();
        m->setNormalSource([&calls](Vector3* n) {
            ++calls;
            n[1] = Vector3::right();
        });
        m->markNormalsStale();
        return m;
    };
    struct Case {
        // The calls field is the total after the action and one more read of the normals, so 0
        // means the source never ran, not even late.
        const char* name;
        std::function<void(Mesh&)> act;
        int calls;
        Vector3 normal1;
    } cases[] = {
        {"read", [](Mesh& m) { (void)m.normals(); }, 1, Vector3::right()},
        {"read twice", [](Mesh& m) { (void)m.normals(), (void)m.normals(); }, 1, Vector3::right()},
        {"drawn", [](Mesh& m) { m.gpuMesh(); }, 1, Vector3::right()},
        {"copied", [](Mesh& m) { EXPECT_EQ(Mesh(m).normals()[1], Vector3::right()); }, 1, Vector3::right()},
        {"set", [](Mesh& m) { m.setNormals(std::vector<Vector3>(4, Vector3::up())); }, 0, Vector3::up()},
        {"resized", [](Mesh& m) { m.setVertices(std::vector<Vector3>(3)); }, 0, Vector3::back()},
        {"source removed", [](Mesh& m) { m.setNormalSource(nullptr); }, 0, Vector3::back()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls = 0;
        auto m = stale();
        c.act(*m);
        // This read comes before the count is checked: a source still waiting would run here and
        // show up as an extra call.
        const Vector3 normal1 = m->normals()[1];
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(normal1, c.normal1);
    }
}

TEST(ShaderTest, ParsesPassesAndRejectsBrokenFilesWithTheirLine) {
    auto sh = Shader::parse("@shader T\n@property _A float 2\n@pass ONE\n@vertex\nvoid main(){}\n@fragment\n"
                            "void main(){}\n@pass TWO\n@blend additive\n@vertex\nvoid main(){}\n@fragment\n"
                            "void main(){}\n",
                            "t.glsl");
    EXPECT_EQ(sh->passCount(), 2);
    EXPECT_EQ(sh->findPass("TWO"), 1);
    // A missing pass gives -1, whereas Shader::find() throws for a missing shader.
    EXPECT_EQ(sh->findPass("THREE"), -1);
    EXPECT_EQ(sh->pass(1).state.blend, BlendMode::Additive);
    // A new material starts with the default values declared in the shader's properties.
    EXPECT_FLOAT_EQ(Material(sh).getFloat("_A"), 2.0f);

    struct Bad {
        const char* text;
        const char* message;
    };
    // Lines are counted from 1 and the expected text is only a part of the message. Code without
    // @pass belongs to a pass named MAIN, which is why that name appears in the error about a
    // missing stage.
    for (const Bad& b : {Bad{"@vertex\nvoid main(){}\n@blend sideways\n", "line 3: unknown blend 'sideways'"},
                         Bad{"@property _A colour 1\n", "line 1: unknown property kind 'colour'"},
                         Bad{"void main(){}\n", "line 1: code outside"},
                         Bad{"@vertex\nvoid main(){}\n", "pass MAIN needs both"},
                         Bad{"@vertex\n@include nowhere.glsl\n", "line 2: cannot include 'nowhere.glsl'"},
                         Bad{"@property _A float 1\n@variant RT_A _A\n@vertex\nvoid main(){}\n@fragment\nvoid main(){}\n",
                             "line 2: @variant RT_A needs a texture property, not '_A'"}}) {
        try {
            Shader::parse(b.text, "bad.glsl");
            // Reached only if the broken text was accepted. An exception of another type would
            // pass the handler and fail the test as well.
            ADD_FAILURE() << "parsed: " << b.text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(b.message), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("bad.glsl"), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(Shader::find("NoSuchShader"), std::runtime_error);
}

TEST_F(NullDeviceTest, AMeshSmallOnScreenDrawsItsCoarserTrianglesOverTheSameVertices) {
    auto mesh = Mesh::createSphere(1, 8, 8);
    const std::vector<uint32_t>& all = mesh->triangles();
    // Dividing by 6 before multiplying by 3 keeps whole triangles: 15 indices would give 6, not 7.
    const std::vector<uint32_t> half(all.begin(), all.begin() + std::ptrdiff_t(all.size() / 6 * 3));
    const std::vector<uint32_t> tiny(all.begin(), all.begin() + 6);
    // Edges 0.1 long; a coarser level is drawn while its edges stay within 16 pixels.
    mesh->setDetailLevels({half, tiny}, 0.1f, 16);
    auto& g = GameObject::create("ball");
    g.addComponent<MeshFilter>().setSharedMesh(mesh);
    g.addComponent<MeshRenderer>().setSharedMaterial(Material::create("Lit"));
    // One unit spans 0.5 * 960 / tan(30 degrees) / distance pixels: 16.6 at 5, 6.9 at 12.
    struct Case { float distance, scale; size_t indices; };
    // At distance 5 an edge covers 16.6 pixels, over the limit of 16, so the full mesh is drawn.
    // At 12 it covers 6.9 and the half level will do, but a scale of 3 makes that 20.8 and brings
    // the full mesh back. At 100 it is 0.8 and two triangles are enough.
    for (Case c : {Case{5, 1, all.size()}, Case{12, 1, half.size()}, Case{12, 3, all.size()}, Case{100, 1, tiny.size()}}) {
        SCOPED_TRACE(testing::Message() << "distance " << c.distance << ", scale " << c.scale);
        g.transform().setPosition({0, 0, c.distance});
        g.transform().setLocalScale(Vector3::one() * c.scale);
        device().clearCalls();
        Runtime::current().tick();
        auto draw = std::find_if(device().calls().begin(), device().calls().end(),
                                 [](const NullDevice::Call& call) { return call.kind == NullDevice::Call::Kind::Draw; });
        ASSERT_NE(draw, device().calls().end());
        // For a draw call the recorded width is the number of indices and x is the first index.
        EXPECT_EQ(size_t(draw->width), c.indices);
        EXPECT_EQ(draw->x == 0, c.indices == all.size()) << "the levels follow the mesh's own triangles";
    }
    mesh->setTriangles(all);
    EXPECT_EQ(mesh->detailLevelCount(), 0) << "new triangles drop the levels made for the old";
    // Levels are checked against the vertex count just as setTriangles() checks its indices.
    EXPECT_THROW(mesh->setDetailLevels({{0, 1, 9999}}, 0.1f, 16), std::out_of_range);
}

TEST_F(NullDeviceTest, ParticlesBurstMoveFadeAndShrink) {
    auto& g = GameObject::create("fx");
    auto& ps = g.addComponent<ParticleSystem>();
    // Keeps the system still until play(), so that the times below count from there.
    ps.playOnAwake = false;
    // With no steady rate and no starting speed, particles come only from the bursts and move only
    // by the velocity set below.
    ps.rateOverTime = 0;
    ps.looping = false;
    ps.duration = 1;
    ps.startLifetime = 1;
    ps.startSpeed = 0;
    ps.bursts = {{0.0f, 5}, {0.5f, 3}};
    // A shape with a single vertex fixes where particles start, which makes their positions exact.
    auto shapeMesh = std::make_shared<Mesh>();
    shapeMesh->setVertices({{0, 2, 0}});
    ps.setShapeMesh(shapeMesh);
    ps.velocityOverLifetimeEnabled = true;
    ps.velocityOverLifetime = {0, 0, 4};
    ps.colorOverLifetimeEnabled = true;
    ps.colorOverLifetime = ColorGradient::twoColors(Color(1, 1, 1, 1), Color(1, 1, 1, 0));
    ps.sizeOverLifetimeEnabled = true;
    ps.sizeOverLifetime = AnimationCurve::linear(0, 1, 1, 0);

    ps.play();
    ps.simulate(0.25f);
    ASSERT_EQ(ps.particleCount(), 5);
    const auto& p = ps.particles().front();
    EXPECT_NEAR(p.position.z, 1.0f, 1e-5f);  // 0.25 s at 4 units per second
    EXPECT_NEAR(p.position.y, 2.0f, 1e-5f);  // from the shape mesh's one vertex
    EXPECT_NEAR(ps.colorOf(p).a, 0.75f, 1e-5f);
    EXPECT_NEAR(ps.sizeOf(p), 0.75f, 1e-5f);
    // Now at 0.75 s: the burst at 0.5 s has added its three to the first five.
    ps.simulate(0.5f);
    EXPECT_EQ(ps.particleCount(), 8);
    ps.simulate(0.5f);  // the first five die at 1 s
    // At 1.25 s the second burst is 0.75 s old and lives on. The system is past its 1 s duration
    // and does not loop, so it no longer emits.
    EXPECT_EQ(ps.particleCount(), 3);
    EXPECT_FALSE(ps.isEmitting());
    // A direct emit still works after the system has run out.
    ps.emit(2);
    EXPECT_EQ(ps.particleCount(), 5);

    device().clearCalls();
    Runtime::current().tick();
    EXPECT_EQ(device().drawLabels().back(), "Particle/FORWARD fx particles");
}

} // namespace

// The frame's time is only true if the device has done the work by the time it is taken.
TEST_F(NullDeviceTest, AFrameEndsWithTheDeviceFinishingItsWork) {
    add("box", {0, 0, 10}, "Lit");
    device().clearCalls();
    Runtime::current().tick();
    // Stops the test here if nothing was recorded, since back() on an empty list is undefined.
    ASSERT_FALSE(device().calls().empty());
    // Shows that the frame really drew the box, so the finish below closes actual work.
    EXPECT_GT(device().drawCount(), 0);
    EXPECT_EQ(device().calls().back().kind, NullDevice::Call::Kind::Finish);
}
