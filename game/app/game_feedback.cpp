/*
 * Turns bus events into sounds, haptics, effects, animation triggers and music changes, as the
 * entries direct. While enabled it listens once per event name and payload type; typed handlers
 * reduce the payload to a number or a racer, the first fire() selects the matching entries and the
 * second plays them. Music goes through switchMusic(), which keeps the wanted track in _current
 * even with sound off, so that onSoundState() can start it later. The entries' events and payloads
 * must stay unchanged while enabled, because onDisable() works out the names to remove from them
 * again.
 */
#include "game/app/game_feedback.h"
#include "framework/audio/audio_manager.h"
#include "framework/core/listener_helpers.h"
#include "framework/haptics/haptic_manager.h"
#include "framework/vfx/factory.h"
#include "framework/vfx/vfx_component.h"
#include "game/race/jelly_racer.h"
#include "game/race/level_manager.h"
#include "game/race/player.h"
#include "platform/assets/type_registry.h"
#include "platform/audio/audio_source.h"
#include <cmath>
#include <set>

RT_REGISTER_COMPONENT(GameFeedback)

using namespace TolvarLib;

// Play-on-awake is turned off so the source starts nothing by itself; start() picks the first
// music.
void GameFeedback::awake() {
    if (!_musicSource) _musicSource = getComponent<rt::AudioSource>();
    if (rt::AudioSource* s = _musicSource.get()) s->setPlayOnAwake(false);
}

void GameFeedback::start() {
    switchMusic(_music);
    if (AnimatorComponent* a = _animation.get(); a && !_animationState.empty()) a->playAnimation(_animationState);
}

template <class T>
void GameFeedback::listen(bool add, FeedbackPayload payload, void (GameFeedback::*handler)(rt::Object*, const Event<T>&)) {
    // A set, because fire() already walks all entries: two entries sharing an event and payload
    // would otherwise register twice and each play twice per event.
    std::set<std::string> names;
    for (const FeedbackEntry& e : _entries)
        if (e._payload == payload) names.insert(e._event);
    for (const std::string& name : names) {
        if (add)
            addListener(*this, name, EventHandler<T>(this, handler));
        else
            removeListener(*this, name, EventHandler<T>(this, handler));
    }
}

void GameFeedback::onEnable() {
    listen<rt::Object*>(true, FeedbackPayload::None, &GameFeedback::onNone);
    listen<int>(true, FeedbackPayload::Int, &GameFeedback::onInt);
    listen<float>(true, FeedbackPayload::Float, &GameFeedback::onFloat);
    listen<bool>(true, FeedbackPayload::Bool, &GameFeedback::onBool);
    listen<JellyRacer*>(true, FeedbackPayload::Racer, &GameFeedback::onRacer);
    addListener(*this, AudioManager::SOUND_STATE_EVENT, EventHandler<bool>(this, &GameFeedback::onSoundState));
}

void GameFeedback::onDisable() {
    listen<rt::Object*>(false, FeedbackPayload::None, &GameFeedback::onNone);
    listen<int>(false, FeedbackPayload::Int, &GameFeedback::onInt);
    listen<float>(false, FeedbackPayload::Float, &GameFeedback::onFloat);
    listen<bool>(false, FeedbackPayload::Bool, &GameFeedback::onBool);
    listen<JellyRacer*>(false, FeedbackPayload::Racer, &GameFeedback::onRacer);
    removeListener(*this, AudioManager::SOUND_STATE_EVENT, EventHandler<bool>(this, &GameFeedback::onSoundState));
}

void GameFeedback::onNone(rt::Object*, const Event<rt::Object*>& e) { fire(e.eventName(), FeedbackPayload::None, 0, nullptr); }
void GameFeedback::onInt(rt::Object*, const Event<int>& e) {
    fire(e.eventName(), FeedbackPayload::Int, static_cast<float>(e.data()), nullptr);
}
void GameFeedback::onFloat(rt::Object*, const Event<float>& e) { fire(e.eventName(), FeedbackPayload::Float, e.data(), nullptr); }
void GameFeedback::onBool(rt::Object*, const Event<bool>& e) { fire(e.eventName(), FeedbackPayload::Bool, e.data() ? 1.0f : 0.0f, nullptr); }
void GameFeedback::onRacer(rt::Object*, const Event<JellyRacer*>& e) { fire(e.eventName(), FeedbackPayload::Racer, 0, e.data()); }

void GameFeedback::fire(const std::string& eventName, FeedbackPayload payload, float value, JellyRacer* racer) {
    const LevelManager* level = LevelManager::instance();
    // A scene without a level manager counts as racing, so _whileRacing entries still play there.
    const bool racing = !level || level->levelState() == LevelState::PLAYING;
    for (FeedbackEntry& entry : _entries) {
        // The payload is compared too, since one event name may appear in entries of different
        // payload types, each served by its own handler.
        if (entry._event != eventName || entry._payload != payload) continue;
        if (entry._whileRacing && !racing) continue;
        // An entry that names a racer type also rejects an event whose racer is null.
        if (payload == FeedbackPayload::Racer && entry._racerType.has() &&
            (!racer || racer->racerType() != entry._racerType.get()))
            continue;
        fire(entry, value, racer);
    }
}

namespace {
// -1 when the racer is to the player's left, 1 to the right, 0 for the player itself.
float sideOf(const JellyRacer& racer) {
    Player* player = rt::findObjectOfType<Player>();
    if (!player || player->jellyRacer() == &racer) return 0;
    // Only the sign of the projection on the player's right axis matters: with right at (1, 0, 0),
    // the player at x = 1 and the racer at x = -2, it is -3, giving -1.
    const float across = rt::Vector3::dot(racer.transform().position() - player->transform().position(),
                                          player->transform().right());
    return across > 0 ? 1.0f : across < 0 ? -1.0f : 0.0f;
}
} // namespace

void GameFeedback::fire(FeedbackEntry& entry, float value, JellyRacer* racer) {
    if (entry._pitchSteps > 0) {
        // Values of 1.6 and 2.3 both round to step 2, so the second returns here and skips the
        // whole entry, haptic and effect included.
        int step = static_cast<int>(std::lround(value));
        if (step == entry.lastStep) return;
        bool first = entry.lastStep < 0;
        entry.lastStep = step;
        if (first) return;  // the starting value is no change
        if (entry._sound) {
            // With 4 steps and a pitch range of 1.0 to 1.5, step 2 gives t = 0.5 and pitch 1.25;
            // steps above 4 stay at 1.5.
            float t = std::clamp(static_cast<float>(step) / static_cast<float>(entry._pitchSteps), 0.0f, 1.0f);
            entry._sound->setPitch(entry._stepPitch.minValue + (entry._stepPitch.maxValue - entry._stepPitch.minValue) * t);
        }
    }
    if (entry._sound)
        if (AudioManager* m = AudioManager::instance()) {
            // The pitch is set before this call, while the source to pan is asked for after it.
            m->play(entry._sound.get(), false);
            if (rt::AudioSource* source = entry._sound->source(); source && entry._panTowardsRacer != 0 && racer)
                source->setPanStereo(entry._panTowardsRacer * sideOf(*racer));
        }
    if (entry._haptic.has()) HapticManager::Feedback(entry._haptic.get());
    if (entry._effect.has()) playEffect(entry._effect.get(), racer);
    if (AnimatorComponent* a = _animation.get(); a && !entry._trigger.empty()) a->setTrigger(entry._trigger);
    if (entry._music) switchMusic(entry._music);
    // Runs last, so an entry with both music and stop set ends with no current music.
    if (entry._stopMusic) switchMusic(nullptr);
}

// Without a racer in the payload the player's is used; with neither, no effect is taken from the
// factory.
void GameFeedback::playEffect(VFXType kind, JellyRacer* racer) {
    if (!racer)
        if (Player* player = rt::findObjectOfType<Player>()) racer = player->jellyRacer();
    if (!racer) return;
    rt::GameObject* effect = FactoryProducer::factory(FactoryType::VFX)->getEntity(static_cast<int>(kind));
    if (!effect) return;
    // The effect is placed and shaped before it plays.
    effect->transform().setPosition(racer->transform().position());
    racer->shapeEffect(*effect);
    if (auto* vfx = effect->getComponent<VFXComponent>()) vfx->play();
}

// A missing audio manager counts as sound off, which keeps switchMusic() from starting a track.
bool GameFeedback::soundOn() const {
    AudioManager* m = AudioManager::instance();
    return m && m->isSoundOn();
}

void GameFeedback::switchMusic(const std::shared_ptr<MusicSO>& music) {
    rt::AudioSource* source = _musicSource.get();
    // Asking for the track already current changes nothing, so it is not restarted.
    if (!source || music == _current) return;
    std::shared_ptr<MusicSO> previous = _current;
    // Set before any fade, because startNext reads _current when it runs: a switch made during the
    // fade-out decides what starts. Null leaves silence.
    _current = music;
    MusicSO::stopFade(source);  // a fade still running belongs to an earlier switch
    // The callback can outlive this call, so it holds checked references and gives up if the
    // component or source is gone.
    rt::Ref<GameFeedback> self(this);
    auto startNext = [self, source = rt::Ref<rt::AudioSource>(source)] {
        if (!self || !source || !self->_current || !self->soundOn()) return;
        self->_current->play(source.get());
        self->_current->fadeIn(self->_fadeSeconds, source.get());
    };
    // With nothing audible to fade out, the next track starts at once.
    if (previous && source->isPlaying())
        previous->fadeOut(_fadeSeconds, source, startNext);
    else
        startNext();
}

// Sound off stops the track but keeps _current, so sound on can fade the same one in again; a
// source already playing is left alone.
void GameFeedback::onSoundState(rt::Object*, const Event<bool>& e) {
    rt::AudioSource* source = _musicSource.get();
    if (!source || !_current) return;
    if (!e.data())
        _current->stop(source);
    else if (!source->isPlaying()) {
        _current->play(source);
        _current->fadeIn(_fadeSeconds, source);
    }
}
