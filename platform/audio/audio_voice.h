// One playing sound: an OpenAL source with the settings a game sets on it.
// It attaches to the current device on its first play (opening the null
// output if none is open) and goes quiet if that device closes.
//
// play() starts from the beginning, restarts a playing voice, and resumes a
// paused one. Changing the clip stops the voice. Volume is clamped to 0..1.
// Spatial blend 0 plays flat; 1 places the sound at its position relative to
// the listener; values between pull the sound towards the listener.
#pragma once
#include "platform/math/vector.h"
#include <memory>

namespace rt {

class AudioClip;
class AudioDevice;
class AudioMixerGroup;

class AudioVoice {
public:
    AudioVoice();
    ~AudioVoice();
    AudioVoice(const AudioVoice&) = delete;
    AudioVoice& operator=(const AudioVoice&) = delete;

    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    void setClip(std::shared_ptr<AudioClip> clip);
    float volume() const { return volume_; }
    void setVolume(float volume);
    float pitch() const { return pitch_; }
    void setPitch(float pitch);
    bool loop() const { return loop_; }
    void setLoop(bool loop);
    float spatialBlend() const { return spatialBlend_; }
    void setSpatialBlend(float blend);
    // Left (-1) to right (1) placement of a sound that is not spatial; 0 is centred.
    float panStereo() const { return panStereo_; }
    void setPanStereo(float pan);
    const std::shared_ptr<AudioMixerGroup>& outputAudioMixerGroup() const { return group_; }
    void setOutputAudioMixerGroup(std::shared_ptr<AudioMixerGroup> group);
    bool mute() const { return mute_; }
    void setMute(bool mute);
    // Distance attenuation of spatial sounds: full volume within minDistance, no further fall-off past maxDistance.
    float minDistance() const { return minDistance_; }
    float maxDistance() const { return maxDistance_; }
    void setDistances(float minDistance, float maxDistance);
    Vector3 position() const { return position_; }
    void setPosition(Vector3 position);

    void play();
    void stop();
    void pause();
    void unPause();
    bool isPlaying() const;
    bool isPaused() const;
    // Playback position in seconds of the clip.
    float time() const;
    void setTime(float seconds);

    // The gain OpenAL is given: volume times the output group's path.
    float effectiveGain() const;

private:
    friend class AudioDevice;
    bool ensureSource();
    void attachBuffer();
    void applyGain();
    void applyPosition();
    void applyAll();
    void deviceClosing();
    // On devices that do not mix: moves the playback position on and ends the sound at its end.
    void advanceClock(double seconds);
    bool clocked() const;

    std::shared_ptr<AudioClip> clip_;
    std::shared_ptr<AudioMixerGroup> group_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool loop_ = false;
    bool mute_ = false;
    float spatialBlend_ = 0.0f;
    float panStereo_ = 0.0f;
    float minDistance_ = 1.0f;
    float maxDistance_ = 500.0f;
    Vector3 position_;

    AudioDevice* device_ = nullptr;
    unsigned source_ = 0;
    bool bufferAttached_ = false;
    double clock_ = 0;  // playback position in clip seconds, where the device does not mix
};

} // namespace rt
