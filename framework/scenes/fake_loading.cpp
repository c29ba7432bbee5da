#include "framework/scenes/fake_loading.h"
#include "platform/runtime/shared_random.h"
#include "platform/runtime/runtime.h"

namespace TolvarLib {

float FakeLoading::getFakePercentage() {
    _currentRatio += _getRandomRatio();
    return _currentRatio;
}

bool FakeLoading::isReady() {
    float now = rt::Time::time();
    if (now < _lastTime + _waitForSec) return false;
    _lastTime = now;
    // Drawn from the ratio before the coming step: at 0.79 the wait is 0, even if that step
    // reaches 0.81.
    _waitForSec = _getRandomTime();
    return true;
}

float FakeLoading::_getRandomRatio() const {
    return _currentRatio <= 0.5f ? rt::Random::range(0.1f, 0.15f) : rt::Random::range(0.01f, 0.03f);
}

float FakeLoading::_getRandomTime() const {
    return _currentRatio <= 0.8f ? 0.0f : rt::Random::range(0.016f, 0.05f);
}

} // namespace TolvarLib
