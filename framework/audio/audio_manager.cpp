/*
 * Plays sound assets on audio sources and keeps a list of asset and source pairs until each has
 * ended. A play without a source borrows one from the pool and binds it to the asset; a play with
 * a source leaves ownership with the caller, and that source never enters the pool. Borrowed
 * sources sit in the in-use list until a stop call or update() moves them back to the free stack.
 * The sound flag gates both kinds of play, and switching it off by call or by event stops what is
 * listed.
 */
#include "framework/audio/audio_manager.h"
#include "framework/audio/basic_audio_so.h"
#include "framework/core/listener_helpers.h"
#include "platform/assets/type_registry.h"
#include "platform/audio/audio_source.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include <algorithm>

RT_REGISTER_COMPONENT_AS(TolvarLib::AudioManager, "AudioManager")

namespace TolvarLib {

namespace {
// Every asset the manager plays is the one concrete kind.
IAudioInternal* internal(AudioSO* asset) { return dynamic_cast<BasicAudioSO*>(asset); }
} // namespace

std::string AudioElement::toString() const {
    rt::AudioSource* s = audioSource.get();
    std::string clip = s && s->clip() ? s->clip()->name() : "null";
    return "AudioSO: '" + std::string(audioSO ? audioSO->name() : "null") + "', AudioSource: '" + clip + "'";
}

void AudioManager::awake() {
    _availableAudioSources.clear();
    _inUseAudioSources.clear();
    _playingAudioElements.clear();
    // Without a progress record the flag keeps its value, which is on by default.
    if (_dataSO)
        _isSoundOn = _dataSO->sound;
    else
        rt::Log::info("[AudioManager::Awake] DataSO is null!");
    auto groups = _mixer ? _mixer->findMatchingGroups("Master") : std::vector<std::shared_ptr<rt::AudioMixerGroup>>{};
    if (groups.empty()) {
        rt::Log::info("[AudioManager::Awake] could not found 'Master' group in audio mixer!");
        // The master group then stays unset, and new pool sources are given that empty group as
        // their output.
        return;
    }
    _masterGroup = groups.front();
}

void AudioManager::start() {
    if (_mixer && _mixer->hasParameter(ExposedVolumeParam)) _mixer->setFloat(ExposedVolumeParam, 10.0f);
}

void AudioManager::onEnable() {
    addListener(*this, SOUND_STATE_EVENT, EventHandler<bool>(this, &AudioManager::onSoundStateChange));
}

void AudioManager::onDisable() {
    stopAllAudio();
    // The handler must name the same object and method as the one added in onEnable().
    removeListener(*this, SOUND_STATE_EVENT, EventHandler<bool>(this, &AudioManager::onSoundStateChange));
}

void AudioManager::play(AudioSO* audioSO, rt::AudioSource* audioSource) {
    if (!_isSoundOn || !audioSO) return;
    // Replaying a pair that is still listed adds no second entry.
    if (!hasAudioElement(audioSO, audioSource)) addAudioElement(AudioElement(audioSO, audioSource));
    if (auto* a = internal(audioSO)) a->playInternal(audioSource);
}

void AudioManager::play(AudioSO* audioSO, bool mode3D) {
    // A request made while sound is off is dropped, not kept for later.
    if (!_isSoundOn || !audioSO) return;
    rt::AudioSource* source = generateAudioSourceIfNeeded(audioSO);
    source->setSpatialBlend(mode3D ? 1.0f : 0.0f);
    source->setPanStereo(0);  // a pooled source may come back panned
    // Playing an asset again while it sounds takes another source and moves the binding to it.
    // stop(asset) and isPlaying() then follow the newest source, while update() still collects the
    // older one.
    audioSO->setSource(source);
    addAudioElement(AudioElement(audioSO, source));
    if (auto* a = internal(audioSO)) a->playInternal(source);
}

void AudioManager::stop(AudioSO* audioSO, rt::AudioSource* audioSource) {
    if (hasAudioElement(audioSO, audioSource))
        if (auto* a = internal(bringAudioElement(audioSO, audioSource).audioSO)) a->stopInternal();
    // A caller's own source fails this test and stays out of the pool.
    if (hasInternalAudioSource(audioSource)) returnPoolAudioSource(audioSource);
}

void AudioManager::stop(AudioSO* audioSO) {
    if (!audioSO) return;
    rt::AudioSource* source = audioSO->source();
    if (!source) return;
    // stopInternal() takes no source, so the asset is unbound only afterwards. The list entry
    // remains until update() finds the source silent.
    if (auto* a = internal(audioSO)) a->stopInternal();
    audioSO->setSource(nullptr);
    if (hasInternalAudioSource(source)) returnPoolAudioSource(source);
}

bool AudioManager::isPlaying(AudioSO* audioSO) const {
    rt::AudioSource* source = audioSO ? audioSO->source() : nullptr;
    return source && source->isPlaying();
}

rt::AudioSource* AudioManager::generateAudioSourceIfNeeded(AudioSO*) {
    rt::AudioSource* source = nullptr;
    // Pooled sources can be destroyed along with their object. Such entries read as null and are
    // dropped until a live one turns up or the stack is empty.
    while (!source && !_availableAudioSources.empty()) {
        source = _availableAudioSources.back().get();
        _availableAudioSources.pop_back();
    }
    if (!source) {
        rt::GameObject* parent = _audioParent ? _audioParent.get() : &gameObject();
        source = &parent->addComponent<rt::AudioSource>();
        source->setOutputAudioMixerGroup(_masterGroup);
        source->setPlayOnAwake(false);
    }
    _inUseAudioSources.emplace_back(source);
    return source;
}

void AudioManager::update() {
    // Collects copies first, since erasing from the playing list while looping over it would
    // invalidate the loop.
    std::vector<AudioElement> finished;
    for (const AudioElement& e : _playingAudioElements) {
        rt::AudioSource* s = e.audioSource.get();
        if (!s || !s->isPlaying()) finished.push_back(e);
    }
    for (const AudioElement& e : finished) {
        removeAudioElement(e);
        // A source returned and lent again within a frame can appear in two finished pairs. The
        // first hands it back; the in-use test stops the second from doing so again.
        if (rt::AudioSource* s = e.audioSource.get(); s && hasInternalAudioSource(s)) returnPoolAudioSource(s);
    }
}

void AudioManager::stopAllAudio() {
    for (size_t i = 0; i < _playingAudioElements.size(); ++i) {
        // The index and the copy stay valid even if stopping an asset changes the list. Entries
        // are not erased here; update() clears them. The asset pointer is not owning, so an asset
        // must outlive its entry.
        AudioElement e = _playingAudioElements[i];
        if (auto* a = internal(e.audioSO)) a->stopInternal();
        if (rt::AudioSource* s = e.audioSource.get(); s && hasInternalAudioSource(s)) returnPoolAudioSource(s);
    }
}

void AudioManager::setSoundOn(bool on) {
    _isSoundOn = on;
    // Switching sound on again does not resume what was stopped.
    if (!on) stopAllAudio();
}

void AudioManager::onSoundStateChange(rt::Object*, const Event<bool>& eventData) { setSoundOn(eventData.data()); }

void AudioManager::removeAudioElement(const AudioElement& element) {
    auto it = std::find(_playingAudioElements.begin(), _playingAudioElements.end(), element);
    // Erases one match only, so equal pairs need one call each.
    if (it != _playingAudioElements.end()) _playingAudioElements.erase(it);
}

bool AudioManager::hasAudioElement(AudioSO* audioSO, rt::AudioSource* audioSource) const {
    return std::any_of(_playingAudioElements.begin(), _playingAudioElements.end(),
                       [&](const AudioElement& e) { return e.audioSO == audioSO && e.audioSource == audioSource; });
}

AudioElement AudioManager::bringAudioElement(AudioSO* audioSO, rt::AudioSource* audioSource) const {
    for (const AudioElement& e : _playingAudioElements)
        if (e.audioSO == audioSO && e.audioSource == audioSource) return e;
    // The empty element has a null asset, which internal() passes through as null, so a caller's
    // check covers this case too.
    return {};
}

bool AudioManager::hasInternalAudioSource(rt::AudioSource* source) const {
    return source && std::any_of(_inUseAudioSources.begin(), _inUseAudioSources.end(),
                                 [&](const rt::Ref<rt::AudioSource>& s) { return s == source; });
}

void AudioManager::returnPoolAudioSource(rt::AudioSource* source) {
    auto it = std::find_if(_inUseAudioSources.begin(), _inUseAudioSources.end(),
                           [&](const rt::Ref<rt::AudioSource>& s) { return s == source; });
    // Ignoring a source that is not on loan keeps it from entering the free stack twice and then
    // being lent to two sounds at once. Stopping it is left to the caller.
    if (it == _inUseAudioSources.end()) return;
    _inUseAudioSources.erase(it);
    _availableAudioSources.emplace_back(source);
}

} // namespace TolvarLib
