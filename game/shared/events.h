// The game's event names; each is a string equal to its own name.
#pragma once

struct Events {
    static constexpr const char* UI_JELLY_STATE_CHANGED = "UI_JELLY_STATE_CHANGED";
    static constexpr const char* UI_JELLY_STATE_PRESSED = "UI_JELLY_STATE_PRESSED";
    static constexpr const char* RACER_REACHED_COMPLETE = "RACER_REACHED_COMPLETE";
    static constexpr const char* PLAYER_REACHED_COMPLETE = "PLAYER_REACHED_COMPLETE";
    static constexpr const char* ENEMY_REACHED_COMPLETE = "ENEMY_REACHED_COMPLETE";
    static constexpr const char* PLAYER_WIN = "PLAYER_WIN";
    static constexpr const char* PLAYER_LOSE = "PLAYER_LOSE";
    static constexpr const char* LEVEL_LOADED = "LEVEL_LOADED";
    static constexpr const char* LEVEL_STARTED = "LEVEL_STARTED";
    static constexpr const char* LEVEL_COMPLETED = "LEVEL_COMPLETED";
    static constexpr const char* LEVEL_FAILED = "LEVEL_FAILED";
    static constexpr const char* UI_START_PRESSED = "UI_START_PRESSED";
    static constexpr const char* SETTINGS_SOUND_STATE_CHANED = "SETTINGS_SOUND_STATE_CHANED";
    static constexpr const char* ON_JOB_SCENE_CHANGE = "ON_JOB_SCENE_CHANGE";
    // A racer went through a gate or crashed into one; the payload is the racer (for sound and feel).
    static constexpr const char* RACER_PASSED_GATE = "RACER_PASSED_GATE";
    static constexpr const char* RACER_CRASHED_GATE = "RACER_CRASHED_GATE";
    // The colour-blind cue choice changed; the payload (bool) is the new choice.
    static constexpr const char* SETTINGS_COLOR_BLIND_CHANGED = "SETTINGS_COLOR_BLIND_CHANGED";
};
