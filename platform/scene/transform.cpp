/*
 * Stores placement as local values and works out world values on demand, from the parent down,
 * caching them until markDirty reports a change. Setters given world values first convert them
 * into the parent's space, then go through the local setters, which mark the subtree dirty. The
 * hierarchy code keeps parent_ and children_ in step with each other, and carries scene membership
 * and activation along when an object moves to a new parent.
 */
#include "platform/scene/transform.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include <algorithm>
#include <stdexcept>

namespace rt {

// Stopping early is sound because computing a child's world matrix cleans its ancestors first, so
// a clean transform never sits below a dirty one.
void Transform::markDirty() {
    if (dirty_) return;  // a dirty transform's subtree is dirty already
    dirty_ = true;
    ++worldVersion_;
    for (Transform* c : children_) c->markDirty();
}

const Matrix4x4& Transform::localToWorldMatrix() const {
    if (dirty_) {
        Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
        if (parent_) {
            world_ = parent_->localToWorldMatrix() * local;
            // Composed from rotations alone instead of being read back from the matrix, so scale
            // doesn't get into it.
            worldRotation_ = parent_->rotation() * localRotation_;
        } else {
            world_ = local;
            worldRotation_ = localRotation_;
        }
        dirty_ = false;
    }
    return world_;
}

// The world matrix only changes through markDirty, which moves the version on.
const Matrix4x4& Transform::worldToLocalMatrix() const {
    const Matrix4x4& world = localToWorldMatrix();
    // The initial inverseVersion_ is the largest uint64_t, which differs from version 0, so the
    // first call computes the inverse.
    if (inverseVersion_ != worldVersion_) {
        inverse_ = world.inverse();
        inverseVersion_ = worldVersion_;
    }
    return inverse_;
}

Vector3 Transform::position() const { return localToWorldMatrix().getPosition(); }

// With an unrotated, unscaled parent at (10,0,0), a world position of (12,0,0) is stored as local
// (2,0,0).
void Transform::setPosition(Vector3 p) {
    setLocalPosition(parent_ ? parent_->inverseTransformPoint(p) : p);
}

void Transform::setLocalPosition(Vector3 p) {
    localPosition_ = p;
    // Without this, a transform that is already dirty would return from markDirty at once and its
    // worldVersion_ would not move on for this change.
    dirty_ = false;  // force the subtree walk below
    markDirty();
}

Quaternion Transform::rotation() const {
    localToWorldMatrix();
    return worldRotation_;
}

void Transform::setRotation(const Quaternion& q) {
    // Solves parent * local = q. With the parent turned 90 degrees about Y and q 120 degrees about
    // Y, the local rotation is 30 degrees.
    setLocalRotation(parent_ ? Quaternion::inverse(parent_->rotation()) * q : q);
}

void Transform::setLocalRotation(const Quaternion& q) {
    localRotation_ = q.normalized();
    dirty_ = false;
    markDirty();
}

void Transform::setLocalScale(Vector3 s) {
    localScale_ = s;
    dirty_ = false;
    markDirty();
}

void Transform::setPositionAndRotation(Vector3 p, const Quaternion& q) {
    setPosition(p);
    setRotation(q);
}

Vector3 Transform::lossyScale() const {
    return parent_ ? Vector3::scale(parent_->lossyScale(), localScale_) : localScale_;
}

void Transform::translate(Vector3 d, Space space) {
    // The position is set in world space in both cases. Self only turns the delta by the rotation,
    // so a scaled object still moves by the full length of d.
    setPosition(position() + (space == Space::Self ? transformDirection(d) : d));
}

void Transform::rotate(Vector3 e, Space space) {
    Quaternion q = Quaternion::euler(e);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (space == Space::Self) setLocalRotation(localRotation_ * q);
    else setRotation(q * rotation());
}

void Transform::rotateAround(Vector3 point, Vector3 axis, float degrees) {
    Quaternion q = Quaternion::angleAxis(degrees, axis);
    // About (1,0,0), a position of (3,0,0) has the offset (2,0,0); 180 degrees around Y makes it
    // (-2,0,0), which gives (-1,0,0). The same turn is then applied to the rotation.
    setPosition(point + q * (position() - point));
    setRotation(q * rotation());
}

void Transform::lookAt(Vector3 target, Vector3 worldUp) {
    Vector3 d = target - position();
    // A target at the object's own position gives no direction, so the rotation is kept.
    if (d.sqrMagnitude() > 0) setRotation(Quaternion::lookRotation(d, worldUp));
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

// A transform counts as a child of itself, which is how setParent also refuses to parent an object
// to itself.
bool Transform::isChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

void Transform::removeChild(Transform* child) {
    children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

namespace {
uint64_t gHierarchyRevision = 0;
}

uint64_t Transform::hierarchyRevision() { return gHierarchyRevision; }

void Transform::setParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    if (parent && parent->isChildOf(*this))
        throw std::logic_error("cannot parent '" + gameObject().name() + "' under its own descendant");
    // Activation and world placement must be read before the links change, since afterwards they
    // would be computed through the new parent. With a null parent the object becomes a root of
    // the scene it is already in.
    GameObject& go = gameObject();
    bool wasActive = go.activeInHierarchy();
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();

    if (parent_) parent_->removeChild(this);
    parent_ = parent;
    ++gHierarchyRevision;
    if (parent_) {
        parent_->children_.push_back(this);
        if (&parent_->gameObject().scene() != &go.scene()) go.setSceneRecursive(parent_->gameObject().scene());
    }
    // The local values may be the same, but under a new parent the world values are not, so the
    // subtree is marked even when worldPositionStays is false.
    dirty_ = false;
    markDirty();
    if (worldPositionStays) {
        setPosition(wp);
        setRotation(wr);
        Vector3 ps = parent_ ? parent_->lossyScale() : Vector3::one();
        // A world scale of 6 under a parent scale of 2 becomes local 3. Where the parent's scale
        // is 0 no local value could restore it, so the world value is used as it is.
        auto safeDiv = [](float a, float b) { return b != 0 ? a / b : a; };
        setLocalScale({safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)});
    }
    bool nowActive = go.activeInHierarchy();
    if (wasActive != nowActive && !Runtime::current().constructing()) go.propagateActivation(nowActive);
}

// Several children may share a name: for "a/b" each child called "a" is tried in turn until one
// has a "b" below it.
Transform* Transform::find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (Transform* c : children_) {
        if (c->gameObject().name() != head) continue;
        if (slash == std::string_view::npos) return c;
        if (Transform* t = c->find(path.substr(slash + 1))) return t;
    }
    return nullptr;
}

int Transform::getSiblingIndex() const {
    if (!parent_) {
        auto roots = gameObject().scene().rootGameObjects();
        for (size_t i = 0; i < roots.size(); ++i)
            if (roots[i] == &gameObject()) return static_cast<int>(i);
        return 0;
    }
    auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::setSiblingIndex(int index) {
    if (!parent_) return;  // root order follows creation order
    auto& s = parent_->children_;
    const auto before = std::find(s.begin(), s.end(), this) - s.begin();
    s.erase(s.begin() + before);
    // The size is taken after removal, so the last valid index appends. Moving A to 2 in [A,B,C]
    // leaves [B,C] and then gives [B,C,A]; setAsLastSibling passes 3, which is clamped to 2.
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
    // Layouts that follow sibling order must see the move.
    if (index != before) ++gHierarchyRevision;
}

void Transform::setAsLastSibling() {
    if (parent_) setSiblingIndex(static_cast<int>(parent_->children_.size()));
}

void Transform::detachChildren() {
    // setParent removes each child from children_, so the loop needs its own copy.
    auto copy = children_;
    for (Transform* c : copy) c->setParent(nullptr, true);
}

} // namespace rt
