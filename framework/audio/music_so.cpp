#include "framework/audio/music_so.h"
#include "framework/audio/audio_run_state.h"
#include "framework/core/dispatcher.h"
#include "platform/assets/type_registry.h"
#include "platform/audio/audio_source.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/tween/tween.h"

RT_REGISTER_RECORD_AS(TolvarLib::MusicSO, "MusicSO")

namespace TolvarLib {

namespace {

std::string volumeText(float v) { return std::to_string(v); }
std::string clipName(const rt::AudioSource& source) { return source.clip() ? source.clip()->name() : ""; }
const char* fadeText(bool fadingIn) { return fadingIn ? "************ FadeIn" : "************ FadeOut"; }

// A fade-in is watched until the volume reaches its target; a fade-out until the
// source is quiet (faded to nothing or stopped).
bool stillFading(rt::AudioSource* s, bool fadingIn, float target) {
    // A destroyed source ends the watch; logFadeDone then writes nothing either.
    if (!s) return false;
    bool watching = fadingIn ? s->volume() < target : s->isPlaying() && s->volume() > 0.0f;
    if (watching) rt::Log::info(std::string(fadeText(fadingIn)) + " Volume: " + volumeText(s->volume()));
    return watching;
}

void logFadeDone(rt::AudioSource* s, bool fadingIn) {
    if (s) rt::Log::info(std::string(fadeText(fadingIn)) + " Completed music: " + clipName(*s) + " Volume: " + volumeText(s->volume()));
}

// Watches one fade from the dispatcher's persistent object, once a frame, and
// removes itself when the fade is over. (A per-frame component rather than a
// routine: the fuzzing build's coverage pass cannot compile coroutines here.)
class MusicFadeMonitor : public rt::Behaviour {
public:
    rt::Ref<rt::AudioSource> source;
    bool fadingIn = true;
    float target = 0;
    bool ended = false;
    void update() override {
        if (ended || stillFading(source.get(), fadingIn, target)) return;
        logFadeDone(source.get(), fadingIn);
        end();
    }
    void end() {
        ended = true;
        rt::destroy(*this);
    }
};

void startMonitor(rt::AudioSource* source, bool fadingIn, float target) {
    Dispatcher* d = SingletonDontDestroy<Dispatcher>::instance();
    // Without a dispatcher the fade just goes unlogged, because the tween does not depend on the
    // monitor.
    if (!d) return;
    auto& m = d->gameObject().addComponent<MusicFadeMonitor>();
    m.source = source;
    m.fadingIn = fadingIn;
    m.target = target;
    m.update();  // the first check is at once, as a routine's first step would be
}

} // namespace

void MusicSO::cache() {
    if (_music || _cacheTried) return;
    // Set before the attempt, so a missing or damaged file is tried and logged once and not again
    // at every play.
    _cacheTried = true;
    try {
        _music = rt::AudioClip::tryLoad(assetFullPath());
        if (!_music) rt::Log::warning("[MusicSO::cache] no music '" + assetFullPath() + "' (.ogg or .wav) under " + rt::AudioClip::assetRoot());
    } catch (const std::exception& e) {
        rt::Log::error(std::string("[MusicSO::cache] Error: ") + e.what());
    }
}

void MusicSO::play(rt::AudioSource* source) {
    // Comes before the source check, so a call with a null source still loads the clip.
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
    // Read before the volume is zeroed, or the monitor would get a target of 0 and stop at once.
    // The tween itself ends at _volume, which is also the source's volume right after play.
    float target = source->volume();
    source->setVolume(0.0f);
    rt::Ref<rt::AudioSource> ref(source);
    // Started after the volume is set to 0, since its immediate first check would otherwise find
    // the target already reached.
    startMonitor(source, true, target);
    // The tween callbacks hold a reference that turns null with the source, so a late step does
    // nothing.
    rt::Tween::to<float>(*source, [ref] { return ref ? ref->volume() : 0.0f; },
                         [ref](float v) { if (ref) ref->setVolume(v); }, _volume, duration)
        .setEase(rt::Ease::InExpo)
        .onComplete([onComplete] { if (onComplete) onComplete(); });
}

void MusicSO::stopFade(rt::AudioSource* source) {
    if (!source) return;
    rt::Tween::killAll(*source);
    // Nothing will move the volume now: a monitor left waiting would log every frame.
    if (Dispatcher* d = SingletonDontDestroy<Dispatcher>::instance())
        for (MusicFadeMonitor* m : d->gameObject().getComponents<MusicFadeMonitor>())
            if (!m->ended && m->source.get() == source) m->end();
}

void MusicSO::fadeOut(float duration, rt::AudioSource* source, std::function<void()> onComplete) {
    if (!source) return;
    rt::Ref<rt::AudioSource> ref(source);
    startMonitor(source, false, source->volume());
    rt::Tween::to<float>(*source, [ref] { return ref ? ref->volume() : 0.0f; },
                         [ref](float v) { if (ref) ref->setVolume(v); }, 0.0f, duration)
        .setEase(rt::Ease::InExpo)
        .onComplete([ref, onComplete] {
            // Stopped before the callback runs, so the callback can start other music on the same
            // source. The volume stays at 0 afterwards: play sets it again, resume does not.
            if (ref) ref->stop();
            if (onComplete) onComplete();
        });
}

} // namespace TolvarLib
