/*
 * Keeps the scene's cameras by type and decides which one is active. initialize must run first: it
 * gathers the cameras, fills the lookup and switches them off. switchCamera then changes camera by
 * a cut or by a flight, in which a separate transition camera travels from the old view to the new
 * one and hands over on arrival. pushCamera and popCamera are cuts that remember the camera they
 * leave. All of these share _currentCamera, which a flight updates only when it ends.
 */
#include "framework/camera/camera_manager.h"

#include "framework/core/listener_helpers.h"
#include "platform/assets/type_registry.h"
#include "platform/log/log.h"
#include "platform/routines/routine.h"
#include "platform/scene/game_object.h"
#include "platform/tween/tween.h"
#include <algorithm>
#include <stdexcept>

namespace TolvarLib {

RT_REGISTER_COMPONENT(CameraManager)

void CameraManager::awake() {
    _selectedCameras = {};
    _cachedDict = {};
    _cameraStack = {};
    // The tagged parent may not exist yet; initialize then looks for it again and throws if it is
    // still missing.
    rt::GameObject* parent = rt::GameObject::findWithTag(PARENT_TAG);
    _PARENT = rt::Ref<rt::Transform>(parent ? &parent->transform() : nullptr);
}

void CameraManager::onEnable() {
    addListener(*this, CHANGE_CAMERA, EventHandler<CameraType>(this, &CameraManager::onChangeCamera));
}

void CameraManager::onDisable() {
    removeListener(*this, CHANGE_CAMERA, EventHandler<CameraType>(this, &CameraManager::onChangeCamera));
    // Other services host routines here (scene transitions); they end with the manager.
    rt::stopAllRoutines(*this);
}

void CameraManager::onChangeCamera(rt::Object*, const Event<CameraType>& e) {
    // A change asked for by event is a one-second linear flight without a callback.
    switchCamera(e.data(), 1.0f, rt::Ease::Linear);
}

void CameraManager::initialize(const std::vector<BaseCamera*>& cameraList) {
    if (!_PARENT) {
        // The parent may have been made after the manager.
        rt::GameObject* parent = rt::GameObject::findWithTag(PARENT_TAG);
        if (!parent)
            throw std::runtime_error(std::string("[CameraManager::initialize] no object tagged '") + PARENT_TAG +
                                     "' to gather the cameras under");
        _PARENT = rt::Ref<rt::Transform>(&parent->transform());
    }
    // The previous set goes first, so that the list and the lookup are rebuilt from empty.
    destroyCameras();
    for (BaseCamera* camera : cameraList)
        if (camera) _selectedCameras.emplace_back(camera);
    // Gathered before the listed cameras are moved under the parent, so that move cannot make them
    // turn up here a second time.
    for (auto& camera : getCamerasFromParent()) _selectedCameras.push_back(camera);
    for (auto& camera : _selectedCameras) {
        if (!camera) continue;
        camera->transform().setParent(_PARENT.get(), true);
        // The last camera of a type wins, so one found under the parent replaces a listed one of
        // the same type. The replaced camera stays in _selectedCameras and is still disabled and
        // destroyed with the rest.
        _cachedDict[camera->type()] = camera;
    }
    disableCameras();
    // Comes after disableCameras, which would switch the stack camera off again if it were among
    // the selected ones.
    if (_stackCamera) _stackCamera->gameObject().setActive(true);
}

std::vector<rt::Ref<BaseCamera>> CameraManager::getCamerasFromParent() const {
    std::vector<rt::Ref<BaseCamera>> found;
    for (rt::Transform* child : _PARENT->children()) {
        auto* camera = child->gameObject().getComponent<BaseCamera>();
        // Each direct child of the parent has to be a camera; a stray object stops the set-up with
        // its name in the error.
        if (!camera)
            throw std::runtime_error("[CameraManager::getCamerasFromParent] '" + child->gameObject().name() +
                                     "' under the camera parent has no BaseCamera");
        rt::Log::info(" " + camera->name());
        found.emplace_back(camera);
    }
    return found;
}

void CameraManager::disableCameras() {
    for (auto& camera : _selectedCameras)
        if (camera) camera->gameObject().setActive(false);
    // The transition camera is held apart from the selected list, so it needs its own line.
    if (_transitionCamera) _transitionCamera->gameObject().setActive(false);
}

void CameraManager::destroyCameras() {
    _cachedDict.clear();
    for (auto& camera : _selectedCameras)
        if (camera) rt::destroy(*camera);
    _selectedCameras.clear();
}

BaseCamera& CameraManager::bringCamera(CameraType type) const {
    auto it = _cachedDict.find(type);
    // A camera destroyed since initialize leaves an empty reference and is reported like a type
    // that was never registered.
    if (it == _cachedDict.end() || !it->second)
        throw std::runtime_error(std::string("[CameraManager::bringCamera] '") + cameraTypeName(type) +
                                 "' camera cannot be found!");
    return *it->second;
}

void CameraManager::makeCurrent(BaseCamera& camera) { _currentCamera = rt::Ref<BaseCamera>(&camera); }

void CameraManager::switchCamera(CameraType type, float duration, rt::Ease easeType, std::function<void()> onCallback) {
    BaseCamera* from = _currentCamera.get();
    BaseCamera& to = bringCamera(type);
    // Placed before anything else, because a flight reads this camera's position and rotation as
    // its goal.
    to.prepareCameraToTransition();
    // With no current camera there is nothing to fly from, so the duration is ignored and the
    // callback runs at once.
    if (!from) {
        to.gameObject().setActive(true);
        makeCurrent(to);
        if (onCallback) onCallback();
        return;
    }
    // Old off, then new on: in this order a cut to the camera that is already current leaves it
    // active.
    if (duration <= 0) {
        from->gameObject().setActive(false);
        to.gameObject().setActive(true);
        makeCurrent(to);
        if (onCallback) onCallback();
        return;
    }
    transition(*from, to, duration, easeType, std::move(onCallback));
}

BaseCamera& CameraManager::beginFlight(BaseCamera& from) {
    if (!_transitionCamera) throw std::runtime_error("[CameraManager::transition] no transition camera is set");
    BaseCamera& flight = *_transitionCamera;
    // The flight camera takes over the old camera's pose before the old one is switched off, so
    // the movement starts from the view last shown.
    flight.transform().setPositionAndRotation(from.transform().position(), from.transform().rotation());
    from.gameObject().setActive(false);
    flight.gameObject().setActive(true);
    return flight;
}

void CameraManager::tweenRotationAndView(BaseCamera& flight, BaseCamera& to, float duration, rt::Ease ease) {
    // Goals are read once, here, so a destination that moves during the flight is not followed.
    // These tweens carry no completion; the movement alone signals arrival.
    rt::Tween::rotate(flight.transform(), to.transform().rotation(), duration).setEase(ease);
    rt::Camera* flightCam = flight.cam();
    if (flightCam && to.cam()) {
        rt::Tween::to<float>(
            *flightCam, [flightCam] { return flightCam->fieldOfView(); },
            [flightCam](float fov) { flightCam->setFieldOfView(fov); }, to.cam()->fieldOfView(), duration)
            .setEase(ease);
    }
}

// Each flight ends on its own, even when a newer switch started meanwhile.
std::function<void()> CameraManager::arrival(BaseCamera& flight, BaseCamera& to, std::function<void()> onCallback) {
    // References are captured because the manager or either camera may be destroyed during the
    // flight. Whatever is left is handled, and the callback runs in any case.
    return [manager = rt::Ref<CameraManager>(this), flight = rt::Ref<BaseCamera>(&flight),
            to = rt::Ref<BaseCamera>(&to), onCallback = std::move(onCallback)] {
        if (flight) flight->gameObject().setActive(false);
        if (to) {
            to->gameObject().setActive(true);
            if (manager) manager->makeCurrent(*to);
        }
        if (onCallback) onCallback();
    };
}

void CameraManager::transition(BaseCamera& from, BaseCamera& to, float duration, rt::Ease ease,
                               std::function<void()> onCallback) {
    BaseCamera& flight = beginFlight(from);
    auto done = arrival(flight, to, std::move(onCallback));
    // Only the position tween gets the arrival step, so the handover happens once per flight.
    rt::Tween::move(flight.transform(), to.transform().position(), duration).setEase(ease).onComplete(done);
    tweenRotationAndView(flight, to, duration, ease);
}

void CameraManager::motionPathTransition(BaseCamera& from, BaseCamera& to, const MotionPath& path, float duration,
                                         rt::Ease ease, std::function<void()> onCallback) {
    BaseCamera& flight = beginFlight(from);
    auto* flightPath = flight.getComponent<MotionPath>();
    if (!flightPath)
        throw std::runtime_error("[CameraManager::motionPathTransition] the transition camera '" + flight.name() +
                                 "' carries no MotionPath");
    auto done = arrival(flight, to, std::move(onCallback));
    // The route is copied into the flight camera's own MotionPath, which is the one that plays.
    flightPath->copy(path);
    // A duration of -1 or less selects the path's own; 0 or -0.5 is passed on as given.
    if (duration <= -1.0f) duration = path.duration();
    flightPath->play(duration, done);
    tweenRotationAndView(flight, to, duration, ease);
}

void CameraManager::pushCamera(CameraType type) {
    // Resolved first, so an unknown type throws before the stack or the active camera changes.
    BaseCamera& to = bringCamera(type);
    BaseCamera* current = _currentCamera.get();
    bool stacked = std::any_of(_cameraStack.begin(), _cameraStack.end(),
                               [current](const rt::Ref<BaseCamera>& c) { return c.get() == current; });
    // A current camera that is already on the stack makes the push do nothing, so it is not
    // stacked twice.
    if (stacked) return;
    // With A current, pushing B stacks A and pushing C then stacks B; two pops return to B and
    // then A. Neither push nor pop calls prepareCameraToTransition.
    _cameraStack.push_back(_currentCamera);
    if (current) current->gameObject().setActive(false);
    to.gameObject().setActive(true);
    makeCurrent(to);
}

void CameraManager::popCamera() {
    if (_cameraStack.empty()) throw std::logic_error("[CameraManager::popCamera] the camera stack is empty");
    if (_currentCamera) _currentCamera->gameObject().setActive(false);
    rt::Ref<BaseCamera> top = _cameraStack.back();
    // Removed before the check, so after the error below the next pop reaches the entry beneath.
    _cameraStack.pop_back();
    if (!top) {
        // The former camera is already switched off, so it must not remain recorded as current.
        _currentCamera = {};
        throw std::runtime_error("[CameraManager::popCamera] the camera on top of the stack no longer exists");
    }
    top->gameObject().setActive(true);
    makeCurrent(*top);
}

} // namespace TolvarLib
