// Watches whether a target is inside its camera's view, after every frame,
// measured in screen pixels or in world units at the target's depth (the unit
// mode assumes a camera looking along world +z). Also keeps the corners of
// the far plane and the midpoints of the view's edges at the target's depth.
#pragma once
#include "platform/render/camera.h"
#include "platform/scene/component.h"
#include "platform/scene/transform.h"

namespace TolvarLib {

enum class ScreenEdgeControlType { PixelPoint = 0, UnitPoint = 1 };

class CameraFrustumController : public rt::Behaviour {
public:
    void start() override;
    void lateUpdate() override;
    void onDisable() override;

    // Recomputes the far plane and the check now (what lateUpdate does).
    void refresh();

    bool isInside() const { return isInsideOfFrustum; }
    rt::Vector3 screenPoint() const { return screenPointOfTarget; }
    rt::Vector3 unitPoint() const { return unitPointOfTarget; }
    rt::Vector3 viewportPosition() const { return targetPositionInViewport; }
    float middleX() const { return midX; }
    float middleY() const { return midY; }
    rt::Vector3 rightEdge() const { return cameraRightEdgePos; }
    rt::Vector3 leftEdge() const { return cameraLeftEdgePos; }
    rt::Vector3 topEdge() const { return cameraTopEdgePos; }
    rt::Vector3 bottomEdge() const { return cameraBottomEdgePos; }
    rt::Vector3 topRight() const { return _topRight; }
    rt::Vector3 topLeft() const { return _topLeft; }
    rt::Vector3 bottomRight() const { return _bottomRight; }
    rt::Vector3 bottomLeft() const { return _bottomLeft; }
    rt::Vector3 midRight() const { return _midRight; }
    rt::Vector3 midLeft() const { return _midLeft; }

    // Designer data, for set-up in code.
    void setTarget(rt::Transform* target) { _target = target; }
    void setScreenEdgeControlType(ScreenEdgeControlType t) { _screenEdgeControlType = t; }

    FIELDS(_target, _screenEdgeControlType)

private:
    void computeFarPlane();
    bool pixelCheck();
    bool unitCheck();

    rt::Ref<rt::Transform> _target;
    ScreenEdgeControlType _screenEdgeControlType = ScreenEdgeControlType::UnitPoint;
    rt::Vector3 screenPointOfTarget;
    rt::Vector3 unitPointOfTarget;
    rt::Vector3 targetPositionInViewport;
    bool isInsideOfFrustum = false;
    float midX = 0, midY = 0;
    rt::Vector3 cameraRightEdgePos, cameraLeftEdgePos, cameraTopEdgePos, cameraBottomEdgePos;
    rt::Ref<rt::Camera> _camera;
    rt::Vector3 _topRight, _topLeft, _bottomRight, _bottomLeft, _midRight, _midLeft;
};

} // namespace TolvarLib

RT_ENUM_NAMES(TolvarLib::ScreenEdgeControlType, "PixelPoint", "UnitPoint")
