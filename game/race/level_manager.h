// The level's flow (a scene singleton): STARTING after a level is loaded,
// PLAYING once start is pressed, COMPLETE when the player's racer reaches the
// finish. The player wins when no other racer arrived before it. Every step
// is announced on the event bus.
#pragma once
#include "framework/core/event.h"
#include "framework/core/singleton.h"
#include "game/race/level_state.h"
#include "platform/scene/component.h"
#include "platform/object/object.h"
#include <vector>

class JellyRacer;

class LevelManager : public TolvarLib::BaseSingleton<LevelManager> {
public:
    LevelState levelState() const { return _levelState; }
    // Racers that reached the finish, in arrival order (empty handles for destroyed ones).
    const std::vector<rt::Ref<JellyRacer>>& completedRacers() const { return _completedRacers; }

    void onRacerComplete(rt::Object* sender, const TolvarLib::Event<JellyRacer*>& eventData);
    void onLevelLoaded(rt::Object* sender, const TolvarLib::Event<int>& eventData);
    void onStartPressed(rt::Object* sender, const TolvarLib::Event<rt::Object*>& eventData);

    void onEnable() override;
    void onDisable() override;
    // Counts the race's time; past the limit the rival heads for the finish.
    void update() override;

    // Seconds of racing after which the rival stops waiting and drives to the
    // finish; its arrival then ends the level as lost. 0: no limit.
    float rivalFinishesAfter() const { return _rivalFinishesAfter; }
    void setRivalFinishesAfter(float seconds) { _rivalFinishesAfter = seconds; }
    float raceSeconds() const { return _raceSeconds; }
    // How far ahead of the player the rival was when it finished (0 until it has).
    float rivalLead() const { return _rivalLead; }

private:
    void send(const char* eventName);
    void sendLevelIndex(const char* eventName);

    LevelState _levelState = LevelState::STARTING;
    std::vector<rt::Ref<JellyRacer>> _completedRacers;
    float _rivalFinishesAfter = 0;
    float _raceSeconds = 0;
    float _rivalLead = 0;

    FIELDS(_rivalFinishesAfter)
};
