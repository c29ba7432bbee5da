// Widens the main camera's (and the listed cameras') field of view on screens
// narrower than 1:2, by twice the shortfall against a reference resolution,
// so a tall phone still sees the width the scene was framed for. Acts once,
// when created.
#pragma once
#include "platform/math/vector.h"
#include "platform/render/camera.h"
#include "platform/scene/component.h"
#include <vector>

namespace TolvarLib {

class CameraAspectFitter : public rt::Behaviour {
public:
    static constexpr float NARROW_ASPECT = 0.5f;

    void awake() override;

    // The widening for a field of view f at screen aspect a (0 above NARROW_ASPECT).
    float fovIncrease(float f, float a) const;

    // Designer data, for set-up in code.
    void setOtherCameras(std::vector<rt::Ref<rt::Camera>> cameras) { _otherCameras = std::move(cameras); }
    void setReferenceResolution(rt::Vector2 r) { _uiVFXReferenceResolution = r; }

    FIELDS(_otherCameras, _uiVFXReferenceResolution)

private:
    rt::Ref<rt::Camera> _mainCamera;
    std::vector<rt::Ref<rt::Camera>> _otherCameras;
    rt::Vector2 _uiVFXReferenceResolution = rt::Vector2(750, 1334);
};

} // namespace TolvarLib
