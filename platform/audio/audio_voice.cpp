/*
 * Keeps a sound's settings in plain members and mirrors them to an OpenAL source that exists only
 * once play or setTime needs it. Setters store the value first and pass it on if there is a
 * source; ensureSource sends the stored settings to a new one. The clip's buffer is attached
 * separately, and playback position comes from OpenAL or, on devices that do not mix, from a clock
 * moved by advanceClock.
 */
#include "platform/audio/audio_voice.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_mixer.h"
#include "platform/math/quaternion.h"
#include <AL/al.h>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace rt {
namespace {

// OpenAL takes no zero or negative pitch; keep the designer's value, play the nearest it can.
constexpr float kMinPitch = 0.01f;
constexpr float kMaxPitch = 10.0f;

} // namespace

AudioVoice::AudioVoice() = default;

AudioVoice::~AudioVoice() {
    if (device_) {
        device_->detach(this);
        deviceClosing();
    }
}

// Releases the source but keeps clip and settings, so a later play can build a new source from
// them. The buffer is unlinked before the source is deleted, so the source no longer holds it in
// use.
void AudioVoice::deviceClosing() {
    if (source_) {
        ALuint s = source_;
        alSourceStop(s);
        alSourcei(s, AL_BUFFER, 0);
        alDeleteSources(1, &s);
    }
    source_ = 0;
    bufferAttached_ = false;
    device_ = nullptr;
}

bool AudioVoice::ensureSource() {
    if (source_ && device_ == AudioDevice::current()) return true;
    AudioDevice& device = AudioDevice::require();
    ALuint s = 0;
    // Clears any earlier error, which would otherwise be taken for a failure of alGenSources.
    alGetError();
    alGenSources(1, &s);
    if (alGetError() != AL_NO_ERROR) throw std::runtime_error("AudioVoice: OpenAL has no free source");
    source_ = s;
    device_ = &device;
    device.attach(this);
    // Positions are offsets from the listener, which is why applyPosition does the listener
    // transform itself.
    alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
    // OpenAL's default cap is 1, which would cut off a group gain that lifts the sound above it; 4
    // leaves about 12 dB of room.
    alSourcef(s, AL_MAX_GAIN, 4.0f);
    applyAll();
    return true;
}

// bufferAttached_ means the source holds the current clip; setClip and deviceClosing clear it.
void AudioVoice::attachBuffer() {
    if (bufferAttached_ || !source_) return;
    alSourcei(source_, AL_BUFFER, clip_ ? static_cast<ALint>(device_->bufferFor(*clip_)) : 0);
    bufferAttached_ = true;
}

void AudioVoice::applyAll() {
    if (!source_) return;
    alSourcef(source_, AL_PITCH, std::clamp(pitch_, kMinPitch, kMaxPitch));
    alSourcei(source_, AL_LOOPING, loop_ ? AL_TRUE : AL_FALSE);
    alSourcef(source_, AL_REFERENCE_DISTANCE, minDistance_);
    alSourcef(source_, AL_MAX_DISTANCE, maxDistance_);
    applyGain();
    applyPosition();
}

// Mute leaves volume_ untouched, so unmuting restores it. The group's gain is read at the moment
// of the call.
float AudioVoice::effectiveGain() const {
    if (mute_) return 0.0f;
    return volume_ * (group_ ? group_->gain() : 1.0f);
}

void AudioVoice::applyGain() {
    if (source_) alSourcef(source_, AL_GAIN, effectiveGain());
}

void AudioVoice::applyPosition() {
    if (!source_) return;
    Vector3 rel;
    if (spatialBlend_ > 0.0f && device_) {
        // The inverse rotation turns the world offset into the listener's own axes. With an
        // unrotated listener at the origin, a sound at (0, 0, 10) and blend 0.5 gives (0, 0, 5),
        // sent to OpenAL as (0, 0, -5).
        Vector3 local = Quaternion::inverse(device_->listenerRotation()) * (position_ - device_->listenerPosition());
        rel = local * spatialBlend_;
    } else if (panStereo_ != 0.0f) {
        // On the unit circle in front of the listener, inside the full-volume distance: only the side changes.
        const float angle = panStereo_ * 1.5707963f;
        // Pan 0.5 gives an angle of about 0.785 and x = z = 0.707; a minDistance of 0.25 shrinks
        // both to about 0.177.
        rel = Vector3(std::sin(angle), 0, std::cos(angle)) * std::min(1.0f, minDistance_);
    }
    // Our world is left-handed with +z forward; OpenAL's listener looks down -z.
    alSource3f(source_, AL_POSITION, rel.x, rel.y, -rel.z);
}

void AudioVoice::setClip(std::shared_ptr<AudioClip> clip) {
    if (clip == clip_) return;
    if (source_) {
        // OpenAL refuses to change the buffer of a playing source, so it is stopped first. The new
        // clip's buffer waits for the next play or setTime.
        alSourceStop(source_);
        alSourcei(source_, AL_BUFFER, 0);
    }
    bufferAttached_ = false;
    clock_ = 0;
    clip_ = std::move(clip);
}

void AudioVoice::setVolume(float volume) {
    // NaN would pass through std::clamp, so it is caught first; infinity also becomes 0, not 1.
    volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    applyGain();
}

void AudioVoice::setPitch(float pitch) {
    if (!std::isfinite(pitch)) throw std::invalid_argument("AudioVoice: pitch must be finite");
    pitch_ = pitch;
    if (source_) alSourcef(source_, AL_PITCH, std::clamp(pitch_, kMinPitch, kMaxPitch));
}

void AudioVoice::setLoop(bool loop) {
    loop_ = loop;
    if (source_) alSourcei(source_, AL_LOOPING, loop_ ? AL_TRUE : AL_FALSE);
}

void AudioVoice::setPanStereo(float pan) {
    panStereo_ = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
    applyPosition();
}

void AudioVoice::setSpatialBlend(float blend) {
    spatialBlend_ = std::isfinite(blend) ? std::clamp(blend, 0.0f, 1.0f) : 0.0f;
    applyPosition();
}

void AudioVoice::setOutputAudioMixerGroup(std::shared_ptr<AudioMixerGroup> group) {
    group_ = std::move(group);
    applyGain();
}

void AudioVoice::setMute(bool mute) {
    mute_ = mute;
    applyGain();
}

void AudioVoice::setDistances(float minDistance, float maxDistance) {
    // The comparisons are negated so that NaN fails them too.
    if (!(minDistance > 0) || !(maxDistance >= minDistance))
        throw std::invalid_argument("AudioVoice: distances need 0 < min <= max");
    minDistance_ = minDistance;
    maxDistance_ = maxDistance;
    if (source_) {
        alSourcef(source_, AL_REFERENCE_DISTANCE, minDistance_);
        alSourcef(source_, AL_MAX_DISTANCE, maxDistance_);
    }
}

void AudioVoice::setPosition(Vector3 position) {
    if (position == position_) return;
    position_ = position;
    applyPosition();
}

void AudioVoice::play() {
    if (!clip_) return;  // nothing to play; stays not playing
    ensureSource();
    attachBuffer();
    // Must be asked before alSourcePlay changes the state: a paused voice resumes and keeps its
    // clock, any other starts again from 0.
    if (!isPaused()) clock_ = 0;
    alSourcePlay(source_);
}

void AudioVoice::stop() {
    if (source_) alSourceStop(source_);
    clock_ = 0;
}

bool AudioVoice::clocked() const { return device_ && device_->clocksVoices(); }

void AudioVoice::advanceClock(double seconds) {
    if (!clip_ || !isPlaying()) return;
    double length = clip_->length();
    // A clip 2 s long at 1.9 s with pitch 1.5 moves to 2.05 after 0.1 s: looping it wraps to 0.05,
    // otherwise it stops at 0.
    clock_ += seconds * std::clamp(pitch_, kMinPitch, kMaxPitch);
    if (clock_ < length) return;
    if (loop_ && length > 0) {
        clock_ = std::fmod(clock_, length);
    } else {
        alSourceStop(source_);
        clock_ = 0;
    }
}

void AudioVoice::pause() {
    if (source_ && isPlaying()) alSourcePause(source_);
}

void AudioVoice::unPause() {
    // Playing a stopped source would start it from the beginning, hence the paused check.
    if (source_ && isPaused()) alSourcePlay(source_);
}

bool AudioVoice::isPlaying() const {
    if (!source_) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

bool AudioVoice::isPaused() const {
    if (!source_) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    return state == AL_PAUSED;
}

float AudioVoice::time() const {
    if (!source_) return 0.0f;
    if (clocked()) return static_cast<float>(clock_);
    ALfloat t = 0;
    alGetSourcef(source_, AL_SEC_OFFSET, &t);
    return t;
}

void AudioVoice::setTime(float seconds) {
    if (!clip_) return;
    // The negated test rejects NaN as well; the clip's exact length is accepted.
    if (!(seconds >= 0) || seconds > clip_->length())
        throw std::invalid_argument("AudioVoice: time " + std::to_string(seconds) + " is outside clip '" + clip_->name() + "'");
    ensureSource();
    attachBuffer();
    alSourcef(source_, AL_SEC_OFFSET, seconds);
    // Set along with OpenAL's offset so that time() can answer from either one.
    clock_ = seconds;
}

} // namespace rt
