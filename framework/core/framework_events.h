// Ready-made framework events. Each carries a class-wide EventName equal to
// its own class name; events without an argument carry the payload 0.
#pragma once
#include "framework/core/event.h"
#include <string>

// The base constructor receives EventName, so an event passed on as Event<Type> keeps both its
// name and payload. #Name holds only the bare class name, without its namespace, so two events
// with the same Name in different namespaces would share one bus name. Type must contain no
// top-level comma, because the preprocessor would split it into two arguments.
#define TOLVAR_EVENT(Name, Type, arg)                                              \
    class Name : public ::TolvarLib::Event<Type> {                                 \
    public:                                                                        \
        static inline const std::string EventName = #Name;                         \
        explicit Name(Type arg) : ::TolvarLib::Event<Type>(EventName, std::move(arg)) {} \
    };
// The payload is still an int, so listeners need an EventHandler<int> and read 0 from data().
#define TOLVAR_EVENT0(Name)                                                        \
    class Name : public ::TolvarLib::Event<int> {                                  \
    public:                                                                        \
        static inline const std::string EventName = #Name;                         \
        Name() : ::TolvarLib::Event<int>(EventName, 0) {}                          \
    };

namespace TolvarLib::GenericEvents {
// The payload type fixes the handler type: ComboResetEvent(7) has the name "ComboResetEvent" and
// data() 7 for an EventHandler<int>, while a ScoreGainedEvent needs an EventHandler<float>.
TOLVAR_EVENT(ComboResetEvent, int, lastComboCount)
TOLVAR_EVENT(GoldGainedEvent, int, goldCount)
TOLVAR_EVENT(LevelCompleteEvent, int, level)
TOLVAR_EVENT(LevelFailedEvent, int, level)
TOLVAR_EVENT(StageCompleteEvent, int, level)
TOLVAR_EVENT(StartedLevelEvent, int, level)
TOLVAR_EVENT(LoadedLevelEvent, int, level)
TOLVAR_EVENT(PlayerDeadEvent, int, level)
TOLVAR_EVENT(PlayerRespawnEvent, int, level)
TOLVAR_EVENT(MasterVolumeChanged, int, masterVolume)
TOLVAR_EVENT(EffectsVolumeChanged, int, effectsVolume)
TOLVAR_EVENT(MusicVolumeChanged, int, musicVolume)
TOLVAR_EVENT0(ComboGainedEvent)
TOLVAR_EVENT0(NextLevelClickedEvent)
TOLVAR_EVENT0(RestartLevelClickedEvent)
TOLVAR_EVENT0(BackToMenuEvent)
TOLVAR_EVENT0(EnteredShopEvent)
TOLVAR_EVENT0(ClosedShopEvent)
TOLVAR_EVENT0(ClosedGameEvent)
TOLVAR_EVENT0(EnteredMainMenuEvent)
TOLVAR_EVENT0(ClosedMainMenuEvent)
TOLVAR_EVENT0(LoadCompleteEvent)
TOLVAR_EVENT(ScoreGainedEvent, float, scoreGained)
TOLVAR_EVENT(LevelProgressEvent, float, percent)
TOLVAR_EVENT(StageProgressEvent, float, percent)
TOLVAR_EVENT(LanguageChanged, std::string, newLanguageCode)
} // namespace TolvarLib::GenericEvents

namespace TolvarLib::AdEvents {
// These share the type Event<int>, so one handler can serve several of them and tell them apart by
// eventName().
TOLVAR_EVENT0(BannerShow)
TOLVAR_EVENT0(BannerHide)
TOLVAR_EVENT0(BannerApplicationLeave)
TOLVAR_EVENT0(InterstitialOpen)
TOLVAR_EVENT0(InterstitialClose)
TOLVAR_EVENT0(InterstitialApplicationLeave)
TOLVAR_EVENT0(VideoOpen)
TOLVAR_EVENT0(VideoNotRewarded)
TOLVAR_EVENT0(VideoRewarded)
TOLVAR_EVENT0(VideoCompleted)
TOLVAR_EVENT0(VideoApplicationLeave)
} // namespace TolvarLib::AdEvents

namespace TolvarLib::SocialEvents {
// The bool payload makes this an Event<bool>; an EventHandler<int> that fits the other events here
// does not accept it.
TOLVAR_EVENT(GameServiceLogin, bool, success)
TOLVAR_EVENT0(ShowingLeaderboard)
TOLVAR_EVENT0(ShowingAchievements)
TOLVAR_EVENT0(SharedGame)
} // namespace TolvarLib::SocialEvents

#undef TOLVAR_EVENT
#undef TOLVAR_EVENT0
