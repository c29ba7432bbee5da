/*
 * Gates a stored task by game time; a refused request changes nothing, and the next gap counts
 * from when the run began.
 */
#include "framework/core/task_interval.h"

#include "platform/runtime/runtime.h"

namespace TolvarLib {

TaskInterval::TaskInterval(rt::Component* owner, float interval, std::function<void()> task)
    : _owner(owner), _interval(interval), _task(std::move(task)) {}

bool TaskInterval::requestTaskExecution() {
    const float now = rt::Time::time();
    if (now - _lastTime < _interval) return false;
    if (_task) _task();
    // Reached only if the task did not throw, so a failed run can be tried again at once.
    _lastTime = now;
    return true;
}

} // namespace TolvarLib
