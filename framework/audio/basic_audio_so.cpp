/*
 * Turns the record's clip lists and ranges into settings on an audio source. play and stop only
 * bind the source and hand over to the audio manager, while playInternal, playBatchInternal and
 * stopInternal do the work on the source itself; the test methods call those directly. Clip, pitch
 * and volume picks draw on AudioRunState's random source, and the running indexes live in the
 * record, so one caller's play moves the turn for the next.
 */
#include "framework/audio/basic_audio_so.h"
#include "framework/audio/audio_manager.h"
#include "framework/audio/audio_run_state.h"
#include "platform/assets/type_registry.h"
#include "platform/audio/audio_source.h"
#include "platform/log/log.h"
#include "platform/math/math.h"

RT_REGISTER_RECORD_AS(TolvarLib::BasicAudioSO, "BasicAudioSO")

namespace TolvarLib {

namespace {
float pick(const RangedFloat& range) { return AudioRunState::get().random.range(range.minValue, range.maxValue); }
float lerpClamped(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }
} // namespace

void BasicAudioSO::play(rt::AudioSource* source) {
    // Bound before the manager is asked, so that stop, pitch and setPitch can find the source
    // later; the binding is made even when there is no manager to play it.
    _source = source;
    if (AudioManager* manager = AudioManager::instance()) manager->play(this, source);
}

void BasicAudioSO::stop() {
    AudioManager* manager = AudioManager::instance();
    if (!manager) return;
    // A live bound source limits the stop to that source; once it is gone the manager is given the
    // asset alone.
    if (rt::AudioSource* s = _source.get())
        manager->stop(this, s);
    else
        manager->stop(this);
}

void BasicAudioSO::resetIndexes() {
    _clipPlayIndex = 0;
    _batchPlayIndex = 0;
    _pitchStep = 0;
}

float BasicAudioSO::pitch() {
    rt::AudioSource* s = _source.get();
    if (!s) return _pitch.minValue;
    s->setPitch(_pitch.minValue);
    return s->pitch();
}

void BasicAudioSO::setPitch(float value) {
    _pitch = RangedFloat(value);
    if (rt::AudioSource* s = _source.get()) s->setPitch(value);
}

// At random, or in turn from `index` (which then moves on).
const std::shared_ptr<rt::AudioClip>& BasicAudioSO::pickClip(const std::vector<std::shared_ptr<rt::AudioClip>>& clips, int& index) {
    // Callers must rule out an empty list first, since the modulo below would divide by zero. In
    // turn, three clips give indexes 0, 1, 2, 0; an index outside the list, which a loaded record
    // may hold, starts again at 0.
    int count = static_cast<int>(clips.size());
    if (_randomClipPlay) return clips[static_cast<size_t>(AudioRunState::get().random.range(0, count))];
    if (index < 0 || index >= count) index = 0;
    const auto& clip = clips[static_cast<size_t>(index)];
    index = (index + 1) % count;
    return clip;
}

// Returns the pitch for t and then advances the step, so the first play gets the low end. In
// playInternal, a range of 1 to 2 with 10 steps gives 1.0, 1.1 and so on to 1.9, then 1.0 again.
float BasicAudioSO::steppedPitch(float t) {
    float p = lerpClamped(_pitch.minValue, _pitch.maxValue, t);
    _pitchStep = _pitchStepCount > 0 ? (_pitchStep + 1) % _pitchStepCount : 0;
    return p;
}

void BasicAudioSO::playInternal(rt::AudioSource* source) {
    if (_clips.empty()) {
        rt::Log::error("[BasicAudioSO::play(AudioSource)] No audio clip available.");
        return;
    }
    std::shared_ptr<rt::AudioClip> clip = pickClip(_clips, _clipPlayIndex);
    float pitchValue = _pitch.minValue;
    if (_usePitch) {
        if (_randomPitch)
            pitchValue = pick(_pitch);
        else
            pitchValue = steppedPitch(_pitchStepCount > 0 ? static_cast<float>(_pitchStep) / static_cast<float>(_pitchStepCount) : 0.0f);
    }
    float volume = pick(_volume);
    if (!source) {
        rt::Log::info("[BasicAudioSO::play(AudioSource)] AudioSource is null!");
        return;
    }
    source->setClip(clip);
    source->setPitch(pitchValue);
    source->setLoop(_loop);
    source->setVolume(volume);
    if (!source->clip()) {
        // A damaged clip was reported when it loaded; it plays as silence.
        rt::Log::info("[BasicAudioSO::play(AudioSource)] Clip is null!");
        return;
    }
    // Counted only past the clip check, so silent plays stay out of the run summary.
    AudioRunState::countPlay(name());
    source->play();
}

void BasicAudioSO::playBatchInternal(rt::AudioSource* source) {
    if (_batch.empty()) {
        rt::Log::warning("[BasicAudioSO::play(AudioSource)] No batch audio clip available. Fallback to play method.");
        // Goes back through play, so the fallback also binds the source and passes through the
        // manager.
        play(source);
        return;
    }
    std::shared_ptr<rt::AudioClip> clip = pickClip(_batch, _batchPlayIndex);
    if (!source) return;
    source->setClip(clip);
    if (_usePitch) source->setPitch(_randomPitch ? pick(_pitch) : steppedPitch(static_cast<float>(_pitchStep)));
    source->setVolume(pick(_batchVolume));
    if (!source->clip()) return;
    AudioRunState::countPlay(name());
    source->play();
}

void BasicAudioSO::stopInternal() {
    if (rt::AudioSource* s = _source.get()) s->stop();
}

void BasicAudioSO::testPlay(rt::AudioSource* source) {
    _source = source;
    playInternal(source);
}

void BasicAudioSO::testStop() { stopInternal(); }

void BasicAudioSO::testBatch(rt::AudioSource* source) { playBatchInternal(source); }

} // namespace TolvarLib
