/*
 * Simulates particles on the CPU and turns the live ones into one mesh of camera-facing quads.
 * Each simulate() step ages and moves the existing particles, drops the expired ones, then fires
 * bursts and rate emission through spawn(). collect() sorts the result by view depth and rebuilds
 * the quads for the given view. playing_ says that the simulation advances and emitting_ that new
 * particles are born, so a stopped system can run on until its last particle dies.
 */
#include "platform/render/particle_system.h"
#include "platform/assets/type_registry.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/game_object.h"
#include <algorithm>

namespace rt {

RT_REGISTER_COMPONENT(ParticleSystem)

void ColorGradient::sort() {
    // A stable sort keeps keys with equal times in the order given, so two keys at one time make a
    // hard colour step.
    std::stable_sort(keys_.begin(), keys_.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
}

Color ColorGradient::evaluate(float t) const {
    if (keys_.empty()) return Color::white();
    if (t <= keys_.front().time) return keys_.front().color;
    for (size_t i = 1; i < keys_.size(); ++i)
        if (t <= keys_[i].time) {
            const Key& a = keys_[i - 1];
            const Key& b = keys_[i];
            // With keys at 0.2 and 0.6, t = 0.3 lies a quarter of the way from the first to the
            // second.
            float span = b.time - a.time;
            return Color::lerp(a.color, b.color, span > 0 ? (t - a.time) / span : 1.0f);
        }
    return keys_.back().color;
}

ParticleSystem::ParticleSystem() : random_(0x5eed) {}

void ParticleSystem::awake() {
    if (playOnAwake) play();
}

void ParticleSystem::update() {
    float dt = Runtime::exists() ? Runtime::current().deltaTime() : 0.0f;
    simulate(dt);
}

void ParticleSystem::play() {
    // The cycle restarts only if the system was idle or had stopped emitting; calling this on a
    // paused system resumes it where it was.
    if (!playing_ || !emitting_) {
        cycleTime_ = 0;
        emitAccumulator_ = 0;
        nextBurst_ = 0;
    }
    playing_ = true;
    emitting_ = true;
    paused_ = false;
}

void ParticleSystem::stop(bool clearParticles) {
    // Without clearing, playing_ stays set so that simulate() keeps moving the remaining particles
    // and ends playback itself.
    emitting_ = false;
    if (clearParticles) {
        particles_.clear();
        playing_ = false;
    }
}

void ParticleSystem::emit(int count) {
    if (count > 0) spawn(count);
}

void ParticleSystem::spawn(int count, float age) {
    const Transform& t = transform();
    for (int i = 0; i < count && int(particles_.size()) < maxParticles; ++i) {
        Vector3 pos, dir;
        switch (shape) {
        case ParticleShape::Point:
            dir = random_.onUnitSphere();
            break;
        case ParticleShape::Sphere:
            pos = random_.insideUnitSphere() * shapeRadius;
            dir = pos.normalized();
            // The exact centre has no outward direction, so a random one is used.
            if (dir == Vector3::zero()) dir = random_.onUnitSphere();
            break;
        case ParticleShape::Mesh:
            if (shapeMesh_ && shapeMesh_->vertexCount() > 0) {
                int v = random_.range(0, shapeMesh_->vertexCount());
                pos = shapeMesh_->vertices()[size_t(v)];
                // Normals give the direction when there is one per vertex; otherwise particles
                // head away from the centre of the mesh's stored bounds.
                if (int(shapeMesh_->normals().size()) == shapeMesh_->vertexCount())
                    dir = shapeMesh_->normals()[size_t(v)];
                else
                    dir = (pos - shapeMesh_->bounds().center).normalized();
            }
            if (dir == Vector3::zero()) dir = random_.onUnitSphere();
            break;
        }
        Particle p;
        // World particles are converted once at birth and no longer follow the transform. Local
        // ones stay in its space and move with it through worldPosition().
        if (simulationSpace == SimulationSpace::World) {
            p.position = t.transformPoint(pos);
            p.velocity = t.transformDirection(dir) * startSpeed;
        } else {
            p.position = pos;
            p.velocity = dir * startSpeed;
        }
        // The lower limit keeps age / lifetime in sizeOf() and colorOf() from dividing by zero.
        p.lifetime = std::max(1e-4f, startLifetime);
        p.startSize = startSize;
        p.startColor = startColor;
        p.age = age;
        // Catches up on the time since birth: at speed 5 and age 0.1 the particle starts 0.5 along
        // its way.
        p.position += (p.velocity + (velocityOverLifetimeEnabled ? velocityOverLifetime : Vector3::zero())) * age;
        if (p.age < p.lifetime) particles_.push_back(p);
    }
}

void ParticleSystem::simulate(float dt) {
    if (!playing_ || paused_ || dt < 0) return;
    Vector3 gravity = Vector3(0, -9.81f, 0) * gravityModifier;
    // Gravity is a world vector, so it is turned into local space to keep pulling down when the
    // object is rotated.
    if (simulationSpace == SimulationSpace::Local && gravityModifier != 0)
        gravity = transform().inverseTransformDirection(gravity);
    Vector3 extra = velocityOverLifetimeEnabled ? velocityOverLifetime : Vector3::zero();
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity += gravity * dt;
        // The constant extra velocity is added here and not to p.velocity, where it would build up
        // with every step.
        p.position += (p.velocity + extra) * dt;
    }
    // Removal comes before emission so that expired particles free their places under
    // maxParticles.
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.age >= p.lifetime; }),
                     particles_.end());
    if (emitting_) {
        // With duration 5, a step of 0.3 from 4.9 gives end = 5.2. The first pass fires bursts up
        // to 5, the second wraps to 0.2 and fires a burst at time 0 with age 0.2.
        float end = cycleTime_ + dt;
        // Bursts of this cycle up to the new time, then the loop wraps.
        while (true) {
            float limit = std::min(end, duration);
            for (; nextBurst_ < bursts.size(); ++nextBurst_) {
                // Bursts are kept in time order for the scan.
                if (nextBurst_ == 0)
                    std::stable_sort(bursts.begin(), bursts.end(),
                                     [](const Burst& a, const Burst& b) { return a.time < b.time; });
                if (bursts[nextBurst_].time > limit) break;
                spawn(bursts[nextBurst_].count, end - bursts[nextBurst_].time);
            }
            if (end < duration) break;
            if (!looping) {
                emitting_ = false;
                break;
            }
            end -= duration;
            nextBurst_ = 0;
            // A zero duration would never bring end below it, so the loop has to leave here.
            if (duration <= 0) break;
        }
        cycleTime_ = std::max(0.0f, end);
        if (emitting_) {
            // Carries the fraction between steps: at rate 10 and dt 0.016 each step adds 0.16, so
            // the seventh reaches 1.12, emits one and keeps 0.12.
            emitAccumulator_ += rateOverTime * dt;
            int n = int(emitAccumulator_);
            emitAccumulator_ -= float(n);
            spawn(n);
        }
    }
    if (!emitting_ && particles_.empty()) playing_ = false;
}

float ParticleSystem::sizeOf(const Particle& p) const {
    float s = p.startSize;
    if (sizeOverLifetimeEnabled && !sizeOverLifetime.empty()) s *= sizeOverLifetime.evaluate(p.age / p.lifetime);
    return s;
}

Color ParticleSystem::colorOf(const Particle& p) const {
    Color c = p.startColor;
    if (colorOverLifetimeEnabled) c = c * colorOverLifetime.evaluate(p.age / p.lifetime);
    return c;
}

Vector3 ParticleSystem::worldPosition(const Particle& p) const {
    return simulationSpace == SimulationSpace::World ? p.position : transform().transformPoint(p.position);
}

bool ParticleSystem::worldBounds(Bounds& out) const {
    if (particles_.empty()) return false;
    Vector3 mn = worldPosition(particles_[0]), mx = mn;
    float size = 0;
    for (const Particle& p : particles_) {
        Vector3 w = worldPosition(p);
        mn = Vector3::min(mn, w);
        mx = Vector3::max(mx, w);
        size = std::max(size, sizeOf(p));
    }
    out = Bounds::fromMinMax(mn, mx);
    // The box so far covers only particle centres, so it is grown by the largest size.
    out.expand(size);
    return true;
}

void ParticleSystem::collect(const RenderView& view, std::vector<DrawItem>& out) {
    if (particles_.empty()) return;
    if (materials_.empty() || !materials_[0]) setSharedMaterial(Material::create("Particle"));
    if (!quads_) {
        quads_ = std::make_shared<Mesh>(gameObject().name() + " particles");
        quads_->markDynamic();
    }
    // Back to front, so overlapping soft particles blend in order.
    std::vector<std::pair<float, const Particle*>> order;
    order.reserve(particles_.size());
    // The sort key is the distance along the view direction. The stored pointers hold because
    // particles_ does not change in this function.
    for (const Particle& p : particles_)
        order.emplace_back(Vector3::dot(worldPosition(p) - view.position, view.forward), &p);
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });

    size_t n = order.size();
    std::vector<Vector3> pos(n * 4);
    std::vector<Vector2> uv(n * 4);
    std::vector<Color> col(n * 4);
    std::vector<uint32_t> tri(n * 6);
    for (size_t i = 0; i < n; ++i) {
        const Particle& p = *order[i].second;
        Vector3 c = worldPosition(p);
        float h = sizeOf(p) * 0.5f;
        Vector3 r = view.right * h, u = view.up * h;
        pos[i * 4] = c - r - u;
        pos[i * 4 + 1] = c - r + u;
        pos[i * 4 + 2] = c + r + u;
        pos[i * 4 + 3] = c + r - u;
        uv[i * 4] = {0, 0};
        uv[i * 4 + 1] = {0, 1};
        uv[i * 4 + 2] = {1, 1};
        uv[i * 4 + 3] = {1, 0};
        Color k = colorOf(p);
        for (int j = 0; j < 4; ++j) col[i * 4 + size_t(j)] = k;
        // Four vertices and six indices per particle: the third one starts at vertex 8 and index
        // 12.
        uint32_t b = uint32_t(i * 4);
        uint32_t* t = &tri[i * 6];
        t[0] = b; t[1] = b + 1; t[2] = b + 2; t[3] = b; t[4] = b + 2; t[5] = b + 3;
    }
    quads_->setSubMeshCount(1);
    // Vertices go first because the other setters check against their count.
    quads_->setVertices(std::move(pos));
    quads_->setUVs(std::move(uv));
    quads_->setColors(std::move(col));
    quads_->setTriangles(std::move(tri));
    quads_->recalculateBounds();

    DrawItem it;
    it.mesh = quads_.get();
    // The corners are already in world space, so no model transform may be applied again.
    it.model = Matrix4x4::identity();
    it.material = materials_[0].get();
    // Lower queues are raised to 3000 and higher ones kept: 2000 becomes 3000, 3100 stays.
    it.queue = std::max(it.material->renderQueue(), 3000);
    out.push_back(it);
}

} // namespace rt
