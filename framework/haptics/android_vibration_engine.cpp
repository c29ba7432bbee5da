/*
 * Plays vibrations through one shared vibrator pointer, stepping down to what the device's API
 * level offers. A feedback kind becomes either an effect id or a waveform. Effects step down to a
 * one-shot and then to a plain vibration; waveforms step down to an on/off pattern and then to a
 * short vibration. Each path has to go through setUp, directly or by way of checkAPICondition,
 * before it touches the pointer.
 */
#include "framework/haptics/android_vibration_engine.h"
#include "platform/device/android_bridge.h"
#include "platform/log/log.h"

namespace TolvarLib {

rt::android::Vibrator* AndroidVibrationEngine::_vibrator = nullptr;
bool AndroidVibrationEngine::_hasEffectClass = false;
int AndroidVibrationEngine::_androidAPILevel = 0;

namespace {
void logFallback(const char* where, int neededLevel, int level) {
    rt::Log::info(std::string("[AndroidVibrationEngine::") + where + "] API " + std::to_string(neededLevel) +
                  " Not Supported! Current API Level: " + std::to_string(level));
}
} // namespace

void AndroidVibrationEngine::setUp() {
    // The pointer doubles as the "already set up" mark, so the API level is read once until
    // Dispose clears it.
    if (_vibrator) return;
    _vibrator = &rt::android::Vibrator::get();
    _androidAPILevel = rt::android::Build::sdkInt();
    _hasEffectClass = _androidAPILevel >= 26;
}

// Sets the bridge up first, so callers may use _vibrator afterwards whichever answer they get.
bool AndroidVibrationEngine::checkAPICondition(int neededAPILevel) {
    setUp();
    return _androidAPILevel >= neededAPILevel;
}

// The effect ids also index the table in amplitudeMapper, so changing one here changes its
// fallback strength: FeedbackMedium sends id 2, which on API 28 plays as a one-shot of amplitude
// 150. A value outside the enumeration matches no case and plays nothing.
void AndroidVibrationEngine::feedback(HapticFeedbackType type) {
    switch (type) {
    case HapticFeedbackType::FeedbackLight: createPredefined(static_cast<int>(VibrationEffectID::EffectDoubleClick)); break;
    case HapticFeedbackType::FeedbackMedium: createPredefined(static_cast<int>(VibrationEffectID::EffectTick)); break;
    case HapticFeedbackType::FeedbackHeavy: createPredefined(static_cast<int>(VibrationEffectID::EffectHeavyClick)); break;
    case HapticFeedbackType::FeedbackSelection: createPredefined(static_cast<int>(VibrationEffectID::EffectClick)); break;
    // Timings and amplitudes pair up by index: 25 ms at strength 50, 125 ms of silence, 25 ms at
    // 50. A repeat of -1 plays it once.
    case HapticFeedbackType::FeedbackSuccess: createWaveform({25, 125, 25}, {50, 0, 50}, -1); break;
    case HapticFeedbackType::FeedbackWarning: createWaveform({25, 200, 25}, {50, 0, 150}, -1); break;
    case HapticFeedbackType::FeedbackError:
        createWaveform({25, 75, 25, 75, 25, 75, 25}, {50, 0, 50, 0, 50, 0, 250}, -1);
        break;
    }
}

void AndroidVibrationEngine::createPredefined(int effectId) {
    if (checkAPICondition(29)) {
        _vibrator->vibrate(rt::android::VibrationEffect::createPredefined(effectId));
        return;
    }
    logFallback("createPredefined", 29, _androidAPILevel);
    // On API 28, effect 5 becomes a 20 ms one-shot of amplitude 250.
    createOneShot(DEFAULT_MILLISECONDS, amplitudeMapper(static_cast<VibrationEffectID>(effectId)));
}

void AndroidVibrationEngine::createOneShot(int64_t milliseconds, int amplitude) {
    if (checkAPICondition(26)) {
        _vibrator->vibrate(rt::android::VibrationEffect::createOneShot(milliseconds, amplitude));
        return;
    }
    logFallback("createOneShot", 26, _androidAPILevel);
    // A plain vibration takes no strength, so below API 26 the amplitude is dropped and just the
    // length is kept.
    vibrate(milliseconds);
}

void AndroidVibrationEngine::createWaveform(const std::vector<int64_t>& timings, const std::vector<int>& amplitudes, int repeat) {
    if (checkAPICondition(26)) {
        _vibrator->vibrate(rt::android::VibrationEffect::createWaveform(timings, amplitudes, repeat));
    } else if (checkAPICondition(21)) {
        logFallback("createWaveform", 26, _androidAPILevel);
        // The repeat argument is an index into timings, and remapping moves the positions, so it
        // is not passed on and the pattern plays once.
        vibrate(remapWaveFormToPattern(timings, amplitudes), -1);
    } else {
        logFallback("createWaveform", 21, _androidAPILevel);
        vibrate(DEFAULT_MILLISECONDS);
    }
}

void AndroidVibrationEngine::createWaveform(const std::vector<int64_t>& timings, int repeat) {
    if (checkAPICondition(26)) {
        _vibrator->vibrate(rt::android::VibrationEffect::createWaveform(timings, repeat));
    } else if (checkAPICondition(21)) {
        logFallback("createWaveform", 26, _androidAPILevel);
        // Needs no remapping: a waveform without amplitudes already alternates off and on times,
        // starting with off, as a legacy pattern does.
        vibrate(timings, -1);
    } else {
        logFallback("createWaveform", 21, _androidAPILevel);
        vibrate(DEFAULT_MILLISECONDS);
    }
}

void AndroidVibrationEngine::vibrate(int64_t milliseconds) {
    setUp();
    _vibrator->vibrate(milliseconds);
}

void AndroidVibrationEngine::vibrate(const std::vector<int64_t>& pattern, int repeat) {
    setUp();
    _vibrator->vibrate(pattern, repeat);
}

void AndroidVibrationEngine::Cancel() {
    setUp();
    _vibrator->cancel();
}

void AndroidVibrationEngine::Dispose() {
    // Dropped, not deleted: the object came by reference from Vibrator::get() and is not owned
    // here.
    _vibrator = nullptr;
    _hasEffectClass = false;
    _androidAPILevel = 0;
}

bool AndroidVibrationEngine::hasVibrator() {
    // Below API 11 the answer is false without asking the device.
    if (!checkAPICondition(11)) return false;
    return _vibrator->hasVibrator();
}

int AndroidVibrationEngine::amplitudeMapper(VibrationEffectID effectID) {
    static constexpr int table[] = {15, 50, 150, 30, 30, 250};
    // The unsigned cast lets one comparison cover both ends: DefaultAmplitude, -1, becomes a huge
    // index, fails the test and gives 30.
    auto index = static_cast<unsigned>(static_cast<int>(effectID));
    return index < 6u ? table[index] : static_cast<int>(AmplitudeValues::Default);
}

std::vector<int64_t> AndroidVibrationEngine::remapWaveFormToPattern(const std::vector<int64_t>& timings,
                                                                    const std::vector<int>& amplitudes) {
    std::vector<int64_t> pattern;
    int64_t off = 0, on = 0;
    int flags = None;
    // Appends one off/on pair and resets all three running values together, so the pattern's
    // length is always even.
    auto emit = [&] {
        pattern.push_back(off);
        pattern.push_back(on);
        off = on = 0;
        flags = None;
    };
    // Entries without a partner in the other list are ignored.
    size_t n = std::min(timings.size(), amplitudes.size());
    for (size_t i = 0; i < n; ++i) {
        if (amplitudes[i] > 0) {
            flags |= Duration;
            on += timings[i];
            if (flags != Duration) emit();
        } else {
            off += timings[i];
            if (flags & Duration)
                emit();
            else
                flags = Delay;
        }
    }
    // On time that ends the waveform has no later entry to trigger an emit, so it is flushed here
    // with an off time of 0. Trailing off time is left out.
    if (on >= 1 && flags == Duration) emit();
    return pattern;
}

void HapticAndroidInterface::vornHapticFeedeback(int type) {
    if (AndroidVibrationEngine::isAndroid())
        AndroidVibrationEngine::feedback(static_cast<HapticFeedbackType>(type));
    else
        AndroidVibrationEngine::vibrate(AndroidVibrationEngine::DEFAULT_MILLISECONDS);
}

// Can be the first call made to the engine, as hasVibrator sets the bridge up itself.
bool HapticAndroidInterface::vornHapticIsSupport() {
    return AndroidVibrationEngine::isAndroid() && AndroidVibrationEngine::hasVibrator();
}

} // namespace TolvarLib
