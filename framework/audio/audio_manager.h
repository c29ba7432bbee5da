// The one place sound assets are played through: it lends audio sources from
// a pool that grows on demand on one scene object, takes finished ones back
// every frame, and silences everything when the player switches sound off
// ("SETTINGS_SOUND_STATE_CHANED", or isSoundOn). The sound state starts from
// the saved progress record.
#pragma once
#include "framework/audio/audio_so.h"
#include "framework/core/event.h"
#include "framework/core/singleton.h"
#include "framework/data/data_so.h"
#include "platform/audio/audio_fields.h"
#include "platform/object/object.h"
#include <memory>
#include <string>
#include <vector>

namespace rt {
class AudioSource;
class GameObject;
} // namespace rt

namespace TolvarLib {

struct AudioElement {
    rt::Ref<rt::AudioSource> audioSource;
    AudioSO* audioSO = nullptr;

    AudioElement() = default;
    AudioElement(AudioSO* asset, rt::AudioSource* source) : audioSource(source), audioSO(asset) {}
    bool operator==(const AudioElement& o) const { return audioSource == o.audioSource && audioSO == o.audioSO; }
    // "AudioSO: '<asset>', AudioSource: '<clip>'".
    std::string toString() const;
};

class AudioManager : public BaseSingleton<AudioManager> {
public:
    static constexpr const char* ExposedVolumeParam = "MasterVolume";
    static constexpr const char* SOUND_STATE_EVENT = "SETTINGS_SOUND_STATE_CHANED";

    void play(AudioSO* audioSO, rt::AudioSource* audioSource);
    void stop(AudioSO* audioSO, rt::AudioSource* audioSource);
    void play(AudioSO* audioSO, bool mode3D);
    void stop(AudioSO* audioSO);
    bool isPlaying(AudioSO* audioSO) const;
    // Lends a pooled source (the argument is not used).
    rt::AudioSource* generateAudioSourceIfNeeded(AudioSO* audioSO);

    bool isSoundOn() const { return _isSoundOn; }
    void setSoundOn(bool on);

    // For tests and developer screens.
    const std::vector<AudioElement>& playingAudioElements() const { return _playingAudioElements; }
    size_t availableSourceCount() const { return _availableAudioSources.size(); }
    size_t inUseSourceCount() const { return _inUseAudioSources.size(); }
    const std::shared_ptr<rt::AudioMixerGroup>& masterGroup() const { return _masterGroup; }
    void stopAllAudio();
    void onSoundStateChange(rt::Object* sender, const Event<bool>& eventData);

    void awake() override;
    void start() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;

    std::shared_ptr<DataSO> _dataSO;
    std::shared_ptr<rt::AudioMixer> _mixer;
    rt::Ref<rt::GameObject> _audioParent;
    FIELDS(_dataSO, _mixer, _audioParent)

private:
    void addAudioElement(const AudioElement& element) { _playingAudioElements.push_back(element); }
    void removeAudioElement(const AudioElement& element);
    bool hasAudioElement(AudioSO* audioSO, rt::AudioSource* audioSource) const;
    AudioElement bringAudioElement(AudioSO* audioSO, rt::AudioSource* audioSource) const;
    bool hasInternalAudioSource(rt::AudioSource* source) const;
    void returnPoolAudioSource(rt::AudioSource* source);

    std::shared_ptr<rt::AudioMixerGroup> _masterGroup;
    std::vector<AudioElement> _playingAudioElements;
    std::vector<rt::Ref<rt::AudioSource>> _availableAudioSources;  // a stack: the back is lent first
    std::vector<rt::Ref<rt::AudioSource>> _inUseAudioSources;
    bool _isSoundOn = true;
};

} // namespace TolvarLib
