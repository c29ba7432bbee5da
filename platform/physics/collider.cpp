/*
 * Turns each collider's local settings and transform into a world-space shape and bounds, answers
 * ray queries, and adds the collider to the PhysicsWorld or removes it as it is enabled and
 * disabled. Each world() passes a key of its settings to cachedWorld, which recomputes only when
 * the key or the transform's version changes; bounds() and worldShape() read that result. Box,
 * sphere and capsule rays test the cached shape, while a mesh ray is taken into local space and
 * tested against a triangle tree. Colliders given equal mesh contents can share one tree.
 */
#include "platform/physics/collider.h"
#include "platform/assets/type_registry.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/shapes.h"
#include "platform/scene/game_object.h"
#include <cstring>
#include <functional>
#include <mutex>
#include <string_view>
#include <vector>

namespace rt {

RT_REGISTER_COMPONENT(BoxCollider)
RT_REGISTER_COMPONENT(SphereCollider)
RT_REGISTER_COMPONENT(CapsuleCollider)
RT_REGISTER_COMPONENT(MeshCollider)

namespace {

// World image of a local box: axes and half sizes from the matrix columns, so
// non-uniform scale stretches the right axes.
shapes::Box worldBox(const Matrix4x4& m, Vector3 center, Vector3 size) {
    shapes::Box b;
    b.center = m.multiplyPoint3x4(center);
    for (int i = 0; i < 3; ++i) {
        Vector3 col(m.m[i][0], m.m[i][1], m.m[i][2]);
        float len = col.magnitude();
        Vector3 unit;
        unit[i] = 1.0f;
        // An axis scaled to nothing has no direction to normalise, so the plain coordinate axis
        // stands in and keeps the box free of NaN.
        b.axis[i] = len > 1e-12f ? col / len : unit;
        // The absolute value lets a negative size act like a positive one. Size 2 on an axis
        // scaled by 3 gives a half size of 3.
        b.half[i] = std::fabs(size[i]) * 0.5f * len;
    }
    return b;
}

// Scale along each local axis as it arrives in world space. Lengths are unsigned, so a mirrored
// axis counts the same as an unmirrored one.
Vector3 columnLengths(const Matrix4x4& m) {
    return {Vector3(m.m[0][0], m.m[0][1], m.m[0][2]).magnitude(), Vector3(m.m[1][0], m.m[1][1], m.m[1][2]).magnitude(),
            Vector3(m.m[2][0], m.m[2][1], m.m[2][2]).magnitude()};
}

bool fillHit(const std::optional<shapes::Hit>& h, const Ray& ray, const Collider& c, RaycastHit& out) {
    // On a miss the caller's hit is left untouched.
    if (!h) return false;
    out.distance = h->distance;
    out.point = ray.getPoint(h->distance);
    out.normal = h->normal;
    out.collider = const_cast<Collider*>(&c);
    // Marks a hit without a triangle; MeshCollider::raycastWorld fills in a real index.
    out.triangleIndex = -1;
    return true;
}

} // namespace

Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }

int Collider::layer() const { return gameObject().layer(); }

// The key must hold every setting that compute reads, because an edit to a field left out of it
// would keep returning the old shape. Moves are caught separately through the transform's version.
template <class Compute>
const Collider::WorldCache& Collider::cachedWorld(const ShapeKey& key, Compute compute) const {
    const Transform& t = transform();
    // Bitwise, so that a sign of zero or a NaN counts as a change.
    if (!cache_.valid || cache_.transformVersion != t.worldVersion() ||
        std::memcmp(cache_.key.data(), key.data(), sizeof(ShapeKey)) != 0) {
        compute(cache_);
        cache_.valid = true;
        cache_.transformVersion = t.worldVersion();  // read after compute cleaned the matrix
        cache_.key = key;
        // Tells dependants that the world data changed; MeshCollider compares it to know when its
        // stored inverse matrix is out of date.
        ++cache_.revision;
    }
    return cache_;
}

bool Collider::raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const {
    if (!isActiveAndEnabled()) return false;
    return raycastWorld(ray, maxDistance, hit);
}

void Collider::onEnable() { Runtime::current().system<PhysicsWorld>().add(*this); }

void Collider::onDisable() {
    // Without a world there is nothing to leave.
    if (!world_) return;
    // Switched off on its own (the object stays active): its own object hears the exits too.
    bool ownSide = !enabled() && gameObject().activeInHierarchy();
    world_->remove(*this, ownSide);
}

// Box.

const Collider::WorldCache& BoxCollider::world() const {
    return cachedWorld({center.x, center.y, center.z, size.x, size.y, size.z}, [this](WorldCache& w) {
        w.shape = shapes::Shape{};
        w.shape.kind = shapes::Shape::Kind::Box;
        w.shape.box = worldBox(transform().localToWorldMatrix(), center, size);
        w.bounds = shapes::boundsOf(w.shape);
    });
}

Bounds BoxCollider::bounds() const { return world().bounds; }

shapes::Shape BoxCollider::worldShape() const { return world().shape; }

bool BoxCollider::raycastWorld(const Ray& ray, float maxDistance, RaycastHit& hit) const {
    return fillHit(shapes::raycast(world().shape, ray, maxDistance), ray, *this, hit);
}

// Sphere.

const Collider::WorldCache& SphereCollider::world() const {
    return cachedWorld({center.x, center.y, center.z, radius}, [this](WorldCache& w) {
        const Matrix4x4& m = transform().localToWorldMatrix();
        Vector3 s = columnLengths(m);
        shapes::Shape out;
        out.kind = shapes::Shape::Kind::Sphere;
        out.sphere.center = m.multiplyPoint3x4(center);
        // A sphere stays a sphere under uneven scale by taking the largest axis: radius 0.5 with
        // scale (1, 2, 3) becomes 1.5.
        out.sphere.radius = std::fabs(radius) * std::max({s.x, s.y, s.z});
        w.shape = out;
        w.bounds = shapes::boundsOf(out);
    });
}

Bounds SphereCollider::bounds() const { return world().bounds; }

shapes::Shape SphereCollider::worldShape() const { return world().shape; }

bool SphereCollider::raycastWorld(const Ray& ray, float maxDistance, RaycastHit& hit) const {
    return fillHit(shapes::raycast(world().shape, ray, maxDistance), ray, *this, hit);
}

// Capsule.

const Collider::WorldCache& CapsuleCollider::world() const {
    ShapeKey key{center.x, center.y, center.z, radius, height, static_cast<float>(direction)};
    return cachedWorld(key, [this](WorldCache& w) {
        w.shape = computeShape();
        w.bounds = shapes::boundsOf(w.shape);
    });
}

Bounds CapsuleCollider::bounds() const { return world().bounds; }

shapes::Shape CapsuleCollider::worldShape() const { return world().shape; }

shapes::Shape CapsuleCollider::computeShape() const {
    const Matrix4x4& m = transform().localToWorldMatrix();
    // A direction outside 0 to 2 falls back to the y axis, which also keeps the indexing below in
    // range.
    int axis = direction < 0 || direction > 2 ? 1 : direction;
    Vector3 s = columnLengths(m);
    // The remainder picks the two axes across the capsule: for axis 1 they are 2 and 0.
    float radialScale = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    float r = std::fabs(radius) * radialScale;
    float halfHeight = std::fabs(height) * 0.5f * s[axis];
    // Height includes the round caps, so the radius comes off each end: height 2 and radius 0.5 at
    // scale 1 leave a segment from -0.5 to 0.5. When the height is less than the diameter this is
    // 0 and the capsule becomes a sphere.
    float segHalf = std::max(0.0f, halfHeight - r);
    Vector3 unit;
    unit[axis] = 1.0f;
    Vector3 dir = m.multiplyVector(unit).normalized();
    Vector3 c = m.multiplyPoint3x4(center);
    shapes::Shape out;
    out.kind = shapes::Shape::Kind::Capsule;
    out.capsule = {c - dir * segHalf, c + dir * segHalf, r};
    return out;
}

bool CapsuleCollider::raycastWorld(const Ray& ray, float maxDistance, RaycastHit& hit) const {
    return fillHit(shapes::raycast(world().shape, ray, maxDistance), ray, *this, hit);
}

// Mesh.

namespace {

template <class T>
std::string_view bytesOf(const std::vector<T>& v) {
    // The view owns nothing and is valid only while the vector keeps its buffer.
    return {reinterpret_cast<const char*>(v.data()), v.size() * sizeof(T)};
}

// Many colliders are given the same mesh again and again (a jelly's shape at
// every level): the trees built last are kept, keyed by the mesh's exact
// contents, and shared instead of built again.
std::shared_ptr<const MeshBvh> treeOf(const CollisionMesh& mesh) {
    struct Kept {
        size_t hash;
        std::shared_ptr<const MeshBvh> tree;
    };
    constexpr size_t kKeptTrees = 8;
    static std::mutex mutex;
    static std::vector<Kept> kept;  // newest last
    const std::string_view positions = bytesOf(mesh.positions), indices = bytesOf(mesh.indices);
    const size_t hash = std::hash<std::string_view>{}(positions) * 31 + std::hash<std::string_view>{}(indices);
    // Held through the build as well, so a second thread asking for the same mesh waits and then
    // finds the finished tree.
    std::lock_guard lock(mutex);
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        const CollisionMesh& m = it->tree->mesh();
        // The hash only rejects quickly; comparing the bytes rules out two different meshes with
        // the same hash.
        if (it->hash == hash && bytesOf(m.positions) == positions && bytesOf(m.indices) == indices) {
            // Copied out before erase invalidates the iterator. Moving the entry to the back keeps
            // the list in order of last use.
            Kept found = *it;
            kept.erase(it);
            kept.push_back(found);
            return found.tree;
        }
    }
    auto tree = std::make_shared<const MeshBvh>(mesh);
    // Drops the least recently used tree from the list; colliders that still hold it keep it alive
    // through their shared pointer.
    if (kept.size() == kKeptTrees) kept.erase(kept.begin());
    kept.push_back({hash, tree});
    return tree;
}

} // namespace

void MeshCollider::setMesh(const CollisionMesh& mesh) {
    bvh_ = treeOf(mesh);
    // Raised even when the same tree comes back, so the next world() call recomputes.
    ++meshVersion_;
}

void MeshCollider::setMesh(std::shared_ptr<const MeshBvh> bvh) {
    bvh_ = std::move(bvh);
    ++meshVersion_;
}

void MeshCollider::clearMesh() {
    bvh_.reset();
    ++meshVersion_;
}

const Collider::WorldCache& MeshCollider::world() const {
    // A tree never changes once built; setting or clearing one counts as a change.
    const MeshBvh* tree = hasMesh() ? bvh_.get() : nullptr;
    // Zeroed first because the version fills only its own bytes, while cachedWorld compares the
    // whole key.
    ShapeKey key{};
    std::memcpy(key.data(), &meshVersion_, sizeof(meshVersion_));
    return cachedWorld(key, [this, tree](WorldCache& w) {
        shapes::Shape s;
        s.kind = shapes::Shape::Kind::Box;
        if (!tree) {
            // Without a mesh the collider shrinks to a point at its position, so bounds() still
            // has a place to report.
            s.box.center = transform().position();
            s.box.half = Vector3::zero();
            w.shape = s;
            w.bounds = Bounds(s.box.center, Vector3::zero());
            return;
        }
        const Bounds& b = tree->bounds();
        // The world shape of a mesh is the box around its whole tree, not its triangles.
        s.box = worldBox(transform().localToWorldMatrix(), b.center, b.size());
        w.shape = s;
        w.bounds = shapes::boundsOf(s);
    });
}

Bounds MeshCollider::bounds() const { return world().bounds; }

shapes::Shape MeshCollider::worldShape() const { return world().shape; }

bool MeshCollider::raycastWorld(const Ray& ray, float maxDistance, RaycastHit& hit) const {
    if (!hasMesh()) return false;
    // Must come before the revision test, since this call is what refreshes the revision after a
    // move or a mesh change.
    const WorldCache& w = world();
    if (inverseRevision_ != w.revision) {
        inverseRevision_ = w.revision;
        inverse_ = transform().localToWorldMatrix().inverse();
    }
    const Matrix4x4& inv = inverse_;
    // The local ray keeps world units along its parameter, so t is the world distance.
    LocalRay local{inv.multiplyPoint3x4(ray.origin), inv.multiplyVector(ray.direction)};
    // The local direction is deliberately not normalised, so maxDistance passes through unchanged.
    // At scale 2 a unit direction becomes 0.5 long, and t = 10 covers 5 local units, which are 10
    // in the world.
    auto h = bvh_->raycast(local, maxDistance);
    if (!h) return false;
    // Normals map through the inverse transpose.
    Vector3 n = h->normal;
    // Swapped row and column indices give the transpose. At scale (2, 1, 1) a normal along (1, 1,
    // 0) becomes (0.5, 1, 0), still perpendicular to the stretched surface.
    Vector3 wn(inv.at(0, 0) * n.x + inv.at(1, 0) * n.y + inv.at(2, 0) * n.z,
               inv.at(0, 1) * n.x + inv.at(1, 1) * n.y + inv.at(2, 1) * n.z,
               inv.at(0, 2) * n.x + inv.at(1, 2) * n.y + inv.at(2, 2) * n.z);
    wn.normalize();
    // Turns the normal against the ray, so a triangle hit from behind also reports a normal facing
    // the ray's origin.
    if (Vector3::dot(wn, ray.direction) > 0.0f) wn = -wn;
    hit.distance = h->t;
    hit.point = ray.getPoint(h->t);
    hit.normal = wn;
    hit.collider = const_cast<MeshCollider*>(this);
    hit.triangleIndex = h->triangle;
    return true;
}

} // namespace rt
