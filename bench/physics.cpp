// Ray casts through a mesh collider's tree and one trigger step over a
// track-sized scene.
#include "platform/log/log.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/game_object.h"
#include <benchmark/benchmark.h>
#include <random>

using namespace rt;

namespace {

// Times ray casts against a triangle mesh, the building of its tree, and world steps with
// triggers. The wavy grid made here, with (n+1)² vertices and 2n² triangles, feeds the first two:
// one gives it to a collider, the other builds a tree straight from it. The third lays out boxes
// and moves two capsules before each step.
CollisionMesh grid(int n) {
    CollisionMesh mesh;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x)
            mesh.positions.push_back({float(x), std::sin(x * 0.3f) * std::cos(z * 0.2f), float(z)});
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            // Vertices lie in rows of w. For n = 2, cell x = 0, z = 1 has i = 3 and w = 3, giving
            // triangles 3,6,4 and 4,6,7, which share the diagonal 4-6.
            uint32_t i = uint32_t(z * (n + 1) + x), w = uint32_t(n + 1);
            mesh.indices.insert(mesh.indices.end(), {i, i + w, i + 1, i + 1, i + w, i + w + 1});
        }
    return mesh;
}

void BM_MeshRaycast(benchmark::State& state) {
    Log::setStderrEnabled(false);
    Runtime::create({.fixedStep = true});
    int n = static_cast<int>(state.range(0));
    auto& mc = GameObject::create("terrain").addComponent<MeshCollider>();
    mc.setMesh(grid(n));
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> pos(0, float(n));
    std::vector<Ray> rays;
    // The surface stays within y -1 to 1, so rays from y = 10 start above it. They drift up to 1.1
    // in x on the way down, so some near the far edges miss.
    for (int i = 0; i < 1024; ++i) rays.emplace_back(Vector3(pos(rng), 10, pos(rng)), Vector3(0.1f, -1, 0.05f));
    size_t i = 0;
    RaycastHit hit;
    // The mask wraps the index over the 1024 rays, which works because that is a power of two.
    for (auto _ : state) benchmark::DoNotOptimize(mc.raycast(rays[i++ & 1023], 1000, hit));
    state.SetLabel(std::to_string(2 * n * n) + " triangles");
    Runtime::shutdown();
}
BENCHMARK(BM_MeshRaycast)->Arg(16)->Arg(100)->Arg(300);

// Rebuilding the tree, as a deforming body does before each ray cast.
void BM_MeshBuild(benchmark::State& state) {
    CollisionMesh mesh = grid(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(MeshBvh(mesh));
    state.SetLabel(std::to_string(mesh.triangleCount()) + " triangles");
}
BENCHMARK(BM_MeshBuild)->Arg(32)->Arg(100);

// Solid ground pieces along a track, a few trigger gates, two moving racers.
void BM_TriggerStep(benchmark::State& state) {
    Log::setStderrEnabled(false);
    Runtime::create({.fixedStep = true});
    int pieces = static_cast<int>(state.range(0));
    for (int i = 0; i < pieces; ++i) {
        auto& g = GameObject::create("ground");
        g.transform().setPosition({0, -0.5f, float(i) * 4});
        g.addComponent<BoxCollider>().size = {8, 1, 4};
        // Every fifth piece gets a gate: 100 pieces make 20 gates, 122 colliders with the racers.
        if (i % 5 == 0) {
            auto& gate = GameObject::create("gate");
            gate.transform().setPosition({0, 1, float(i) * 4});
            auto& b = gate.addComponent<BoxCollider>();
            b.isTrigger = true;
            b.size = {6, 2, 0.5f};
        }
    }
    std::vector<Transform*> racers;
    for (int r = 0; r < 2; ++r) {
        auto& g = GameObject::create("racer");
        g.addComponent<CapsuleCollider>();
        racers.push_back(&g.transform());
    }
    PhysicsWorld& world = Physics::world();
    float z = 0;
    for (auto _ : state) {
        z += 0.2f;
        // Sends the racers back to the start, so they keep entering and leaving gates however long
        // the run is.
        if (z > pieces * 4.0f) z = 0;
        racers[0]->setPosition({-1, 1, z});
        racers[1]->setPosition({1, 1, z * 0.9f});
        world.step();
    }
    state.SetLabel(std::to_string(world.colliders().size()) + " colliders");
    Runtime::shutdown();
}
BENCHMARK(BM_TriggerStep)->Arg(100)->Arg(500);

} // namespace
