// Makes its camera draw everything: before any camera renders, this camera's
// culling volume becomes a box about 200000 units across around its axis.
// Rendering itself is unchanged.
#pragma once
#include "platform/render/camera.h"
#include "platform/scene/component.h"

namespace TolvarLib {

class DisableFrustrumCulling : public rt::Behaviour {
public:
    ~DisableFrustrumCulling() override;
    void start() override;
    void onDestroy() override;

    // The culling matrix for a camera with this world-to-camera matrix.
    static rt::Matrix4x4 cullingMatrixFor(const rt::Matrix4x4& worldToCamera);

private:
    void unsubscribe();

    rt::Ref<rt::Camera> cam;
    int _callback = -1;
};

} // namespace TolvarLib
