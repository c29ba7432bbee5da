// Letterboxes its camera on screens narrower than 1:2: the viewport becomes a
// band of the reference shape (750 x 1334) centred vertically.
#pragma once
#include "platform/render/camera.h"
#include "platform/scene/component.h"

namespace TolvarLib {

class CameraAspectController : public rt::Behaviour {
public:
    static constexpr float NARROW_ASPECT = 0.5f;
    static constexpr float REFERENCE_ASPECT = 0.5622f;

    void start() override;
    // The viewport for a screen of aspect a; the full screen above NARROW_ASPECT.
    static rt::ViewportRect viewportFor(float a);

};

} // namespace TolvarLib
