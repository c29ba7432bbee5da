#include "framework/core/task_repeater.h"

#include "platform/runtime/runtime.h"

namespace TolvarLib {

TaskRepeater::TaskRepeater(rt::Component* owner, float interval, std::function<void()> task)
    : _owner(owner), _currentTime(rt::Time::time()), _interval(interval), _task(std::move(task)) {}

TaskRepeater::~TaskRepeater() {
    // The routine refers to this object; it must not outlive it.
    _updateCoroutine.stop();
}

void TaskRepeater::activate() {
    if (_isActive || !_owner) return;
    _isActive = true;
    _updateCoroutine = rt::startRoutine(*_owner, repeat());
}

void TaskRepeater::deactivate() {
    if (!_isActive) return;
    _isActive = false;
    rt::stopRoutine(_updateCoroutine);
    _updateCoroutine = {};
}

rt::Routine TaskRepeater::repeat() {
    while (true) {
        if (!_isBusy && rt::Time::time() - _currentTime >= _interval) {
            _isBusy = true;
            // A failing task must not leave the repeater busy for ever.
            struct Clear {
                bool& flag;
                ~Clear() { flag = false; }
            } clear{_isBusy};
            if (_task) _task();
            _currentTime = rt::Time::time();
        }
        co_await rt::waitSeconds(updateFrequency);
    }
}

} // namespace TolvarLib
