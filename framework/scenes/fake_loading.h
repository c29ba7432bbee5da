// The loading bar's made-up progress, so the bar moves while the real load
// reports little: large random steps up to one half, small ones up to 0.8,
// then small steps at random intervals of 16 to 50 ms. It is not capped at 1.
#pragma once
#include "platform/assets/fields.h"

namespace TolvarLib {

class FakeLoading : public rt::Serializable {
public:
    explicit FakeLoading(float currentRatio = 0) : _currentRatio(currentRatio) {}

    float currentRatio() const { return _currentRatio; }
    void updateCurrentRatio(float realRatio) { _currentRatio = realRatio; }

    // Advances by one random step and returns the new ratio.
    float getFakePercentage();
    // True when the wait since the last advance is over; then starts the next wait.
    bool isReady();

    float lastTime() const { return _lastTime; }
    float waitForSec() const { return _waitForSec; }
    void setLastTime(float t) { _lastTime = t; }
    void setWaitForSec(float s) { _waitForSec = s; }

    FIELDS(_currentRatio, _lastTime, _waitForSec)

private:
    float _getRandomRatio() const;
    float _getRandomTime() const;

    float _currentRatio = 0;
    float _lastTime = 0;    // game time of the last advance
    float _waitForSec = 0;  // wait after _lastTime before the next
};

} // namespace TolvarLib
