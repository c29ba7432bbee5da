// The scene's camera registry (a scene singleton). Cameras are registered by
// kind through initialize(), gathered under the object tagged
// "CameraParentTag". A switch is immediate, or flies the transition camera
// from the old view to the new one with tweens (position, rotation, field of
// view); the current camera changes only when the flight's position tween
// ends. A stack keeps cameras put aside for temporary views. "ChangeCamera"
// (payload: a CameraType) switches over 1 s with linear easing.
#pragma once
#include "framework/camera/base_camera.h"
#include "framework/camera/camera_type.h"
#include "framework/core/event.h"
#include "framework/core/singleton.h"
#include "framework/motion/motion_path.h"
#include "platform/render/camera.h"
#include "platform/tween/ease.h"
#include <functional>
#include <map>
#include <vector>

namespace TolvarLib {

class CameraManager : public BaseSingleton<CameraManager> {
public:
    static constexpr const char* CHANGE_CAMERA = "ChangeCamera";
    static constexpr const char* PARENT_TAG = "CameraParentTag";

    void awake() override;
    void onEnable() override;
    void onDisable() override;

    // Replaces the managed set with these cameras plus those under the camera
    // parent, registers them by kind (a later camera of a kind wins) and
    // switches them all off.
    void initialize(const std::vector<BaseCamera*>& cameraList);
    void switchCamera(CameraType type, float duration, rt::Ease easeType, std::function<void()> onCallback = {});
    void pushCamera(CameraType type);
    void popCamera();
    // Throws when no live camera is registered under the kind.
    BaseCamera& bringCamera(CameraType type) const;

    BaseCamera* currentCamera() const { return _currentCamera.get(); }
    BaseCamera* transitionCamera() const { return _transitionCamera.get(); }
    const std::vector<rt::Ref<BaseCamera>>& selectedCameras() const { return _selectedCameras; }
    size_t stackSize() const { return _cameraStack.size(); }
    rt::Transform* cameraParent() const { return _PARENT.get(); }

    // For scenes assembled in code (designers set these in documents).
    void setTransitionCamera(BaseCamera* camera) { _transitionCamera = rt::Ref<BaseCamera>(camera); }
    void setStackCamera(rt::Camera* camera) { _stackCamera = rt::Ref<rt::Camera>(camera); }

    void onChangeCamera(rt::Object* sender, const Event<CameraType>& e);

    FIELDS(_transitionCamera, _stackCamera, _selectedCameras)

private:
    std::vector<rt::Ref<BaseCamera>> getCamerasFromParent() const;
    void disableCameras();
    void destroyCameras();
    void transition(BaseCamera& from, BaseCamera& to, float duration, rt::Ease ease, std::function<void()> onCallback);
    void motionPathTransition(BaseCamera& from, BaseCamera& to, const MotionPath& path, float duration,
                              rt::Ease ease, std::function<void()> onCallback);
    // Flight start shared by both transitions: placed on from, from off, flight camera on.
    BaseCamera& beginFlight(BaseCamera& from);
    void tweenRotationAndView(BaseCamera& flight, BaseCamera& to, float duration, rt::Ease ease);
    // What ends a flight: the flight camera off, the destination on and current.
    std::function<void()> arrival(BaseCamera& flight, BaseCamera& to, std::function<void()> onCallback);
    void makeCurrent(BaseCamera& camera);

    rt::Ref<BaseCamera> _transitionCamera;
    rt::Ref<rt::Camera> _stackCamera;
    std::vector<rt::Ref<BaseCamera>> _selectedCameras;
    std::map<CameraType, rt::Ref<BaseCamera>> _cachedDict;
    std::vector<rt::Ref<BaseCamera>> _cameraStack;  // top at the back
    rt::Ref<BaseCamera> _currentCamera;
    rt::Ref<rt::Transform> _PARENT;
};

} // namespace TolvarLib
