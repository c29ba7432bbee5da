// Runs a task by itself every _interval seconds of game time while active. The
// repeating routine runs on the owner component (so it stops with it) and
// checks every updateFrequency seconds; a task still running is never
// started again.
#pragma once
#include "platform/routines/routine.h"
#include "platform/scene/component.h"
#include <functional>

namespace TolvarLib {

class TaskRepeater {
public:
    TaskRepeater(rt::Component* owner, float interval, std::function<void()> task);
    ~TaskRepeater();
    TaskRepeater(const TaskRepeater&) = delete;
    TaskRepeater& operator=(const TaskRepeater&) = delete;

    void activate();
    void deactivate();

    float Frequency() const { return _interval; }
    void setFrequency(float interval) { _interval = interval; }
    bool isActive() const { return _isActive; }
    bool isBusy() const { return _isBusy; }

    float updateFrequency = 0.2f;

private:
    rt::Routine repeat();

    rt::Ref<rt::Component> _owner;
    float _currentTime = 0;
    float _interval;
    std::function<void()> _task;
    bool _isBusy = false;
    bool _isActive = false;
    rt::RoutineHandle _updateCoroutine;
};

} // namespace TolvarLib
