#include "platform/physics/collider.h"
#include "platform/assets/type_registry.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/shapes.h"
#include "platform/scene/game_object.h"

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
        b.axis[i] = len > 1e-12f ? col / len : unit;
        b.half[i] = std::fabs(size[i]) * 0.5f * len;
    }
    return b;
}

Vector3 columnLengths(const Matrix4x4& m) {
    return {Vector3(m.m[0][0], m.m[0][1], m.m[0][2]).magnitude(), Vector3(m.m[1][0], m.m[1][1], m.m[1][2]).magnitude(),
            Vector3(m.m[2][0], m.m[2][1], m.m[2][2]).magnitude()};
}

bool fillHit(const std::optional<shapes::Hit>& h, const Ray& ray, const Collider& c, RaycastHit& out) {
    if (!h) return false;
    out.distance = h->distance;
    out.point = ray.getPoint(h->distance);
    out.normal = h->normal;
    out.collider = const_cast<Collider*>(&c);
    out.triangleIndex = -1;
    return true;
}

} // namespace

Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }

int Collider::layer() const { return gameObject().layer(); }

bool Collider::raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const {
    if (!isActiveAndEnabled()) return false;
    return raycastWorld(ray, maxDistance, hit);
}

void Collider::onEnable() { Runtime::current().system<PhysicsWorld>().add(*this); }

void Collider::onDisable() {
    if (!world_) return;
    // Switched off on its own (the object stays active): its own object hears the exits too.
    bool ownSide = !enabled() && gameObject().activeInHierarchy();
    world_->remove(*this, ownSide);
}

// Box.

Bounds BoxCollider::bounds() const { return shapes::boundsOf(worldShape()); }

shapes::Shape BoxCollider::worldShape() const {
    shapes::Shape s;
    s.kind = shapes::Shape::Kind::Box;
    s.box = worldBox(transform().localToWorldMatrix(), center, size);
    return s;
}

bool BoxCollider::raycastWorld(const Ray& ray, float maxDistance, RaycastHit& hit) const {
    return fillHit(shapes::raycast(worldShape(), ray, maxDistance), ray, *this, hit);
}

// Sphere.

Bounds SphereCollider::bounds() const { return shapes::boundsOf(worldShape()); }

shapes::Shape SphereCollider::worldShape() const {
    const Matrix4x4& m = transform().localToWorldMatrix();
    Vector3 s = columnLengths(m);
    shapes::Shape out;
    out.kind = shapes::Shape::Kind::Sphere;
    out.sphere.center = m.multiplyPoint3x4(center);
    out.sphere.radius = std::fabs(radius) * std::max({s.x, s.y, s.z});
    return out;
}

bool SphereCollider::raycastWorld(const Ray& ray, float maxDistance, RaycastHit& hit) const {
    return fillHit(shapes::raycast(worldShape(), ray, maxDistance), ray, *this, hit);
}

// Capsule.

Bounds CapsuleCollider::bounds() const { return shapes::boundsOf(worldShape()); }

shapes::Shape CapsuleCollider::worldShape() const {
    const Matrix4x4& m = transform().localToWorldMatrix();
    int axis = direction < 0 || direction > 2 ? 1 : direction;
    Vector3 s = columnLengths(m);
    float radialScale = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    float r = std::fabs(radius) * radialScale;
    float halfHeight = std::fabs(height) * 0.5f * s[axis];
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
    return fillHit(shapes::raycast(worldShape(), ray, maxDistance), ray, *this, hit);
}

// Mesh.

void MeshCollider::setMesh(const CollisionMesh& mesh) { bvh_ = std::make_shared<const MeshBvh>(mesh); }

void MeshCollider::setMesh(std::shared_ptr<const MeshBvh> bvh) { bvh_ = std::move(bvh); }

Bounds MeshCollider::bounds() const {
    if (!hasMesh()) return Bounds(transform().position(), Vector3::zero());
    return shapes::boundsOf(worldShape());
}

shapes::Shape MeshCollider::worldShape() const {
    shapes::Shape s;
    s.kind = shapes::Shape::Kind::Box;
    if (!hasMesh()) {
        s.box.center = transform().position();
        s.box.half = Vector3::zero();
        return s;
    }
    const Bounds& b = bvh_->bounds();
    s.box = worldBox(transform().localToWorldMatrix(), b.center, b.size());
    return s;
}

bool MeshCollider::raycastWorld(const Ray& ray, float maxDistance, RaycastHit& hit) const {
    if (!hasMesh()) return false;
    const Matrix4x4& m = transform().localToWorldMatrix();
    Matrix4x4 inv = m.inverse();
    // The local ray keeps world units along its parameter, so t is the world distance.
    LocalRay local{inv.multiplyPoint3x4(ray.origin), inv.multiplyVector(ray.direction)};
    auto h = bvh_->raycast(local, maxDistance);
    if (!h) return false;
    // Normals map through the inverse transpose.
    Vector3 n = h->normal;
    Vector3 wn(inv.at(0, 0) * n.x + inv.at(1, 0) * n.y + inv.at(2, 0) * n.z,
               inv.at(0, 1) * n.x + inv.at(1, 1) * n.y + inv.at(2, 1) * n.z,
               inv.at(0, 2) * n.x + inv.at(1, 2) * n.y + inv.at(2, 2) * n.z);
    wn.normalize();
    if (Vector3::dot(wn, ray.direction) > 0.0f) wn = -wn;
    hit.distance = h->t;
    hit.point = ray.getPoint(h->t);
    hit.normal = wn;
    hit.collider = const_cast<MeshCollider*>(this);
    hit.triangleIndex = h->triangle;
    return true;
}

} // namespace rt
