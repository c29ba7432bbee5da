// Collision volumes: box, sphere, capsule and triangle mesh. Each sits on its
// object's layer, follows the object's world transform (position, rotation,
// lossy scale) and is a trigger or solid. While enabled on an active object it
// is registered with the runtime's PhysicsWorld, which reports trigger
// contacts and answers ray casts (see physics_world.h).
//
// Scale: a box scales per axis; a sphere's radius takes the largest axis
// scale; a capsule's height takes the scale of its axis and its radius the
// larger of the other two; a mesh takes the full transform.
#pragma once
#include "platform/math/math.h"
#include "platform/physics/collision_mesh.h"
#include "platform/physics/shapes.h"
#include "platform/scene/component.h"
#include <array>
#include <limits>
#include <memory>

namespace rt {

class Collider;
class PhysicsWorld;
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

struct RaycastHit {
    Vector3 point;
    Vector3 normal;  // unit, facing the ray
    float distance = 0;
    Collider* collider = nullptr;
    int triangleIndex = -1;  // mesh colliders only
    Transform* transform() const;
};

class Collider : public Component {
public:
    bool isTrigger = false;

    int layer() const;
    // World axis-aligned bounds.
    virtual Bounds bounds() const = 0;
    // Nearest hit of this collider alone; false when disabled, inactive or missed.
    // A ray starting inside a box, sphere or capsule does not hit it.
    bool raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const;
    bool registered() const { return world_ != nullptr; }

    // Registration follows enable and disable; subclasses do not override these.
    void onEnable() final;
    void onDisable() final;

    // The world shape used for trigger overlaps.
    virtual shapes::Shape worldShape() const = 0;
    virtual bool raycastWorld(const Ray& ray, float maxDistance, RaycastHit& hit) const = 0;

    FIELDS_AS("_isTrigger", isTrigger)

protected:
    // The shape's inputs besides the transform (centre, sizes, mesh), compared
    // exactly: any change recomputes.
    using ShapeKey = std::array<float, 8>;
    // World shape and bounds, kept until the transform or the key changes: most
    // colliders of a track never move, and every frame's trigger step and ray
    // casts read them.
    struct WorldCache {
        bool valid = false;
        uint64_t transformVersion = 0;
        ShapeKey key{};
        shapes::Shape shape;
        Bounds bounds;
        uint32_t revision = 0;  // counts recomputations
    };
    // The cache, recomputed by compute(cache) first when it is out of date.
    template <class Compute>
    const WorldCache& cachedWorld(const ShapeKey& key, Compute compute) const;
    virtual const WorldCache& world() const = 0;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    size_t worldIndex_ = 0;
    mutable WorldCache cache_;
};

class BoxCollider final : public Collider {
public:
    Vector3 center;
    Vector3 size = Vector3::one();

    Bounds bounds() const override;
    shapes::Shape worldShape() const override;
    bool raycastWorld(const Ray& ray, float maxDistance, RaycastHit& hit) const override;
    FIELDS_BASE_AS(Collider, "_center, _size", center, size)

private:
    const WorldCache& world() const override;
};

class SphereCollider final : public Collider {
public:
    Vector3 center;
    float radius = 0.5f;

    Bounds bounds() const override;
    shapes::Shape worldShape() const override;
    bool raycastWorld(const Ray& ray, float maxDistance, RaycastHit& hit) const override;
    FIELDS_BASE_AS(Collider, "_center, _radius", center, radius)

private:
    const WorldCache& world() const override;
};

class CapsuleCollider final : public Collider {
public:
    Vector3 center;
    float radius = 0.5f;
    float height = 2.0f;  // end to end, caps included
    int direction = 1;    // axis of the height: 0 x, 1 y, 2 z

    Bounds bounds() const override;
    shapes::Shape worldShape() const override;
    bool raycastWorld(const Ray& ray, float maxDistance, RaycastHit& hit) const override;
    FIELDS_BASE_AS(Collider, "_center, _radius, _height, _direction", center, radius, height, direction)

private:
    const WorldCache& world() const override;
    shapes::Shape computeShape() const;
};

// Ray casts hit the triangles (both faces) through the mesh's BVH. For trigger
// overlaps the mesh counts as the oriented box of its local bounds, which
// stands in for the convex hull a trigger volume needs.
class MeshCollider final : public Collider {
public:
    // Copies the mesh and rebuilds the tree; throws std::invalid_argument on bad indices.
    void setMesh(const CollisionMesh& mesh);
    // Shares an already built tree (many colliders of one mesh).
    void setMesh(std::shared_ptr<const MeshBvh> bvh);
    void clearMesh();
    bool hasMesh() const { return bvh_ && !bvh_->empty(); }
    const std::shared_ptr<const MeshBvh>& sharedMesh() const { return bvh_; }

    Bounds bounds() const override;
    shapes::Shape worldShape() const override;
    bool raycastWorld(const Ray& ray, float maxDistance, RaycastHit& hit) const override;

private:
    const WorldCache& world() const override;
    std::shared_ptr<const MeshBvh> bvh_;
    uint32_t meshVersion_ = 0;  // counts setMesh and clearMesh calls
    // The world-to-local matrix for ray casts, with the cache revision it belongs to.
    mutable Matrix4x4 inverse_;
    mutable uint32_t inverseRevision_ = 0;
};

} // namespace rt
