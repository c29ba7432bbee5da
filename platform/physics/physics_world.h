// The runtime's physics: the registry of enabled colliders, trigger contacts
// and ray casts. One PhysicsWorld per runtime (Runtime::current().system<PhysicsWorld>());
// rt::Physics is the static facade over it.
//
// Trigger contacts. Once per frame, at FrameStage::Physics, every pair of
// registered colliders on different objects, at least one a trigger, whose
// layers collide and whose shapes overlap is found (sort and sweep on world
// bounds, then the shape test) and compared with the previous frame's pairs:
//   - a new pair delivers onTriggerEnter(other collider) to every active and
//     enabled component of both objects: first the object of the collider
//     created earlier, then the other;
//   - a pair that no longer overlaps (or whose layers stopped colliding, or
//     that has no trigger any more) delivers onTriggerExit the same way;
//   - pairs are handled in a stable order (creation order of the colliders),
//     exits before enters.
// A collider that leaves the world delivers its exits IMMEDIATELY, from inside
// its onDisable, while it still exists: disabling it with setEnabled(false),
// deactivating its object or destroying it (or its object). The other object's
// components always hear those exits; the collider's own object hears them
// only when the collider alone was switched off with setEnabled(false) and the
// object stays active (a deactivated or dying object hears nothing more).
// A collider that leaves from inside an enter callback of its own new pair (a
// trigger that fires once) lets both sides hear that enter first; the pair's
// exits follow right after. Re-enabling a collider enters again at the next
// physics step.
#pragma once
#include "platform/physics/collider.h"
#include "platform/runtime/runtime.h"
#include <array>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <map>
#include <vector>

namespace rt {

inline constexpr int kLayerCount = 32;

// Bit masks of layers: bit n is layer n.
struct LayerMask {
    int value = 0;
    // Throws std::invalid_argument for a layer outside 0..31.
    static int getMask(std::initializer_list<int> layers);
    template <class... L>
    static int getMask(L... layers) {
        return getMask({static_cast<int>(layers)...});
    }
    bool contains(int layer) const { return layer >= 0 && layer < kLayerCount && (value >> layer & 1); }
};

class PhysicsWorld final : public FrameSystem {
public:
    PhysicsWorld() = default;
    ~PhysicsWorld() override;

    void frameStage(FrameStage stage) override;
    void componentDestroyed(Component& component) override;

    // Finds the current trigger pairs and delivers enter/exit (the physics stage calls it).
    void step();

    bool raycast(const Ray& ray, float maxDistance, int layerMask, RaycastHit& out, bool hitTriggers = true) const;
    // Every hit, nearest first.
    std::vector<RaycastHit> raycastAll(const Ray& ray, float maxDistance, int layerMask, bool hitTriggers = true) const;

    void ignoreLayerCollision(int a, int b, bool ignore = true);
    bool getIgnoreLayerCollision(int a, int b) const;

    const std::vector<Collider*>& colliders() const { return colliders_; }
    // Pairs currently in contact (after the last step and any exits since).
    int contactCount() const { return static_cast<int>(contacts_.size()); }
    bool inContact(const Collider& a, const Collider& b) const;

private:
    friend class Collider;
    using Key = std::pair<uint64_t, uint64_t>;
    struct Contact {
        Collider* a;
        Collider* b;
        // Shapes the overlap was last found for (cache revisions, and which side
        // came first in the test): while both stay, the pair still overlaps.
        uint32_t revisionA = 0, revisionB = 0;
        bool aFirst = true;
        uint64_t seenInStep = 0;  // the last step that found it overlapping
    };
    // A pair found overlapping in this step, a created before b.
    struct Found {
        Key key;
        Collider* a;
        Collider* b;
        uint32_t revisionA, revisionB;
        bool aFirst;
        Contact* known;  // the pair's contact when it was in contact already
    };
    struct Entry {
        Collider* c;
        const shapes::Shape* shape;
        Vector3 min, max;
        bool trigger;
        uint32_t revision;
    };
    struct Order {
        float min;
        uint64_t id;
        size_t index;
    };
    static Key keyOf(const Collider& a, const Collider& b);
    void add(Collider& c);
    void remove(Collider& c, bool ownSideHearsExit);
    bool layersCollide(int a, int b) const;
    // The steps of step(), in order.
    int gatherEntries();
    void sortAlong(int axis);
    void sweep(int axis, uint64_t stamp);
    void deliverChanges(uint64_t stamp);
    bool mayTouch(const Collider& a, const Collider& b) const;
    void deliver(Collider& self, Collider& other, bool enter);
    static bool rayMayHit(const Collider& c, const Ray& ray, float maxDistance, int layerMask, bool hitTriggers);

    std::vector<Collider*> colliders_;
    std::map<Key, Contact> contacts_;
    // The step's working lists, kept between steps to spare the allocations; the
    // sweep order is kept too (re-sorted from the last one) until colliders come or go.
    std::vector<Entry> entries_;
    std::vector<Order> order_;
    bool orderValid_ = false;
    std::vector<size_t> openTriggers_, openSolids_;
    std::vector<Found> found_;
    uint64_t stepCount_ = 0;
    // Handles to the components deliver() calls, one list per nesting depth (a
    // callback may deliver again), kept to spare the allocations.
    std::deque<std::vector<Ref<Component>>> deliverTargets_;
    size_t deliverDepth_ = 0;
    std::array<uint32_t, kLayerCount> ignore_{};
    // The pair whose enter is being delivered, and whether it ended meanwhile.
    const Key* entering_ = nullptr;
    bool pendingExit_ = false;
    bool pendingOwnSide_ = false;
    Ref<Collider> pendingRemoved_;  // bit b of ignore_[a]: layers a and b do not collide
};

// Static shorthands over the current runtime's world.
struct Physics {
    static constexpr int kAllLayers = -1;
    static constexpr int kIgnoreRaycastLayer = 2;
    static constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);

    static PhysicsWorld& world() { return Runtime::current().system<PhysicsWorld>(); }
    static bool raycast(const Ray& ray, float maxDistance, int layerMask, RaycastHit& out, bool hitTriggers = true) {
        return world().raycast(ray, maxDistance, layerMask, out, hitTriggers);
    }
    static bool raycast(const Ray& ray, RaycastHit& out, float maxDistance = kInfinity,
                        int layerMask = kDefaultRaycastLayers) {
        return world().raycast(ray, maxDistance, layerMask, out, true);
    }
    static std::vector<RaycastHit> raycastAll(const Ray& ray, float maxDistance = kInfinity,
                                              int layerMask = kDefaultRaycastLayers, bool hitTriggers = true) {
        return world().raycastAll(ray, maxDistance, layerMask, hitTriggers);
    }
    static void ignoreLayerCollision(int a, int b, bool ignore = true) { world().ignoreLayerCollision(a, b, ignore); }
    static bool getIgnoreLayerCollision(int a, int b) { return world().getIgnoreLayerCollision(a, b); }
};

} // namespace rt
