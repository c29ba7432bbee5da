#include "framework/audio/music_so.h"
#include "framework/audio/audio_run_state.h"
#include "framework/core/dispatcher.h"
#include "platform/assets/type_registry.h"
#include "platform/audio/audio_source.h"
#include "platform/log/log.h"
#include "platform/routines/routine.h"
#include "platform/tween/tween.h"

RT_REGISTER_RECORD_AS(TolvarLib::MusicSO, "MusicSO")

namespace TolvarLib {

namespace {

std::string volumeText(float v) { return std::to_string(v); }

rt::Routine fadeInMonitor(rt::Ref<rt::AudioSource> source, float target) {
    while (source && source->volume() < target) {
        rt::Log::info("************ FadeIn Volume: " + volumeText(source->volume()));
        co_await rt::nextFrame();
    }
    if (!source) co_return;
    rt::Log::info("************ FadeIn Completed music: " + std::string(source->clip() ? source->clip()->name() : "") +
                  " Volume: " + volumeText(source->volume()));
}

// Watches until the source is quiet (faded to nothing or stopped).
rt::Routine fadeOutMonitor(rt::Ref<rt::AudioSource> source, float startVolume) {
    while (source && source->isPlaying() && source->volume() > 0.0f) {
        rt::Log::info("************ FadeOut Volume: " + volumeText(source->volume()));
        co_await rt::nextFrame();
    }
    if (!source) co_return;
    rt::Log::info("************ FadeOut Completed music: " + std::string(source->clip() ? source->clip()->name() : "") +
                  " Volume: " + volumeText(source->volume()));
}

void startMonitor(rt::Routine routine) {
    if (Dispatcher* d = SingletonDontDestroy<Dispatcher>::instance()) rt::startRoutine(*d, std::move(routine));
}

} // namespace

void MusicSO::cache() {
    if (_music || _cacheTried) return;
    _cacheTried = true;
    try {
        _music = rt::AudioClip::tryLoad(assetFullPath());
        if (!_music) rt::Log::warning("[MusicSO::cache] no music '" + assetFullPath() + "' (.ogg or .wav) under " + rt::AudioClip::assetRoot());
    } catch (const std::exception& e) {
        rt::Log::error(std::string("[MusicSO::cache] Error: ") + e.what());
    }
}

void MusicSO::play(rt::AudioSource* source) {
    cache();
    if (!source) return;
    source->setClip(_music);
    source->setVolume(_volume);
    source->setPitch(_pitch);
    source->setLoop(_loop);
    if (_music) AudioRunState::countPlay(name());
    source->play();
}

void MusicSO::stop(rt::AudioSource* source) {
    if (source) source->stop();
}

void MusicSO::pause(rt::AudioSource* source) {
    if (source) source->pause();
}

void MusicSO::resume(rt::AudioSource* source) {
    if (source) source->play();
}

void MusicSO::fadeIn(float duration, rt::AudioSource* source, std::function<void()> onComplete) {
    if (!source) return;
    float target = source->volume();
    source->setVolume(0.0f);
    rt::Ref<rt::AudioSource> ref(source);
    startMonitor(fadeInMonitor(ref, target));
    rt::Tween::to<float>(*source, [ref] { return ref ? ref->volume() : 0.0f; },
                         [ref](float v) { if (ref) ref->setVolume(v); }, _volume, duration)
        .setEase(rt::Ease::InExpo)
        .onComplete([onComplete] { if (onComplete) onComplete(); });
}

void MusicSO::fadeOut(float duration, rt::AudioSource* source, std::function<void()> onComplete) {
    if (!source) return;
    rt::Ref<rt::AudioSource> ref(source);
    startMonitor(fadeOutMonitor(ref, source->volume()));
    rt::Tween::to<float>(*source, [ref] { return ref ? ref->volume() : 0.0f; },
                         [ref](float v) { if (ref) ref->setVolume(v); }, 0.0f, duration)
        .setEase(rt::Ease::InExpo)
        .onComplete([ref, onComplete] {
            if (ref) ref->stop();
            if (onComplete) onComplete();
        });
}

} // namespace TolvarLib
