// A named target position placed by designers in a scene. The editor draws a
// sphere of _gizmoRadius in _gizmoColor there (wire frame when _showWireframe).
#pragma once
#include "platform/scene/component.h"
#include "platform/scene/transform.h"
#include <string>

namespace TolvarLib {

class TargetPoint : public rt::Behaviour {
public:
    // The marker's own origin in world space.
    rt::Vector3 worldPosition() const { return transform().position(); }

    rt::Transform* ancestor() const { return _ancestor.get(); }
    const std::string& targetName() const { return _targetName; }
    rt::Color gizmoColor() const { return _gizmoColor; }
    float gizmoRadius() const { return _gizmoRadius; }
    bool showWireframe() const { return _showWireframe; }

    FIELDS(_ancestor, _targetName, _gizmoColor, _gizmoRadius, _showWireframe)

private:
    rt::Ref<rt::Transform> _ancestor;
    std::string _targetName;
    rt::Color _gizmoColor = rt::Color(1, 0, 1, 1);
    float _gizmoRadius = 1.0f;
    bool _showWireframe = false;
};

} // namespace TolvarLib
