/*
 * Compares the elastic jelly mesh with expectations worked out by hand, or with a slower path
 * through the same component. Tests hand shape records to init, choose a blend with setStateIndex,
 * stir the vertices with effects, advance them with simulate, then read positions, speeds and
 * normals back. init has to come first because it builds the vertices that the other calls work
 * on. Effects write speeds or custom offsets straight away, while wanted positions, current
 * positions and the mesh follow on the next simulate. Tuning is read through the shared params
 * object, so tests change its fields before the calls that depend on them.
 */
#include "tests/game/jelly_fixture.h"
#include "platform/physics/collider.h"
#include <cmath>

using namespace jelly::test;
using rt::Vector3;

namespace {

using ElasticMeshTest = JellyFixture;

TEST_F(ElasticMeshTest, InitBuildsOneVertexPerMeshVertexAtTheFirstShape) {
    jelly->init(shapes);
    ASSERT_EQ(jelly->vertexCount(), sphere->vertexCount());
    ASSERT_TRUE(jelly->currentMesh());
    EXPECT_EQ(object->getComponent<rt::MeshFilter>()->sharedMesh(), jelly->currentMesh());
    EXPECT_NE(object->getComponent<rt::MeshCollider>(), nullptr);
    EXPECT_EQ(jelly->currentMesh()->triangles(), shapes[0]->mesh()->triangles());
    // Prime-like strides such as this one sample vertices spread over the whole sphere without
    // checking all of them.
    for (int i = 0; i < jelly->vertexCount(); i += 7) {
        ElasticVertex v = jelly->vertex(i);
        expectNear(v.currentPosition(), shapePosition(0, i), 1e-5f);
        expectNear(v.speed(), Vector3::zero(), 1e-5f);
        EXPECT_EQ(v.stateIndex(), 0);
        EXPECT_EQ(v.stateCount(), 3);
        rt::Vector2 uv = jelly->currentMesh()->uv()[size_t(i)];
        EXPECT_GE(uv.x, 0);
        EXPECT_LE(uv.y, 1);
    }
}

TEST_F(ElasticMeshTest, ShapeIndexBlendsNeighboursAndWrapsToTheFirst) {
    jelly->init(shapes);
    // a and b are the two shapes blended and t is the share of b. With three shapes the index runs
    // in a circle: 2.25 lies a quarter of the way from shape 2 back to shape 0, 3 is shape 0
    // again, and 4.5 is the same as 1.5.
    struct Case {
        float index;
        int a, b;
        float t;
    } cases[] = {{0, 0, 0, 0}, {1, 1, 1, 0}, {2, 2, 2, 0}, {0.5f, 0, 1, 0.5f}, {1.5f, 1, 2, 0.5f},
                 {2.5f, 2, 0, 0.5f}, {2.25f, 2, 0, 0.25f}, {3, 0, 0, 0}, {4.5f, 1, 2, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        jelly->setStateIndex(c.index);
        for (int i = 0; i < jelly->vertexCount(); i += 5) {
            Vector3 a = shapePosition(c.a, i), b = shapePosition(c.b, i);
            // calculateWantedPosition works the blend out on demand, so no simulate is needed
            // between choosing an index and reading it.
            expectNear(jelly->vertex(i).calculateWantedPosition(), a + (b - a) * c.t, 1e-5f);
        }
    }
}

// With one shape the neighbour to blend with is that shape itself, so fractions and indices past
// the end, such as 7.25, all give the same target.
TEST_F(ElasticMeshTest, SingleShapeServesEveryIndex) {
    jelly->init({shapes[1]});
    for (float index : {0.0f, 0.5f, 1.0f, 7.25f}) {
        jelly->setStateIndex(index);
        expectNear(jelly->vertex(3).calculateWantedPosition(), shapePosition(1, 3), 1e-5f);
    }
}

// Fixes the order inside a step: the spring adds speed, damping then takes its share, and the
// already damped speed moves the vertex. Damping is a fraction per step and isn't scaled by dt.
// Here the first frame gives d * 100 / 60 * 0.9 = 1.5 d of speed, which moves the vertex by 1.5 /
// 60 = 0.025 of the way to its target.
TEST_F(ElasticMeshTest, FrameStepFollowsTheSpringAndDamper) {
    jelly->init(shapes);
    jelly->setStateIndex(1);
    const float dt = 1.0f / 60;
    jelly->simulate(dt);
    for (int i = 0; i < jelly->vertexCount(); i += 3) {
        Vector3 d = shapePosition(1, i) - shapePosition(0, i);
        Vector3 speed = d * (kSpring * dt);
        speed = speed - speed * kDamp;
        ElasticVertex v = jelly->vertex(i);
        expectNear(v.wantedPosition(), shapePosition(1, i), 1e-5f);
        expectNear(v.speed(), speed, 1e-5f);
        expectNear(v.currentPosition(), shapePosition(0, i) + speed * dt, 1e-5f);
        // The rendered mesh must carry the new positions after the same call, not one frame later.
        expectNear(jelly->currentMesh()->vertices()[size_t(i)], v.currentPosition(), 1e-5f);
    }
}

// Two meshes with the same tuning get 0.1 s and 0.032 s. The tolerance is zero, so the long frame
// must be cut to exactly 0.032 s before any arithmetic, not merely end up close to it.
TEST_F(ElasticMeshTest, LongFramesAreSimulatedAs32Milliseconds) {
    jelly->init(shapes);
    auto& other = rt::GameObject::create("Other").addComponent<ElasticMesh>();
    other.setJellyParams(params);
    other.init(shapes);
    jelly->setStateIndex(2);
    other.setStateIndex(2);
    jelly->simulate(0.1f);
    other.simulate(0.032f);
    for (int i = 0; i < jelly->vertexCount(); ++i)
        expectNear(jelly->vertex(i).currentPosition(), other.vertex(i).currentPosition(), 0);
}

TEST_F(ElasticMeshTest, ZeroFrameTimeKeepsPositionsAndStillDamps) {
    jelly->init(shapes);
    // Gives the vertices speed along their normals, since a jelly at rest would pass this test
    // even without damping.
    jelly->explodeEffect(2);
    std::vector<Vector3> before, speeds;
    for (auto& v : jelly->vertices()) before.push_back(v.currentPosition()), speeds.push_back(v.speed());
    jelly->simulate(0);
    for (int i = 0; i < jelly->vertexCount(); ++i) {
        expectNear(jelly->vertex(i).currentPosition(), before[size_t(i)], 0);
        // The spring's share is multiplied by a dt of zero, so damping alone is left: a speed of 2
        // drops to 1.8.
        expectNear(jelly->vertex(i).speed(), speeds[size_t(i)] * (1 - kDamp), 1e-5f);
    }
}

TEST_F(ElasticMeshTest, FastStepMatchesTheVertexStep) {
    // The mesh's frame step is written for speed and reads its curves from
    // tables; one vertex's update, which evaluates them, is the reference. The
    // curves' key spans differ by a little, by a hundredfold either way, or not.
    struct Case {
        const char* name;
        rt::AnimationCurve spring, damping;
    } cases[] = {
        {"spans 0.5 and 1", rt::AnimationCurve({{0, 50, 0, 200}, {0.5f, 140, 100, 0}}),
         rt::AnimationCurve::linear(0, 0.05f, 1, 0.2f)},
        {"spring to 0.4, damping to 40", rt::AnimationCurve({{0, 50, 0, 900}, {0.4f, 300, 0, 0}}),
         rt::AnimationCurve::linear(0, 0.1f, 40, 0.1f)},
        {"spring to 40, damping to 0.4", rt::AnimationCurve::linear(0, 120, 40, 120),
         rt::AnimationCurve({{0, 0.02f, 0, 1.5f}, {0.4f, 0.3f, 0, 0}})},
        {"the same span", rt::AnimationCurve({{0, 170, 0, 120}, {0.5f, 240, 120, 100}, {1.5f, 380, 100, 0}}),
         rt::AnimationCurve({{0, 0.075f, 0, 0.06f}, {0.5f, 0.1f, 0.06f, 0.05f}, {1.5f, 0.16f, 0.05f, 0}})},
    };
    // Ranges with unequal ends let the spring and damping factors vary, so the comparison holds
    // only if both meshes arrive at the same factors for the same vertex.
    params->_springRandomValues = {0.5f, 1.5f};
    params->_dampRandomValues = {0.7f, 1.3f};
    // A speed of 0.5 reads 0.25 from this curve, which picks 0.2 + 0.25 * 0.4 = 0.3 between the
    // two amplitudes, before the time wave is applied.
    params->_speedEffectCurve = rt::AnimationCurve::linear(0, 0, 1, 0.5f);
    params->_speedEffectCurveFactor = 1;
    params->_speedEffectAmplitude = {0.2f, 0.6f};
    auto& reference = rt::GameObject::create("Reference").addComponent<ElasticMesh>();
    reference.setJellyParams(params);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        params->_springCurve = c.spring;
        params->_dampingCurve = c.damping;
        for (ElasticMesh* m : {jelly, &reference}) {
            // Both meshes are built anew for each case, after the curves are swapped, so neither
            // carries speeds or positions over from the case before.
            m->init(shapes);
            m->setStateIndex(1.25f);
            // The kick grows with height, so vertices start at different speeds and the curves are
            // read at many points rather than one.
            m->wallHitEffectY(rt::AnimationCurve::linear(0, 0, 1, 1), 1, 0.5f);
        }
        for (int frame = 0; frame < 20; ++frame) {
            // The lean as a racer sets it, every other frame (the step writes it).
            if (frame % 2 == 0)
                for (ElasticMesh* m : {jelly, &reference}) m->speedEffect(0.5f);
            jelly->simulate(1.0f / 60);
            // The reference is driven vertex by vertex and its simulate is not called here. That
            // keeps the fast path out of the expected values; the price is that only its vertices
            // may be compared, not its mesh.
            for (auto& v : reference.vertices()) v.update(Vector3::zero(), 0, 1.0f / 60);
        }
        for (int i = 0; i < jelly->vertexCount(); ++i) {
            expectNear(jelly->vertex(i).currentPosition(), reference.vertex(i).currentPosition(), 1e-4f);
            expectNear(jelly->vertex(i).speed(), reference.vertex(i).speed(), 1e-3f);
        }
    }
}

TEST_F(ElasticMeshTest, LiveNormalsPointOutOfTheDeformedSurface) {
    jelly->init(shapes);
    // Halfway between sphere and cube. Both bulge around their middle, so an outward normal has a
    // positive dot product with the direction from the bounds' centre.
    jelly->setStateIndex(0.5f);
    for (int f = 0; f < 5; ++f) jelly->simulate(1.0f / 60);
    const auto& pos = jelly->currentMesh()->vertices();
    const auto& nrm = jelly->currentMesh()->normals();
    ASSERT_EQ(nrm.size(), pos.size());
    Vector3 centre = jelly->getMeshBounds().center;
    for (size_t i = 0; i < pos.size(); ++i) {
        EXPECT_NEAR(nrm[i].magnitude(), 1, 1e-4f);
        EXPECT_GT(Vector3::dot(nrm[i], pos[i] - centre), 0) << i;
    }
}

// Welded spheres sum each normal round the vertex's ring of neighbours; a mesh
// with a hole takes the faces one by one. Both must give the normalised sum of
// the area-weighted faces around the vertex.
TEST_F(ElasticMeshTest, LiveNormalsAreTheAreaWeightedFacesAround) {
    // The small sphere has no run of like rings (every normal gathered), the
    // larger one mostly runs; the hole sends every vertex to the face sums.
    for (int subdivisions : {1, 3})
    for (bool open : {false, true}) {
        SCOPED_TRACE(std::to_string(subdivisions) + (open ? " subdivisions, with a hole" : " subdivisions, welded"));
        auto ball = jelly::buildIcosphere(subdivisions);
        std::vector<std::shared_ptr<JellyStateSO>> states;
        for (const auto& s : shapes) {
            auto mesh = jelly::buildShapeMesh(*ball, s->jellyState());
            std::vector<uint32_t> tris = mesh->triangles();
            // Dropping three indices removes one triangle. It is done to every shape, so the
            // records still share one triangle list.
            if (open) tris.resize(tris.size() - 3);
            mesh->setTriangles(std::move(tris));
            states.push_back(shapeRecord(mesh, s->jellyState()));
        }
        jelly->init(states);
        jelly->setStateIndex(1.5f);
        // Sets the surface moving, so the normals have to follow positions that differ from any
        // stored shape.
        jelly->jumpEffect(1);
        for (int f = 0; f < 4; ++f) jelly->simulate(1.0f / 60);
        const auto& pos = jelly->currentMesh()->vertices();
        const auto& nrm = jelly->currentMesh()->normals();
        const auto& tris = jelly->currentMesh()->triangles();
        std::vector<Vector3> sum(pos.size(), Vector3::zero());
        for (size_t k = 0; k < tris.size(); k += 3) {
            const Vector3 a = pos[tris[k]], b = pos[tris[k + 1]], c = pos[tris[k + 2]];
            // The cross product is left unnormalised because its length is twice the triangle's
            // area, and that is the weight. A right triangle with legs of 1 adds a vector of
            // length 1, one with legs of 2 adds length 4.
            const Vector3 n = Vector3::cross(b - a, c - a);
            for (size_t j = 0; j < 3; ++j) sum[tris[k + j]] = sum[tris[k + j]] + n;
        }
        for (size_t i = 0; i < pos.size(); ++i) expectNear(nrm[i], sum[i].normalized(), 1e-4f);
    }
}

// finalizeAnimation has to drop the jump's speed as well as place the vertices. If any speed were
// left, the next step would carry them off the target.
TEST_F(ElasticMeshTest, FinalizedJellyRestsOnItsTarget) {
    jelly->init(shapes);
    jelly->setStateIndex(1.5f);
    jelly->jumpEffect(1);
    jelly->finalizeAnimation();
    for (auto& v : jelly->vertices()) {
        expectNear(v.currentPosition(), v.calculateWantedPosition(), 1e-5f);
        expectNear(v.speed(), Vector3::zero(), 1e-5f);
    }
    std::vector<Vector3> rest;
    for (auto& v : jelly->vertices()) rest.push_back(v.currentPosition());
    jelly->simulate(1.0f / 60);
    // On the target with no speed, the spring has nothing to pull and damping nothing to reduce,
    // so the positions must stay equal to the last bit.
    for (int i = 0; i < jelly->vertexCount(); ++i) expectNear(jelly->vertex(i).currentPosition(), rest[size_t(i)], 0);
}

TEST_F(ElasticMeshTest, SpeedLeanScalesWithClampedSpeedAndPulsesWithTime) {
    params->_speedEffectCurve = rt::AnimationCurve::linear(0, 0, 1, 1);
    params->_speedEffectCurveFactor = 1;
    params->_speedEffectFrequency = 0;  // wave = sin(0) + 1 = 1
    params->_speedEffectAmplitude = {0.2f, 0.6f};
    jelly->init(shapes);
    // The speed is held to 0..1 and then slides between the two amplitudes: 0.5 gives 0.2 + 0.5 *
    // 0.4 = 0.4, 12 counts as 1 and gives 0.6, and -3 counts as 0 and gives 0.2.
    struct Case {
        float speed, amplitude;
    } cases[] = {{0, 0.2f}, {0.5f, 0.4f}, {12, 0.6f}, {-3, 0.2f}};
    for (const Case& c : cases) {
        jelly->speedEffect(c.speed);
        for (int i = 0; i < jelly->vertexCount(); i += 4) {
            ElasticVertex v = jelly->vertex(i);
            // The lean grows with height inside 0..1, so points at or below the ground stay where
            // they are.
            float y = std::min(std::max(v.currentPosition().y, 0.0f), 1.0f);
            expectNear(v.customOffset(), Vector3(0, 0, y * c.amplitude), 1e-5f);
        }
    }
    params->_speedEffectFrequency = 3;
    // Moves the clock off zero, where the sine would vanish and hide the frequency. The tick also
    // steps the jelly, which writes the offsets, so speedEffect has to be called after it.
    rt::Runtime::current().tick();
    jelly->speedEffect(1);
    float wave = std::sin(rt::Time::time() * 3) + 1;
    for (int i = 0; i < jelly->vertexCount(); i += 4) {
        ElasticVertex v = jelly->vertex(i);
        EXPECT_NEAR(v.customOffset().z, std::min(std::max(v.currentPosition().y, 0.0f), 1.0f) * 0.6f * wave, 1e-5f);
    }
    jelly->resetCustomOffset();
    for (auto& v : jelly->vertices()) expectNear(v.customOffset(), Vector3::zero(), 0);
}

TEST_F(ElasticMeshTest, JumpReplacesSpeedWhileHitsAndBurstsAddToIt) {
    params->_jumpEffectCurve = rt::AnimationCurve::constant(0, 1, 2);
    params->_jumpEffectCurveFactor = 1;
    params->_jumpEffectXZStrength = 0.5f;
    params->_jumpEffectYStrength = 3;
    jelly->init(shapes);
    const Vector3 old(5, 5, 5);
    // A recognisable speed on every vertex: the jump must wipe it out, while the later hits must
    // leave it in the sum.
    for (auto& v : jelly->vertices()) v.setSpeed(old);
    jelly->jumpEffect(-0.25f);
    bool sawMiddle = false;
    for (auto& v : jelly->vertices()) {
        Vector3 p = v.currentPosition();
        float dir = p.z > 1e-5f ? 1 : (p.z < -1e-5f ? -1 : 0);
        sawMiddle |= dir == 0;
        // The curve gives 2, so the upward part is -0.25 * 2 * 3 = -1.5 times the height and the
        // sideways part is 0.25 towards the z = 0 plane. A positive jump would stretch the jelly
        // instead of squashing it.
        expectNear(v.speed(), Vector3(0, -0.25f * 2 * 3 * p.y, -0.25f * 2 * 0.5f * dir), 1e-5f);
    }
    EXPECT_TRUE(sawMiddle);  // vertices at z = 0 get only the vertical part

    for (auto& v : jelly->vertices()) v.setSpeed(old);
    // Returns its input between -1 and 1, so the speeds below show what each effect feeds into the
    // curve, sign included.
    const rt::AnimationCurve ramp = rt::AnimationCurve::linear(-1, -1, 1, 1);
    // The X hit takes the distance from the middle regardless of side: x = -0.3 gives 0.6, times
    // the strength 0.5 is 0.3. With a height of 0.5 the Y hit adds 1, so the vertex gains 1.3
    // along z.
    jelly->wallHitEffectX(ramp, 2, 0.5f);
    jelly->wallHitEffectY(ramp, 1, 2);
    // No step follows, so the vertices keep their positions in shape 0 while the burst already
    // takes its direction from the new index.
    jelly->setStateIndex(1.7f);
    jelly->explodeEffect(3);
    for (auto& v : jelly->vertices()) {
        Vector3 p = v.currentPosition();
        float kick = std::min(std::fabs(p.x * 2), 1.0f) * 0.5f + std::min(p.y, 1.0f) * 2;
        Vector3 normal = v.getStateData(1).normal;  // shape 1: the index's whole part, not a blend
        expectNear(v.speed(), old + Vector3(0, 0, kick) + normal * 3, 1e-4f);
    }
}

TEST_F(ElasticMeshTest, DropWiggleLiftsByHeight) {
    jelly->init(shapes);
    jelly->dropEffect(1, 0);
    for (auto& v : jelly->vertices()) {
        // Height is measured against the highest vertex: the top gets the full speed of 1, a
        // vertex halfway up gets 0.5.
        float h = std::min(std::max(v.currentPosition().y / jelly->maxVertex().y, 0.0f), 1.0f);
        expectNear(v.speed(), Vector3(0, h, 0), 1e-5f);
    }
}

TEST_F(ElasticMeshTest, DistanceOffsetAndClosestVertex) {
    jelly->init(shapes);
    jelly->simulate(0);  // wanted positions = shape 0
    Vector3 top(0, 1, 0);
    // The curve falls from 1 at the centre to 0 at the radius. A vertex 0.25 away is at half the
    // radius and gets half the offset; beyond 0.5 the ratio is held at 1 and the offset is zero.
    jelly->setCustomOffset(top, {0, 0, 1}, rt::AnimationCurve::linear(0, 1, 1, 0), 0.5f);
    for (auto& v : jelly->vertices()) {
        float a = 1 - std::min(Vector3::distance(top, v.currentPosition()) / 0.5f, 1.0f);
        expectNear(v.customOffset(), {0, 0, a}, 1e-5f);
    }
    // From this far overhead the nearest vertex is the highest one, which the loop checks on
    // wanted positions, the ones the search compares.
    auto closest = jelly->getClosestVertex(top + Vector3(0, 5, 0));
    ASSERT_TRUE(closest);
    for (auto& v : jelly->vertices()) EXPECT_LE(v.wantedPosition().y, closest->wantedPosition().y);
}

TEST_F(ElasticMeshTest, ClosestVertexTiesKeepTheEarlierAndUnbuiltHasNone) {
    EXPECT_FALSE(jelly->getClosestVertex({0, 0, 0}));
    auto mesh = std::make_shared<rt::Mesh>("twins");
    // Vertices 1 and 3 share one place, so both are 0.2 from the query point below and only the
    // order of the search decides.
    mesh->setVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}});
    mesh->setTriangles({0, 2, 1, 0, 2, 3});
    jelly->init({shapeRecord(mesh, JellyState::CUBE)});
    // Fills in the wanted positions without moving anything. The search reads them, so it needs a
    // step after init.
    jelly->simulate(0);
    EXPECT_EQ(jelly->getClosestVertex({1.2f, 0, 0})->index(), 1);
}

TEST_F(ElasticMeshTest, RayHitsTheDeformedSurfaceOrNothing) {
    jelly->init(shapes);
    jelly->setStateIndex(1);  // the cube: flat back face at z = -0.5
    jelly->finalizeAnimation();
    // A step of zero length hands the finalized positions to the mesh without changing them.
    jelly->simulate(0);
    auto hit = jelly->raycastMesh(rt::Ray({0, 0.5f, -5}, {0, 0, 1}));
    ASSERT_TRUE(hit);
    EXPECT_GE(hit->z, -0.5f - 1e-4f);
    EXPECT_LT(hit->z, -0.4f);
    // The surface it hits is the deformed one.
    for (auto& v : jelly->vertices()) v.setSpeed({0, 0, -6});
    // The spring is at rest, so damping turns -6 into -5.4 and the surface moves 5.4 / 60 = 0.09
    // towards the ray's origin, clear of the 0.05 asked for below.
    jelly->simulate(1.0f / 60);
    auto pushed = jelly->raycastMesh(rt::Ray({0, 0.5f, -5}, {0, 0, 1}));
    ASSERT_TRUE(pushed);
    EXPECT_LT(pushed->z, hit->z - 0.05f);
    // This ray passes well to the side of the jelly. A miss is an empty result, not an error.
    EXPECT_FALSE(jelly->raycastMesh(rt::Ray({3, 0.5f, -5}, {0, 0, 1})));
}

TEST_F(ElasticMeshTest, ContentErrorsAreReported) {
    EXPECT_THROW(jelly->init({}), std::invalid_argument);
    // Subdivision 0 has 12 vertices against the 42 of the fixture's shapes, and blending needs a
    // partner for each vertex.
    auto shorter = shapeRecord(jelly::buildShapeMesh(*jelly::buildIcosphere(0), JellyState::CUBE), JellyState::CUBE);
    EXPECT_THROW(jelly->init({shapes[0], shorter}), std::out_of_range);
    // init must still work after the two refusals above, since the index check needs a built
    // jelly.
    jelly->init(shapes);
    EXPECT_THROW(jelly->setStateIndex(-0.5f), std::out_of_range);
}

} // namespace

namespace {

// The overlay's step time is kept by the runtime: a fresh one starts from none.
TEST_F(ElasticMeshTest, StepTimeBelongsToItsRuntime) {
    jelly->init(shapes);
    rt::Runtime::current().tick();
    // Taking the time also clears it, so the second call right after it returns zero.
    EXPECT_GT(ElasticMesh::takeStepSeconds(), 0.0);
    EXPECT_EQ(ElasticMesh::takeStepSeconds(), 0.0);
    // Leaves step time untaken on purpose, so that a total surviving the change of runtime would
    // show up at the end.
    rt::Runtime::current().tick();
    rt::Runtime::shutdown();
    rt::Runtime::create({.fixedStep = true});
    EXPECT_EQ(ElasticMesh::takeStepSeconds(), 0.0);
}

} // namespace
