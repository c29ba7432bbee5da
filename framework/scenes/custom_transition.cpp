/*
 * Flies one object between two others in a coroutine run by the camera manager. transition() keeps
 * the request in its members and hands it to fly(), which hides the start object, moves the
 * traveller one step per frame and, on arrival, shows the destination and calls back. If one of
 * the three objects disappears on the way, the loop ends without the callback.
 */
#include "framework/scenes/custom_transition.h"
#include "framework/camera/camera_manager.h"
#include "platform/log/log.h"
#include "platform/math/mathf.h"
#include "platform/routines/routine.h"

namespace TolvarLib {

namespace {

// The flight's own copies: the transition object may be gone before it ends.
rt::Routine fly(rt::Ref<rt::GameObject> traveller, rt::Ref<rt::GameObject> from, rt::Ref<rt::GameObject> to,
                float duration, CustomTransition::OnComplete onComplete) {
    rt::GameObject* player = rt::GameObject::findWithTag("Player");
    // Remembered before the start object moves under the player, so that arrival can put it back.
    rt::Transform* fromParent = from->transform().parent();
    traveller->transform().setPositionAndRotation(from->transform().position(), from->transform().rotation());
    if (player) from->transform().setParent(&player->transform());
    from->setActive(false);
    traveller->setActive(true);
    float fraction = 0;
    while (traveller && from && to) {
        // A duration of 0 (or less) arrives in the first step.
        fraction = duration > 0 ? fraction + rt::Time::deltaTime() / duration : 1.0f;
        float t = rt::mathf::clamp01(fraction);
        // Both ends are read anew each frame, so the path follows a start that rides with the
        // player and a destination that moves.
        rt::Vector3 at = rt::Vector3::lerp(from->transform().position(), to->transform().position(), t);
        traveller->transform().setPositionAndRotation(
            at, rt::Quaternion::lerp(from->transform().rotation(), to->transform().rotation(), t));
        // Ends early when the two positions coincide. Otherwise, with a duration of 2 s and frames
        // of 0.5 s, the fraction runs 0.25, 0.5, 0.75, 1 and the fourth step arrives.
        if ((at - to->transform().position()).magnitude() <= 1e-5f || fraction >= 1) {
            from->transform().setParent(fromParent);
            traveller->setActive(false);
            to->setActive(true);
            if (onComplete) onComplete(to.get());
            co_await rt::nextFrame();
            co_return;
        }
        co_await rt::nextFrame();
    }
}

} // namespace

void CustomTransition::transition(rt::GameObject& transition, rt::GameObject& from, rt::GameObject& to, float duration,
                                  OnComplete onComplete) {
    _transition = &transition;
    _from = &from;
    _to = &to;
    _duration = duration;
    _onCompleteCallback = std::move(onComplete);
    CameraManager* host = CameraManager::instance();
    if (!host) {
        rt::Log::error("[CustomTransition::transition] Error: no camera manager to run the transition on");
        return;
    }
    rt::startRoutine(*host, fly(_transition, _from, _to, _duration, _onCompleteCallback));
}

} // namespace TolvarLib
