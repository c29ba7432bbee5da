// The bridge to the phone's vibrator. It picks, by the device's API level,
// between predefined effects (29+), one-shots with an amplitude and amplitude
// waveforms (26+), legacy on/off patterns (21+) and a plain short vibration,
// and logs one line each time it has to fall back.
#pragma once
#include "framework/haptics/haptic_types.h"
#include <cstdint>
#include <vector>

namespace rt::android {
class Vibrator;
}

namespace TolvarLib {

class AndroidVibrationEngine {
public:
    enum ConvertingOperation : int { None = 0, Delay = 1, Duration = 2 };
    static constexpr int64_t DEFAULT_MILLISECONDS = 20;

    static void feedback(HapticFeedbackType type);
    static void createPredefined(int effectId);
    static void createOneShot(int64_t milliseconds, int amplitude);
    static void createWaveform(const std::vector<int64_t>& timings, const std::vector<int>& amplitudes, int repeat);
    static void createWaveform(const std::vector<int64_t>& timings, int repeat);
    static void vibrate(int64_t milliseconds);
    static void vibrate(const std::vector<int64_t>& pattern, int repeat);
    static void Cancel();
    // Releases the vibrator; the next call sets the bridge up again (and reads the API level afresh).
    static void Dispose();
    static bool isAndroid() { return true; }
    static bool hasVibrator();

    static int amplitudeMapper(VibrationEffectID effectID);
    static std::vector<int64_t> remapWaveFormToPattern(const std::vector<int64_t>& timings, const std::vector<int>& amplitudes);

private:
    static void setUp();
    static bool checkAPICondition(int neededAPILevel);

    static rt::android::Vibrator* _vibrator;
    static bool _hasEffectClass;
    static int _androidAPILevel;
};

struct HapticAndroidInterface {
    static void vornHapticFeedeback(int type);
    static bool vornHapticIsSupport();
};

// The iOS plug-in's entry points; inert here, as there is no such plug-in.
struct HapticIOSInterface {
    static void vornHapticFeedeback(int type) {}
    static bool vornHapticIsSupport() { return false; }
    static void vornHapticEnable() {}
    static void vornHapticDisable() {}
};

} // namespace TolvarLib
