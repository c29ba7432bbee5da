#include "framework/camera/disable_frustrum_culling.h"

#include "platform/assets/type_registry.h"
#include "platform/scene/game_object.h"

namespace TolvarLib {

RT_REGISTER_COMPONENT(DisableFrustrumCulling)

rt::Matrix4x4 DisableFrustrumCulling::cullingMatrixFor(const rt::Matrix4x4& worldToCamera) {
    // Shifting camera space by half the depth puts the camera in the middle of
    // the box, so it reaches as far behind as ahead.
    return rt::Matrix4x4::ortho(-99999, 99999, -99999, 99999, 0.001f, 99999) *
           rt::Matrix4x4::translate(rt::Vector3::forward() * -99999 * 0.5f) * worldToCamera;
}

void DisableFrustrumCulling::start() {
    cam = getComponent<rt::Camera>();
    if (_callback >= 0) return;
    _callback = rt::Camera::addPreRenderCallback([this](rt::Camera&) {
        if (cam) cam->setCullingMatrix(cullingMatrixFor(cam->worldToCameraMatrix()));
    });
}

void DisableFrustrumCulling::unsubscribe() {
    if (_callback < 0) return;
    rt::Camera::removePreRenderCallback(_callback);
    _callback = -1;
}

void DisableFrustrumCulling::onDestroy() { unsubscribe(); }

DisableFrustrumCulling::~DisableFrustrumCulling() { unsubscribe(); }

} // namespace TolvarLib
