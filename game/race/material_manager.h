// Feeds the track's bending effect: after every frame the listed materials get
// the bend's power and factor and an offset that follows an object along z.
// Disabling takes the bend out of the (shared) materials again.
#pragma once
#include "platform/math/vector.h"
#include "platform/render/material.h"
#include "platform/scene/component.h"
#include "platform/scene/transform.h"
#include <memory>
#include <vector>

class MaterialManager : public rt::Behaviour {
public:
    void lateUpdate() override;
    void onDisable() override;
    void resetMaterials();
    // Adds the level's palette materials (once, at the first frame's end).
    void bendLevelPalette();

    // Designer data, for set-up in code.
    void setMaterials(std::vector<std::shared_ptr<rt::Material>> materials) { _materials = std::move(materials); }
    void setFollowObject(rt::Transform* follow) { _followObject = follow; }
    void setCurve(float followOffset, float curvePower, rt::Vector3 curveFactor) {
        _followOffset = followOffset;
        _curvePower = curvePower;
        _curveFactor = curveFactor;
    }

private:
    std::vector<std::shared_ptr<rt::Material>> _materials;
    bool levelPaletteAdded_ = false;
    rt::Ref<rt::Transform> _followObject;
    float _followOffset = 0;
    float _curvePower = 0;
    rt::Vector3 _curveFactor;

    FIELDS(_materials, _followObject, _followOffset, _curvePower, _curveFactor)
};
