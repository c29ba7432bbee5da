// Placement of a game object: local position, rotation and scale under an
// ordered list of children. World values are computed through the parents and
// cached until something above changes.
#pragma once
#include "platform/math/math.h"
#include "platform/scene/component.h"
#include <string_view>
#include <vector>

namespace rt {

enum class Space { World, Self };

class Transform final : public Component {
public:
    Transform() = default;
    bool canDisable() const override { return false; }

    Vector3 position() const;
    void setPosition(Vector3 p);
    Vector3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vector3 p);
    Quaternion rotation() const;
    void setRotation(const Quaternion& q);
    Quaternion localRotation() const { return localRotation_; }
    void setLocalRotation(const Quaternion& q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vector3 e) { setRotation(Quaternion::euler(e)); }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(Vector3 e) { setLocalRotation(Quaternion::euler(e)); }
    Vector3 localScale() const { return localScale_; }
    void setLocalScale(Vector3 s);
    // World scale, ignoring skew.
    Vector3 lossyScale() const;
    void setPositionAndRotation(Vector3 p, const Quaternion& q);

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }

    const Matrix4x4& localToWorldMatrix() const;
    // Kept until the world matrix changes: racers and markers are placed in
    // their parent's space every frame.
    const Matrix4x4& worldToLocalMatrix() const;
    Vector3 transformPoint(Vector3 p) const { return localToWorldMatrix().multiplyPoint3x4(p); }
    Vector3 inverseTransformPoint(Vector3 p) const { return worldToLocalMatrix().multiplyPoint3x4(p); }
    // Directions ignore scale; vectors are scaled.
    Vector3 transformDirection(Vector3 d) const { return rotation() * d; }
    Vector3 inverseTransformDirection(Vector3 d) const { return Quaternion::inverse(rotation()) * d; }

    void translate(Vector3 delta, Space space = Space::Self);
    void rotate(Vector3 eulerDegrees, Space space = Space::Self);
    void rotateAround(Vector3 point, Vector3 axis, float degrees);
    void lookAt(Vector3 worldPosition, Vector3 worldUp = Vector3::up());

    Transform* parent() const { return parent_; }
    Transform& root();
    // Keeps the world placement unless worldPositionStays is false. Moving under a
    // parent in another scene moves the object (and its subtree) to that scene.
    void setParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* getChild(int index) const { return children_.at(static_cast<size_t>(index)); }
    const std::vector<Transform*>& children() const { return children_; }
    // Child by name; "a/b" walks down.
    Transform* find(std::string_view path) const;
    bool isChildOf(const Transform& ancestor) const;
    int getSiblingIndex() const;
    void setSiblingIndex(int index);
    void setAsLastSibling();
    void detachChildren();
    // Changes whenever any object anywhere changes parent: layouts that follow
    // the hierarchy know when to look again.
    static uint64_t hierarchyRevision();
    // Changes whenever this transform's world placement may have changed: caches
    // of world-space values (collider shapes) know when to look again.
    uint64_t worldVersion() const { return worldVersion_; }

private:
    friend class GameObject;
    friend class Scene;
    friend class Runtime;
    void markDirty();
    void removeChild(Transform* child);

    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::one();
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    mutable Matrix4x4 world_;
    mutable Quaternion worldRotation_;
    mutable bool dirty_ = true;
    uint64_t worldVersion_ = 0;
    mutable Matrix4x4 inverse_;
    mutable uint64_t inverseVersion_ = ~uint64_t(0);
};

} // namespace rt
