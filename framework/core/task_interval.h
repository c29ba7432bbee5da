// A rate limiter the caller drives: requestTaskExecution() runs the task only
// when at least the interval of game time has passed since its last run.
#pragma once
#include "platform/scene/component.h"
#include <functional>

namespace TolvarLib {

class TaskInterval {
public:
    TaskInterval(rt::Component* owner, float interval, std::function<void()> task);

    // True when the task ran.
    bool requestTaskExecution();

    float interval() const { return _interval; }
    float lastTime() const { return _lastTime; }

private:
    rt::Ref<rt::Component> _owner;  // kept for the owner's sake only
    float _interval;
    std::function<void()> _task;
    float _lastTime = -1;
};

} // namespace TolvarLib
