// A sound on a scene object: the component form of an AudioVoice. Spatial
// sources follow their object's position every frame (after lateUpdate).
//
// playOnAwake plays the clip each time the source becomes enabled; disabling
// or destroying the source stops it. Document fields: clip, volume, pitch,
// loop, spatialBlend, outputAudioMixerGroup, playOnAwake, mute, minDistance,
// maxDistance.
#pragma once
#include "platform/audio/audio_fields.h"
#include "platform/audio/audio_voice.h"
#include "platform/scene/component.h"

namespace rt {

class AudioSource : public Component {
public:
    AudioSource();
    ~AudioSource() override;

    const std::shared_ptr<AudioClip>& clip() const { return voice_.clip(); }
    void setClip(std::shared_ptr<AudioClip> clip) { voice_.setClip(std::move(clip)); }
    float volume() const { return voice_.volume(); }
    void setVolume(float v) { voice_.setVolume(v); }
    float pitch() const { return voice_.pitch(); }
    void setPitch(float p) { voice_.setPitch(p); }
    bool loop() const { return voice_.loop(); }
    void setLoop(bool l) { voice_.setLoop(l); }
    float spatialBlend() const { return voice_.spatialBlend(); }
    void setSpatialBlend(float b) { voice_.setSpatialBlend(b); }
    float panStereo() const { return voice_.panStereo(); }
    void setPanStereo(float p) { voice_.setPanStereo(p); }
    const std::shared_ptr<AudioMixerGroup>& outputAudioMixerGroup() const { return voice_.outputAudioMixerGroup(); }
    void setOutputAudioMixerGroup(std::shared_ptr<AudioMixerGroup> g) { voice_.setOutputAudioMixerGroup(std::move(g)); }
    bool mute() const { return voice_.mute(); }
    void setMute(bool m) { voice_.setMute(m); }
    bool playOnAwake() const { return playOnAwake_; }
    void setPlayOnAwake(bool p) { playOnAwake_ = p; }
    float minDistance() const { return voice_.minDistance(); }
    float maxDistance() const { return voice_.maxDistance(); }
    void setDistances(float minDistance, float maxDistance) { voice_.setDistances(minDistance, maxDistance); }

    // play on a disabled source logs a warning and does nothing.
    void play();
    void stop() { voice_.stop(); }
    void pause() { voice_.pause(); }
    void unPause() { voice_.unPause(); }
    bool isPlaying() const { return voice_.isPlaying(); }
    bool isPaused() const { return voice_.isPaused(); }
    float time() const { return voice_.time(); }
    void setTime(float seconds) { voice_.setTime(seconds); }

    const AudioVoice& voice() const { return voice_; }
    // Called by the audio frame system.
    void syncPosition();

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void visitFields(FieldIO& io) override;

private:
    AudioVoice voice_;
    bool playOnAwake_ = true;
};

} // namespace rt
