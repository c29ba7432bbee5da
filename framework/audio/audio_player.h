// Sound effects by identifier: AudioPlayer (the application's directory,
// playing on the audio manager's pooled sources) and AudioController (a
// directory that plays on its own source). The first entry of an identifier wins.
#pragma once
#include "framework/audio/basic_audio_so.h"
#include "framework/core/singleton.h"
#include "platform/assets/fields.h"
#include <memory>
#include <vector>

namespace rt {
class AudioSource;
}

namespace TolvarLib {

// Games name their effects; this one addresses them by number.
enum class SoundFX : int {};

struct AudioData : rt::Serializable {
    SoundFX soundFX{};
    std::shared_ptr<BasicAudioSO> audio;
    FIELDS_AS("_soundFX, _audio", soundFX, audio)
};

BasicAudioSO* findAudio(const std::vector<AudioData>& list, SoundFX soundFX);

class AudioPlayer : public SingletonDontDestroy<AudioPlayer> {
public:
    static void PlaySFX(SoundFX soundFX, bool mode3D = false, bool onlyOnce = false);
    static void StopSFX(SoundFX soundFX);
    static bool IsPlaying(SoundFX soundFX);
    static AudioSO* BringAuidoSO(SoundFX soundFX);
    static void StopAllSFX();

    void playSFX(SoundFX soundFX, bool mode3D);
    void stopSFX(SoundFX soundFX);
    bool isPlaying(SoundFX soundFX) const;
    AudioSO* bringAudioSO(SoundFX soundFX) const;
    void stopAllSFX();

    std::vector<AudioData> _audioList;
    FIELDS(_audioList)
};

class AudioController : public rt::Behaviour {
public:
    void awake() override;
    void playSFX(SoundFX soundFX);
    void stopSFX(SoundFX soundFX);
    void stopAllSFX();
    // Binds the asset to this controller's source and returns it.
    AudioSO* bringAudioSO(SoundFX soundFX);

    std::vector<AudioData> _audioList;
    rt::Ref<rt::AudioSource> _audioSource;
    FIELDS(_audioList, _audioSource)
};

// Replays one sound with a pitch that follows a progress value (a counter
// that ticks upward in pitch); done once the pitch reaches the target.
class AudioPitcher {
public:
    AudioPitcher(BasicAudioSO* audioSO, float targetPitch, float interval);
    void tryToPlay(const std::string& currentValue, float normalizedValue);
    void reset();
    bool isCompleted() const { return _isCompleted; }

private:
    BasicAudioSO* _audioSO;
    float _initialPitch;
    float _targetPitch;
    float _interval;
    std::string _value;
    float _lastTime;
    bool _isCompleted = false;
};

} // namespace TolvarLib
