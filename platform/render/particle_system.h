// Particle effects: particles are emitted (continuously by rate, by timed bursts,
// or by emit(n)) from a shape (a point, a sphere, or the vertices of a mesh such
// as the jelly's live mesh), move with their start speed plus a constant velocity
// over lifetime and gravity, change colour and size over their life, and are
// drawn as camera-facing quads. Simulation runs in update() with game time.
#pragma once
#include "platform/math/animation_curve.h"
#include "platform/math/random.h"
#include "platform/render/renderer.h"
#include <memory>
#include <vector>

namespace rt {

// Colour keys over [0, 1], interpolated linearly; no keys reads white.
class ColorGradient {
public:
    struct Key {
        float time;
        Color color;
    };
    ColorGradient() = default;
    ColorGradient(std::initializer_list<Key> keys) : keys_(keys) { sort(); }
    static ColorGradient twoColors(Color a, Color b) { return {{0, a}, {1, b}}; }
    void setKeys(std::vector<Key> keys) { keys_ = std::move(keys); sort(); }
    const std::vector<Key>& keys() const { return keys_; }
    Color evaluate(float t) const;

private:
    void sort();
    std::vector<Key> keys_;
};

enum class ParticleShape { Point, Sphere, Mesh };
enum class SimulationSpace { Local, World };
template <>
struct EnumNames<ParticleShape> {
    static constexpr bool declared = true;
    static const std::vector<std::string_view>& names() {
        static std::vector<std::string_view> n{"Point", "Sphere", "Mesh"};
        return n;
    }
};
template <>
struct EnumNames<SimulationSpace> {
    static constexpr bool declared = true;
    static const std::vector<std::string_view>& names() {
        static std::vector<std::string_view> n{"Local", "World"};
        return n;
    }
};

struct ParticleBurst {
    float time = 0;  // seconds into the cycle
    int count = 1;
};

// Documents write a burst as [time, count] and a gradient as [[time, [r, g, b, a]], ...].
template <>
struct FieldCodec<ParticleBurst> {
    static void read(const Json& j, ParticleBurst& b, FieldIO& io, std::string_view n) {
        if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number_integer())
            io.fail(n, "expected [time, count]");
        b.time = j[0].get<float>();
        b.count = j[1].get<int>();
    }
    static void write(Json& j, const ParticleBurst& b, FieldIO&, std::string_view) { j = Json::array({b.time, b.count}); }
};

template <>
struct FieldCodec<ColorGradient> {
    static void read(const Json& j, ColorGradient& g, FieldIO& io, std::string_view n) {
        if (!j.is_array()) io.fail(n, "expected a list of [time, colour] keys");
        std::vector<ColorGradient::Key> keys;
        for (auto& k : j) {
            if (!k.is_array() || k.size() != 2 || !k[0].is_number()) io.fail(n, "expected [time, colour]");
            ColorGradient::Key key{k[0].get<float>(), Color::white()};
            FieldCodec<Color>::read(k[1], key.color, io, n);
            keys.push_back(key);
        }
        g.setKeys(std::move(keys));
    }
    static void write(Json& j, const ColorGradient& g, FieldIO& io, std::string_view n) {
        j = Json::array();
        for (auto& k : g.keys()) {
            Json c;
            FieldCodec<Color>::write(c, k.color, io, n);
            j.push_back(Json::array({k.time, c}));
        }
    }
};

class ParticleSystem : public Renderer {
public:
    using Burst = ParticleBurst;
    struct Particle {
        Vector3 position;  // in the simulation space
        Vector3 velocity;
        float age = 0, lifetime = 1;
        float startSize = 1;
        Color startColor;
    };

    ParticleSystem();

    // Main settings.
    float duration = 5.0f;
    bool looping = true;
    bool playOnAwake = true;
    float startLifetime = 5.0f;
    float startSpeed = 5.0f;
    float startSize = 1.0f;
    Color startColor = Color::white();
    float gravityModifier = 0.0f;
    int maxParticles = 1000;
    SimulationSpace simulationSpace = SimulationSpace::Local;

    // Emission.
    float rateOverTime = 10.0f;
    std::vector<Burst> bursts;

    // Shape: where particles start and which way they go.
    ParticleShape shape = ParticleShape::Sphere;
    float shapeRadius = 1.0f;
    // Vertices (and normals, when present) of this mesh, in the system's local space.
    void setShapeMesh(std::shared_ptr<Mesh> mesh) { shapeMesh_ = std::move(mesh); shape = ParticleShape::Mesh; }
    const std::shared_ptr<Mesh>& shapeMesh() const { return shapeMesh_; }

    // Over lifetime.
    bool velocityOverLifetimeEnabled = false;
    Vector3 velocityOverLifetime;  // constant, in the simulation space
    bool colorOverLifetimeEnabled = false;
    ColorGradient colorOverLifetime;
    bool sizeOverLifetimeEnabled = false;
    AnimationCurve sizeOverLifetime;  // multiplier over normalised age

    void play();
    // Stops emitting; with clear the live particles go too.
    void stop(bool clear = false);
    void pause() { paused_ = true; }
    void clear() { particles_.clear(); }
    bool isPlaying() const { return playing_ && !paused_; }
    bool isEmitting() const { return playing_ && emitting_; }
    // Alive or still emitting.
    bool isAlive() const { return !particles_.empty() || isEmitting(); }
    void emit(int count);
    // Advances by dt seconds (update() calls this with the frame's game time).
    void simulate(float dt);
    float time() const { return cycleTime_; }
    int particleCount() const { return int(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    void setSeed(uint32_t seed) { random_.seed(seed); }

    // Current size and colour of a particle.
    float sizeOf(const Particle& p) const;
    Color colorOf(const Particle& p) const;
    // A particle's position in world space.
    Vector3 worldPosition(const Particle& p) const;

    void awake() override;
    void update() override;
    bool worldBounds(Bounds& out) const override;
    void collect(const RenderView& view, std::vector<DrawItem>& out) override;

private:
    // New particles already `age` seconds old (born inside the last step).
    void spawn(int count, float age = 0);

    FIELDS_BASE_AS(Renderer,
                   "_duration, _looping, _playOnAwake, _startLifetime, _startSpeed, _startSize, _startColor, "
                   "_gravityModifier, _maxParticles, _simulationSpace, _rateOverTime, _bursts, _shape, "
                   "_shapeRadius, _velocityOverLifetimeEnabled, _velocityOverLifetime, _colorOverLifetimeEnabled, "
                   "_colorOverLifetime, _sizeOverLifetimeEnabled, _sizeOverLifetime",
                   duration, looping, playOnAwake, startLifetime, startSpeed, startSize, startColor, gravityModifier,
                   maxParticles, simulationSpace, rateOverTime, bursts, shape, shapeRadius,
                   velocityOverLifetimeEnabled, velocityOverLifetime, colorOverLifetimeEnabled, colorOverLifetime,
                   sizeOverLifetimeEnabled, sizeOverLifetime)

private:
    std::vector<Particle> particles_;
    std::shared_ptr<Mesh> shapeMesh_;
    std::shared_ptr<Mesh> quads_;
    RandomSource random_;
    float cycleTime_ = 0;
    float emitAccumulator_ = 0;
    size_t nextBurst_ = 0;
    bool playing_ = false, emitting_ = false, paused_ = false;
};

} // namespace rt
