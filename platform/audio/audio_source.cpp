/*
 * Ties voices and listeners on scene objects to the audio frame. A source enters the AudioSystem
 * list in awake and leaves it in onDestroy or its destructor, while a listener is listed from
 * enable to disable. On the Render stage the system sends the active listener's pose to the
 * device, then the positions of enabled sources, then advances the device.
 */
#include "platform/audio/audio_source.h"
#include "platform/assets/type_registry.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_system.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include <algorithm>

namespace rt {

RT_REGISTER_COMPONENT(AudioSource)
RT_REGISTER_COMPONENT(AudioListener)

AudioSource::AudioSource() = default;
AudioSource::~AudioSource() {
    // Uses find, not get, because a source may be destroyed after the runtime is gone. After
    // onDestroy this second removal finds nothing and does no harm.
    if (auto* system = AudioSystem::find()) system->remove(this);
}

void AudioSource::awake() { AudioSystem::get().add(this); }

void AudioSource::onEnable() {
    if (playOnAwake_ && voice_.clip()) play();
}

void AudioSource::onDisable() { voice_.stop(); }

void AudioSource::onDestroy() {
    voice_.stop();
    if (auto* system = AudioSystem::find()) system->remove(this);
}

void AudioSource::play() {
    if (!isActiveAndEnabled()) {
        Log::warning("[AudioSource] cannot play a disabled audio source on '" + name() + "'");
        return;
    }
    // Frames sync enabled sources only, so without this a spatial sound could start where its
    // object was at the last sync.
    syncPosition();
    voice_.play();
}

void AudioSource::syncPosition() {
    if (voice_.spatialBlend() > 0.0f) voice_.setPosition(transform().position());
}

void AudioSource::visitFields(FieldIO& io) {
    // Settings go through the voice so its clamping applies to documents too.
    auto clip = voice_.clip();
    float volume = voice_.volume(), pitch = voice_.pitch(), blend = voice_.spatialBlend();
    float minDistance = voice_.minDistance(), maxDistance = voice_.maxDistance();
    bool loop = voice_.loop(), mute = voice_.mute();
    auto group = voice_.outputAudioMixerGroup();
    io.field("_clip", clip);
    io.field("_volume", volume);
    io.field("_pitch", pitch);
    io.field("_loop", loop);
    io.field("_spatialBlend", blend);
    io.field("_outputAudioMixerGroup", group);
    io.field("_playOnAwake", playOnAwake_);
    io.field("_mute", mute);
    io.field("_minDistance", minDistance);
    io.field("_maxDistance", maxDistance);
    if (io.reading()) {
        voice_.setClip(clip);
        voice_.setVolume(volume);
        voice_.setPitch(pitch);
        voice_.setLoop(loop);
        voice_.setSpatialBlend(blend);
        voice_.setOutputAudioMixerGroup(group);
        voice_.setMute(mute);
        try {
            voice_.setDistances(minDistance, maxDistance);
        } catch (const std::invalid_argument& e) {
            // The setter checks both distances before storing either, so a pair such as min 5, max
            // 2 leaves the old ones in place and is reported under _minDistance whichever value is
            // at fault.
            io.fail("_minDistance", e.what());
        }
    }
}

float AudioListener::volume() {
    AudioDevice* device = AudioDevice::current();
    return device ? device->listenerVolume() : 1.0f;
}

void AudioListener::setVolume(float volume) { AudioDevice::require().setListenerVolume(volume); }

AudioListener* AudioListener::active() {
    auto* system = AudioSystem::find();
    return system ? system->listener() : nullptr;
}

void AudioListener::onEnable() {
    AudioSystem::get().listenerEnabled(this);
    syncPose();
}

void AudioListener::onDisable() {
    if (auto* system = AudioSystem::find()) system->listenerDisabled(this);
}

void AudioListener::syncPose() {
    if (AudioDevice* device = AudioDevice::current()) device->setListener(transform().position(), transform().rotation());
}

void AudioSystem::add(AudioSource* source) {
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void AudioSystem::remove(AudioSource* source) { sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end()); }

void AudioSystem::listenerEnabled(AudioListener* listener) {
    // Removing first keeps a listener from being listed twice and moves it to the back. With A
    // then B enabled, B hears; disabling B hands hearing back to A.
    listenerDisabled(listener);
    listeners_.push_back(listener);
}

void AudioSystem::listenerDisabled(AudioListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void AudioSystem::frameStage(FrameStage stage) {
    if (stage != FrameStage::Render) return;
    AudioDevice* device = AudioDevice::current();
    if (!device) return;  // nothing has played yet
    // The listener goes first so that a source moved this frame is placed against the new pose,
    // not the last one.
    if (AudioListener* l = listener()) l->syncPose();
    for (AudioSource* s : sources_)
        if (s->isActiveAndEnabled()) s->syncPosition();
    // Unscaled time keeps sound running at its own speed while game time is slowed or stopped.
    device->advance(Runtime::current().unscaledDeltaTime());
}

} // namespace rt
