// The object hand-off transition: a travelling object flies from one scene
// object to another while the first rides along, hidden, under the player;
// at the end the destination is shown and the callback told. The flight runs
// as a routine on the camera manager, so it ends if the camera manager goes.
#pragma once
#include "platform/math/vector.h"
#include "platform/scene/game_object.h"
#include <functional>

namespace TolvarLib {

class CustomTransition {
public:
    using OnComplete = std::function<void(rt::GameObject* to)>;

    // Stores the arguments and starts the flight (its first step runs at once).
    // Without a camera manager in the scene nothing moves and an error is logged.
    void transition(rt::GameObject& transition, rt::GameObject& from, rt::GameObject& to, float duration,
                    OnComplete onComplete);

private:
    rt::Ref<rt::GameObject> _from, _to, _transition;
    float _duration = 0;
    float _elapsedTime = 0;  // carried, not read
    OnComplete _onCompleteCallback;
    rt::Vector3 _velocity;   // carried, not read
};

} // namespace TolvarLib
