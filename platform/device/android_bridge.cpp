/*
 * Answers the Android-style calls from the device profile and turns vibration requests into SDL
 * rumble where it can. The VibrationEffect factories check the API level and their arguments
 * before building anything, so a bad call throws BridgeError and yields no effect. Each Vibrator
 * call that passes its checks is recorded first, then reduced to one strength and one duration for
 * rumble, which opens a haptic device on first need. The profile is read afresh on each call, so
 * changing it takes effect at once.
 */
#include "platform/device/android_bridge.h"
#include "platform/device/device.h"
// The browser build has no SDL: its vibrator only records, as without a haptic device.
#ifndef __EMSCRIPTEN__
#include <SDL.h>
// Guards every use of SDL below; without it haptic_ stays null and rumble returns early.
#define JR_SDL_HAPTIC 1
#endif
#include <algorithm>
#include <numeric>

namespace rt::android {
namespace {

// Stands in for a length, since predefined effects carry no timings.
constexpr int64_t kPredefinedMilliseconds = 20;

void requireApi(int level, const char* what) {
    int have = Build::sdkInt();
    if (have < level)
        throw BridgeError(std::string(what) + " needs API level " + std::to_string(level) + "; the device has " + std::to_string(have));
}

// `lowest` is 1 for a one-shot, which must vibrate, and 0 for waveform segments, which may be
// silent. DEFAULT_AMPLITUDE is -1, so it is let through ahead of the range test.
void checkAmplitude(int amplitude, int lowest, const char* what) {
    if (amplitude != VibrationEffect::DEFAULT_AMPLITUDE && (amplitude < lowest || amplitude > 255))
        throw BridgeError(std::string(what) + ": amplitude " + std::to_string(amplitude) + " is outside " + std::to_string(lowest) +
                          "..255 (or DEFAULT_AMPLITUDE)");
}

void checkTimings(std::span<const int64_t> timings, int repeat, const char* what) {
    // Tested first because the repeat message below computes size() - 1, which would wrap around
    // for an empty list.
    if (timings.empty()) throw BridgeError(std::string(what) + ": no timings");
    for (int64_t t : timings)
        if (t < 0) throw BridgeError(std::string(what) + ": timing " + std::to_string(t) + " is negative");
    // The size is cast to int because comparing a repeat of -1 with an unsigned size would turn it
    // into a huge number.
    if (repeat < -1 || repeat >= static_cast<int>(timings.size()))
        throw BridgeError(std::string(what) + ": repeat index " + std::to_string(repeat) + " is outside -1.." +
                          std::to_string(timings.size() - 1));
}

} // namespace

int Build::sdkInt() { return Device::profile().apiLevel; }

Locale Locale::getDefault() {
    DeviceLocale l = Device::locale();
    return Locale{l.language, l.country, l.script};
}

VibrationEffect VibrationEffect::createOneShot(int64_t milliseconds, int amplitude) {
    requireApi(26, "VibrationEffect.createOneShot");
    if (milliseconds <= 0) throw BridgeError("VibrationEffect.createOneShot: timing must be positive, got " + std::to_string(milliseconds));
    checkAmplitude(amplitude, 1, "VibrationEffect.createOneShot");
    VibrationEffect e;
    e.kind_ = Kind::OneShot;
    e.timings_ = {milliseconds};
    e.amplitudes_ = {amplitude};
    return e;
}

VibrationEffect VibrationEffect::createWaveform(std::span<const int64_t> timings, std::span<const int> amplitudes, int repeat) {
    requireApi(26, "VibrationEffect.createWaveform");
    // Equal lengths are what lets onMilliseconds index both lists with one counter.
    if (timings.size() != amplitudes.size())
        throw BridgeError("VibrationEffect.createWaveform: " + std::to_string(timings.size()) + " timings but " +
                          std::to_string(amplitudes.size()) + " amplitudes");
    checkTimings(timings, repeat, "VibrationEffect.createWaveform");
    for (int a : amplitudes) checkAmplitude(a, 0, "VibrationEffect.createWaveform");
    VibrationEffect e;
    e.kind_ = Kind::Waveform;
    e.timings_.assign(timings.begin(), timings.end());
    e.amplitudes_.assign(amplitudes.begin(), amplitudes.end());
    e.repeat_ = repeat;
    return e;
}

// Fills in the amplitudes and leaves all checking to the overload above. Timings {100, 200, 300}
// get {0, DEFAULT_AMPLITUDE, 0}, so onMilliseconds counts 200.
VibrationEffect VibrationEffect::createWaveform(std::span<const int64_t> timings, int repeat) {
    std::vector<int> amplitudes(timings.size());
    for (size_t i = 0; i < amplitudes.size(); ++i) amplitudes[i] = (i % 2 == 0) ? 0 : DEFAULT_AMPLITUDE;
    return createWaveform(timings, amplitudes, repeat);
}

VibrationEffect VibrationEffect::createPredefined(int effectId) {
    requireApi(29, "VibrationEffect.createPredefined");
    if (effectId != EFFECT_CLICK && effectId != EFFECT_DOUBLE_CLICK && effectId != EFFECT_TICK && effectId != EFFECT_HEAVY_CLICK)
        throw BridgeError("VibrationEffect.createPredefined: unknown effect id " + std::to_string(effectId));
    VibrationEffect e;
    e.kind_ = Kind::Predefined;
    e.effectId_ = effectId;
    return e;
}

// Counts a single pass, whatever the repeat index says. A segment at DEFAULT_AMPLITUDE counts as
// on, because only 0 means silence.
int64_t VibrationEffect::onMilliseconds() const {
    if (kind_ == Kind::Predefined) return kPredefinedMilliseconds;
    int64_t sum = 0;
    for (size_t i = 0; i < timings_.size(); ++i)
        if (amplitudes_[i] != 0) sum += timings_[i];
    return sum;
}

Vibrator& Vibrator::get() {
    static Vibrator v;
    return v;
}

Vibrator::~Vibrator() {
#ifdef JR_SDL_HAPTIC
    if (haptic_) SDL_HapticClose(static_cast<SDL_Haptic*>(haptic_));
#endif
}

bool Vibrator::hasVibrator() const { return Device::profile().hasVibrator; }

// Below API level 26 this throws even when the profile has no vibrator; it does not answer false.
bool Vibrator::hasAmplitudeControl() const {
    requireApi(26, "Vibrator.hasAmplitudeControl");
    return Device::profile().hasVibrator && Device::profile().hasAmplitudeControl;
}

// The duration is not checked here: zero or less is still recorded, but rumble ignores it.
void Vibrator::vibrate(int64_t milliseconds) {
    VibrationRequest r;
    r.kind = VibrationRequest::Kind::Milliseconds;
    r.milliseconds = milliseconds;
    record(std::move(r));
    rumble(0.5f, milliseconds);
}

void Vibrator::vibrate(std::span<const int64_t> pattern, int repeat) {
    // Runs before record, so a rejected pattern leaves no request behind.
    checkTimings(pattern, repeat, "Vibrator.vibrate(pattern)");
    VibrationRequest r;
    r.kind = VibrationRequest::Kind::Pattern;
    r.pattern.assign(pattern.begin(), pattern.end());
    r.repeat = repeat;
    int64_t on = 0;
    // Odd entries are the "on" times: {0, 100, 50, 200} gives 300. The rumble plays that sum as
    // one run, while the pauses and the repeat index live only in the recorded request.
    for (size_t i = 1; i < pattern.size(); i += 2) on += pattern[i];
    record(std::move(r));
    rumble(0.5f, on);
}

void Vibrator::vibrate(const VibrationEffect& effect) {
    requireApi(26, "Vibrator.vibrate(VibrationEffect)");
    VibrationRequest r;
    r.kind = VibrationRequest::Kind::Effect;
    r.effect = effect;
    record(std::move(r));
    int peak = VibrationEffect::DEFAULT_AMPLITUDE;
    for (int a : effect.amplitudes()) peak = std::max(peak, a);
    float strength = peak == VibrationEffect::DEFAULT_AMPLITUDE ? 0.5f : peak / 255.0f;
    // Predefined effects hold no amplitudes to take a peak from, so the effect id decides the
    // strength.
    if (effect.kind() == VibrationEffect::Kind::Predefined) strength = effect.effectId() == VibrationEffect::EFFECT_HEAVY_CLICK ? 1.0f : 0.4f;
    rumble(strength, effect.onMilliseconds());
}

void Vibrator::cancel() {
    // A cancel is recorded even when nothing is vibrating, so the list shows each call in order.
    VibrationRequest r;
    r.kind = VibrationRequest::Kind::Cancel;
    record(std::move(r));
#ifdef JR_SDL_HAPTIC
    if (haptic_) SDL_HapticRumbleStop(static_cast<SDL_Haptic*>(haptic_));
#endif
}

void Vibrator::record(VibrationRequest request) {
    // Requests are kept even without a vibrator: a phone's service accepts them too.
    requests_.push_back(std::move(request));
}

void Vibrator::openHaptic() {
    // Set before anything can fail, so the search happens once; a device plugged in later is not
    // picked up.
    hapticProbed_ = true;
#ifdef JR_SDL_HAPTIC
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return;
    for (int i = 0; i < SDL_NumHaptics(); ++i) {
        SDL_Haptic* h = SDL_HapticOpen(i);
        if (!h) continue;
        // The first device that both supports rumble and initialises for it is kept open until the
        // destructor; the others are closed again.
        if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
            haptic_ = h;
            return;
        }
        SDL_HapticClose(h);
    }
#endif
}

void Vibrator::rumble(float strength, int64_t milliseconds) {
    // These tests come before the probe, so SDL's haptic subsystem is not started when rumbling is
    // off or the profile has no vibrator.
    if (!rumbleEnabled_ || !Device::profile().hasVibrator || milliseconds <= 0) return;
    if (!hapticProbed_) openHaptic();
    if (!haptic_) return;
#ifdef JR_SDL_HAPTIC
    // SDL takes a strength from 0 to 1. The duration is capped at ten seconds while still 64 bits
    // wide, so a huge value cannot wrap in the cast: 25000 plays as 10000.
    SDL_HapticRumblePlay(static_cast<SDL_Haptic*>(haptic_), std::clamp(strength, 0.0f, 1.0f),
                         static_cast<Uint32>(std::min<int64_t>(milliseconds, 10000)));
#endif
}

} // namespace rt::android
