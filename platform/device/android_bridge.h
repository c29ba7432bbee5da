// The phone services the framework's haptics and localization talk to, in the
// shape of the Android classes they stand for: the vibrator service,
// vibration effects, the build version and the default locale. They answer
// from the device profile (see device.h).
//
// The vibrator records every request in order, for tests and developer
// screens, and where SDL finds a haptic device (a game pad) rumbles it.
// As on a phone, vibration effects need API level 26 and predefined effects 29;
// asking for them on an older profile is a programmer error and throws.
#pragma once
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace rt::android {

// A call the device cannot make (wrong API level, bad arguments).
class BridgeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Build {
    // Build.VERSION.SDK_INT of the device profile.
    static int sdkInt();
};

struct Locale {
    std::string language;
    std::string country;
    std::string script;
    // Locale.getDefault(): the device profile's locale, else the environment's.
    static Locale getDefault();
    const std::string& getLanguage() const { return language; }
    const std::string& getCountry() const { return country; }
    const std::string& getScript() const { return script; }
};

class VibrationEffect {
public:
    enum class Kind { OneShot, Waveform, Predefined };
    static constexpr int DEFAULT_AMPLITUDE = -1;
    static constexpr int EFFECT_CLICK = 0;
    static constexpr int EFFECT_DOUBLE_CLICK = 1;
    static constexpr int EFFECT_TICK = 2;
    static constexpr int EFFECT_HEAVY_CLICK = 5;

    // milliseconds > 0; amplitude 1..255 or DEFAULT_AMPLITUDE.
    static VibrationEffect createOneShot(int64_t milliseconds, int amplitude);
    // Equal-length timings (>= 0) and amplitudes (0..255 or DEFAULT_AMPLITUDE);
    // repeat is -1 (once) or an index into them.
    static VibrationEffect createWaveform(std::span<const int64_t> timings, std::span<const int> amplitudes, int repeat);
    // Timings alternate off and on, starting with off.
    static VibrationEffect createWaveform(std::span<const int64_t> timings, int repeat);
    static VibrationEffect createPredefined(int effectId);

    Kind kind() const { return kind_; }
    const std::vector<int64_t>& timings() const { return timings_; }
    const std::vector<int>& amplitudes() const { return amplitudes_; }
    int repeat() const { return repeat_; }
    int effectId() const { return effectId_; }
    // Milliseconds of vibration (not counting silent segments); predefined effects count 20.
    int64_t onMilliseconds() const;

private:
    Kind kind_ = Kind::OneShot;
    std::vector<int64_t> timings_;
    std::vector<int> amplitudes_;
    int repeat_ = -1;
    int effectId_ = -1;
};

struct VibrationRequest {
    enum class Kind { Milliseconds, Pattern, Effect, Cancel };
    Kind kind = Kind::Cancel;
    int64_t milliseconds = 0;       // Milliseconds
    std::vector<int64_t> pattern;   // Pattern: off, on, off, on, ...
    int repeat = -1;                // Pattern
    VibrationEffect effect;         // Effect
};

class Vibrator {
public:
    // Context.getSystemService("vibrator").
    static Vibrator& get();

    bool hasVibrator() const;
    bool hasAmplitudeControl() const;
    // The legacy calls.
    void vibrate(int64_t milliseconds);
    void vibrate(std::span<const int64_t> pattern, int repeat);
    // API 26 and up.
    void vibrate(const VibrationEffect& effect);
    void cancel();

    const std::vector<VibrationRequest>& requests() const { return requests_; }
    void clearRequests() { requests_.clear(); }
    // Rumbling an SDL haptic device; off keeps the vibrator to recording.
    void setRumbleEnabled(bool enabled) { rumbleEnabled_ = enabled; }
    bool rumbling() const { return haptic_ != nullptr; }
    ~Vibrator();

private:
    void record(VibrationRequest request);
    void rumble(float strength, int64_t milliseconds);
    void openHaptic();

    std::vector<VibrationRequest> requests_;
    bool rumbleEnabled_ = true;
    bool hapticProbed_ = false;
    void* haptic_ = nullptr;  // SDL_Haptic*
};

} // namespace rt::android
