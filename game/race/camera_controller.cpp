/*
 * Places its own transform between two mounts of a racer, weighted by _endLerp. The event handlers
 * only set state: a level load chooses the racer and resets the weight, and the finish starts a
 * tween that raises it. lateUpdate alone moves the camera, from whatever state it finds.
 */
#include "game/race/camera_controller.h"

#include "framework/core/listener_helpers.h"
#include "game/race/jelly_racer.h"
#include "game/race/level_generator.h"
#include "game/race/player.h"
#include "game/shared/events.h"
#include "platform/assets/type_registry.h"
#include "platform/math/mathf.h"
#include "platform/scene/game_object.h"
#include <stdexcept>

using namespace TolvarLib;

RT_REGISTER_COMPONENT(CameraController)

void CameraController::onEnable() {
    addListener(*this, Events::LEVEL_LOADED, EventHandler<int>(this, &CameraController::onLevelLoaded));
    addListener(*this, Events::PLAYER_REACHED_COMPLETE,
                EventHandler<rt::Object*>(this, &CameraController::onPlayerReachedComplete));
}

// Mirrors onEnable: each handler is built again from the same object and method, so the two lists
// must be kept alike.
void CameraController::onDisable() {
    removeListener(*this, Events::LEVEL_LOADED, EventHandler<int>(this, &CameraController::onLevelLoaded));
    removeListener(*this, Events::PLAYER_REACHED_COMPLETE,
                   EventHandler<rt::Object*>(this, &CameraController::onPlayerReachedComplete));
}

void CameraController::onLevelLoaded(rt::Object*, const Event<int>&) {
    // Returns the camera to the playing mount after an earlier level ended on the end mount.
    _endLerp = 0;
    LevelGenerator* generator = LevelGenerator::instance();
    if (!generator || !generator->player())
        throw std::runtime_error("[CameraController::onLevelLoaded] the level generator has no player to follow");
    _followingRacer = rt::Ref<JellyRacer>(generator->player()->jellyRacer());
}

void CameraController::onPlayerReachedComplete(rt::Object*, const Event<rt::Object*>&) {
    rt::Tween::value<float>(0.0f, 1.0f, _endLerpDuration, [this](float v) { _endLerp = v; }, *this);
}

void CameraController::lateUpdate() {
    if (!_followingRacer) return;
    rt::Transform* playing = _followingRacer->cameraPlaying();
    rt::Transform* end = _followingRacer->cameraEnd();
    // The camera keeps its last pose in that case.
    if (!playing || !end) return;  // a racer without mounts cannot carry the camera
    float blend = rt::mathf::clamp01(_endLerp);
    // Both mounts are read afresh each frame, so the blend stays attached to a racer that is still
    // moving. A blend of 0.25 puts the camera a quarter of the way to the end mount.
    rt::Vector3 p = playing->position();
    transform().setPosition(p + (end->position() - p) * blend);
    transform().setRotation(rt::Quaternion::lerp(playing->rotation(), end->rotation(), blend));
}
