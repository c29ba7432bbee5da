// What the player hears and feels: designer data maps the game's events to a
// sound, a haptic kind and a music change, one entry per event. Sounds play on
// the audio manager's pooled sources; music plays on this object's source and
// cross-fades with the music asset's fades. A stepped entry (the shape
// change) plays only when its rounded value moves, with a pitch that follows
// the value, so dragging across shapes ticks upward and downward. Effects are
// lent by the scene's effect factory and go back to its pool when done.
#pragma once
#include "framework/animation/animator_component.h"
#include "framework/audio/basic_audio_so.h"
#include "framework/audio/music_so.h"
#include "framework/core/event.h"
#include "framework/core/ranged_float.h"
#include "framework/haptics/haptic_types.h"
#include "framework/vfx/vfx_types.h"
#include "game/race/racer_type.h"
#include "platform/scene/component.h"
#include <memory>
#include <string>
#include <vector>

class JellyRacer;

// Documents name the feedback kinds ("FeedbackLight"), checked at load.
RT_ENUM_NAMES(TolvarLib::HapticFeedbackType, "FeedbackLight", "FeedbackMedium", "FeedbackHeavy", "FeedbackSuccess",
              "FeedbackWarning", "FeedbackError", "FeedbackSelection")

// The payload type the entry's event is sent with.
enum class FeedbackPayload : int { None = 0, Int = 1, Float = 2, Bool = 3, Racer = 4 };
RT_ENUM_NAMES(FeedbackPayload, "None", "Int", "Float", "Bool", "Racer")

struct FeedbackEntry : rt::Serializable {
    std::string _event;
    FeedbackPayload _payload = FeedbackPayload::None;
    rt::OptionalEnum<RacerType> _racerType;  // Racer payloads: only this racer type; none for any
    std::shared_ptr<TolvarLib::BasicAudioSO> _sound;
    rt::OptionalEnum<TolvarLib::HapticFeedbackType> _haptic;
    int _pitchSteps = 0;
    TolvarLib::RangedFloat _stepPitch{1.0f};
    std::shared_ptr<TolvarLib::MusicSO> _music;  // switch to this music
    bool _stopMusic = false;                     // fade the music out
    rt::OptionalEnum<TolvarLib::VFXType> _effect;  // a pooled effect played at the racer (the player's, for other payloads)
    std::string _trigger;  // fired on the component's animation; "" for none
    float _panTowardsRacer = 0;  // 0..1: the sound leans to the side the racer is on, seen from the player
    bool _whileRacing = false;   // only while the level is being played, not under the end screen
    FIELDS(_event, _payload, _racerType, _sound, _haptic, _pitchSteps, _stepPitch, _music, _stopMusic, _effect, _trigger,
           _panTowardsRacer, _whileRacing)

    int lastStep = -1;
};

class GameFeedback : public rt::Behaviour {
public:
    void awake() override;
    void start() override;
    void onEnable() override;
    void onDisable() override;

    // The music playing now (null for none).
    TolvarLib::MusicSO* currentMusic() const { return _current.get(); }

    std::vector<FeedbackEntry> _entries;
    std::shared_ptr<TolvarLib::MusicSO> _music;  // at start
    rt::Ref<rt::AudioSource> _musicSource;
    float _fadeSeconds = 0.6f;
    rt::Ref<TolvarLib::AnimatorComponent> _animation;  // an animated screen element
    std::string _animationState;                        // played on it at start
    FIELDS(_entries, _music, _musicSource, _fadeSeconds, _animation, _animationState)

private:
    void onNone(rt::Object*, const TolvarLib::Event<rt::Object*>& e);
    void onInt(rt::Object*, const TolvarLib::Event<int>& e);
    void onFloat(rt::Object*, const TolvarLib::Event<float>& e);
    void onBool(rt::Object*, const TolvarLib::Event<bool>& e);
    void onRacer(rt::Object*, const TolvarLib::Event<JellyRacer*>& e);
    void onSoundState(rt::Object*, const TolvarLib::Event<bool>& e);
    void fire(const std::string& eventName, FeedbackPayload payload, float value, JellyRacer* racer);
    void fire(FeedbackEntry& entry, float value, JellyRacer* racer);
    void playEffect(TolvarLib::VFXType kind, JellyRacer* racer);
    void switchMusic(const std::shared_ptr<TolvarLib::MusicSO>& music);
    bool soundOn() const;
    template <class T>
    void listen(bool add, FeedbackPayload payload, void (GameFeedback::*handler)(rt::Object*, const TolvarLib::Event<T>&));

    std::shared_ptr<TolvarLib::MusicSO> _current;
};
