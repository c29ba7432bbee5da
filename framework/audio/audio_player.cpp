/*
 * Turns SoundFX values into sound assets through a list on the component and plays or stops them.
 * AudioPlayer hands its assets to AudioManager, which lends the sources; its static methods
 * forward to the current instance and do nothing, or return false or null, when there is none.
 * AudioController plays its assets on one source of its own instead. AudioPitcher is a helper that
 * replays one asset at a changing pitch as a value progresses.
 */
#include "framework/audio/audio_player.h"
#include "framework/audio/audio_manager.h"
#include "platform/assets/type_registry.h"
#include "platform/audio/audio_source.h"
#include "platform/log/log.h"
#include <algorithm>

RT_REGISTER_COMPONENT_AS(TolvarLib::AudioPlayer, "AudioPlayer")
RT_REGISTER_COMPONENT_AS(TolvarLib::AudioController, "AudioController")

namespace TolvarLib {

// The first entry with the given value decides, even if its asset is null; later duplicates are
// never reached. Null therefore means either no entry or an empty one.
BasicAudioSO* findAudio(const std::vector<AudioData>& list, SoundFX soundFX) {
    for (const AudioData& d : list)
        if (d.soundFX == soundFX) return d.audio.get();
    return nullptr;
}

void AudioPlayer::PlaySFX(SoundFX soundFX, bool mode3D, bool onlyOnce) {
    AudioPlayer* p = instance();
    if (!p) return;
    // Skips the call while the effect is still sounding; without onlyOnce, plays of the same
    // effect can overlap.
    if (onlyOnce && p->isPlaying(soundFX)) return;
    p->playSFX(soundFX, mode3D);
}
void AudioPlayer::StopSFX(SoundFX soundFX) {
    if (AudioPlayer* p = instance()) p->stopSFX(soundFX);
}
bool AudioPlayer::IsPlaying(SoundFX soundFX) {
    AudioPlayer* p = instance();
    return p && p->isPlaying(soundFX);
}
AudioSO* AudioPlayer::BringAuidoSO(SoundFX soundFX) {
    AudioPlayer* p = instance();
    return p ? p->bringAudioSO(soundFX) : nullptr;
}
void AudioPlayer::StopAllSFX() {
    if (AudioPlayer* p = instance()) p->stopAllSFX();
}

void AudioPlayer::playSFX(SoundFX soundFX, bool mode3D) {
    BasicAudioSO* audio = findAudio(_audioList, soundFX);
    if (!audio) {
        rt::Log::info("[AudioPlayer::playerSFX] Could not found SFX: '" + std::to_string(static_cast<int>(soundFX)) + "'");
        return;
    }
    // During start-up or shutdown there may be no manager, in which case the request is dropped.
    if (AudioManager* m = AudioManager::instance()) m->play(audio, mode3D);
}

void AudioPlayer::stopSFX(SoundFX soundFX) {
    BasicAudioSO* audio = findAudio(_audioList, soundFX);
    if (!audio) return;
    if (AudioManager* m = AudioManager::instance()) m->stop(audio);
}

bool AudioPlayer::isPlaying(SoundFX soundFX) const {
    BasicAudioSO* audio = findAudio(_audioList, soundFX);
    if (!audio) return false;
    AudioManager* m = AudioManager::instance();
    return m && m->isPlaying(audio);
}

AudioSO* AudioPlayer::bringAudioSO(SoundFX soundFX) const { return findAudio(_audioList, soundFX); }

void AudioPlayer::stopAllSFX() {
    AudioManager* m = AudioManager::instance();
    if (!m) return;
    for (const AudioData& d : _audioList)
        if (d.audio) m->stop(d.audio.get());
}

void AudioController::awake() {
    // A source assigned beforehand is kept; otherwise the one on this object is used.
    if (!_audioSource) _audioSource = getComponent<rt::AudioSource>();
}

void AudioController::playSFX(SoundFX soundFX) {
    if (BasicAudioSO* audio = findAudio(_audioList, soundFX)) audio->play(_audioSource.get());
}

void AudioController::stopSFX(SoundFX soundFX) {
    if (BasicAudioSO* audio = findAudio(_audioList, soundFX)) audio->stop();
}

void AudioController::stopAllSFX() {
    for (const AudioData& d : _audioList)
        if (d.audio) d.audio->stop();
}

AudioSO* AudioController::bringAudioSO(SoundFX soundFX) {
    BasicAudioSO* audio = findAudio(_audioList, soundFX);
    // Binds the asset to this controller's source before handing it out, so the caller gets an
    // asset that already has a source.
    if (audio) audio->setSource(_audioSource.get());
    return audio;
}

// The asset must not be null, since its pitch is read at once as the starting point. The clock
// also starts here, so the first sound has to wait a full interval.
AudioPitcher::AudioPitcher(BasicAudioSO* audioSO, float targetPitch, float interval)
    : _audioSO(audioSO), _initialPitch(audioSO->pitch()), _targetPitch(targetPitch), _interval(interval),
      _lastTime(rt::Time::time()) {
    if (rt::AudioSource* s = _audioSO->source()) s->setPitch(_initialPitch);
}

// Plays only when the text has changed and the interval has passed. A change that comes too early
// isn't recorded, so the same text can still play on a later call.
void AudioPitcher::tryToPlay(const std::string& currentValue, float normalizedValue) {
    if (_isCompleted || currentValue == _value) return;
    if (rt::Time::time() - _lastTime < _interval) return;
    _value = currentValue;
    // From a pitch of 1 toward a target of 2, a progress of 0.25 plays at 1.25. Progress outside 0
    // to 1 is clamped, so the pitch never passes the target.
    _audioSO->setPitch(_initialPitch + (_targetPitch - _initialPitch) * std::clamp(normalizedValue, 0.0f, 1.0f));
    _audioSO->play(_audioSO->source());
    _lastTime = rt::Time::time();
    // Reaching the target restores the starting pitch on the asset and ends the sequence: further
    // calls return at the first check. The comparison expects a target above the starting pitch;
    // with a lower one the first sound would already end it.
    if (_audioSO->pitch() >= _targetPitch) {
        reset();
        _isCompleted = true;
    }
}

void AudioPitcher::reset() {
    _value.clear();
    _audioSO->setPitch(_initialPitch);
    _lastTime = rt::Time::time();
}

} // namespace TolvarLib
