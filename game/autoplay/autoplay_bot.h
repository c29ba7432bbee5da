// The autoplay bot: plays the game through the real input path, as a player
// would. It taps the start control and the level-complete buttons, and before
// each gate drags to a shape the gate accepts (it reads the gate's accepted
// shapes, as a player reads the opening). The first time it meets a gate it
// picks a wrong shape with the miss rate's chance; after a crash it picks right,
// so every race ends. It also keeps the per-level results for the summary.
#pragma once
#include "platform/assets/fields.h"
#include "platform/math/vector.h"
#include "platform/object/object.h"
#include <optional>
#include <set>
#include <string>
#include <vector>

class JellyRacer;
class LevelGenerator;
class LevelManager;
class Obstacle;
class Player;

namespace rt {
class GameObject;
}

class AutoplayBot {
public:
    struct LevelResult {
        int level = 0;
        std::string outcome;  // "win" or "lose"
        float seconds = 0;
        int passes = 0;
        int crashes = 0;
        int enemyPasses = 0;
        int enemyCrashes = 0;
        float gateVisibleFraction = 0;  // share of the player's racing frames with a next gate
    };

    // Strokes: drags measured by the drag factor. Markers: presses at the slider's
    // indicator and lets go on the marker of the wanted shape, as a player aims.
    // Idle: taps start and the end buttons but never steers.
    enum class Aim { Strokes, Markers, Idle };

    AutoplayBot(float missRate, std::optional<int> levels, Aim aim = Aim::Strokes);
    // On the menu, before playing: open the skins screen, tap this skin's card, close it.
    void setSkinToTap(std::optional<int> skinId) { skinToTap_ = skinId; }

    // Once per frame, before the frame runs: looks at the game and queues gestures.
    void beforeFrame();
    // True once the wanted number of levels has finished (and the end screen had a moment).
    bool finished() const { return finished_; }
    const std::vector<LevelResult>& results() const { return results_; }
    void writeSummary(rt::Json& summary) const;
    // The saved level number as the progress file on disk holds it ("saved_level"; null when none is readable).
    static void writeSavedLevel(rt::Json& summary);
    // "player_state": the player's shape index (0..4) in the running race, or null.
    static void writePlayerState(rt::Json& summary);
    // "skins": the worn skin's id, the ids bought (as the game holds them) and the colour
    // the scene's jelly wears; null without the record.
    static void writeSkins(rt::Json& summary);

    // The player shape index (0..4) the bot would choose for a gate: passing, the
    // whole shape nearest to `current`; or, when `wrong`, a whole shape that does
    // not pass (none when every shape passes).
    static std::optional<float> chooseIndex(const Obstacle& gate, const Player& player, float current, bool wrong);

private:
    void onNewLevel(LevelGenerator& generator);
    void drive(Player& player, JellyRacer& racer);
    void dragTo(const Player& player, float target);
    bool dragToMarker(float target);
    void tapObject(const rt::GameObject& object);
    bool tapButtonNamed(const std::string& name);
    // One step of the visit to the skins screen; true while it is not over.
    bool visitSkins();

    float missRate_;
    Aim aim_;
    std::optional<int> levels_;
    rt::Ref<LevelGenerator> generator_;
    rt::Ref<LevelManager> manager_;
    rt::Ref<Obstacle> plannedFor_;
    std::set<uint64_t> metGates_;
    std::set<uint64_t> crashedGates_;
    int lastCrashCount_ = 0;
    bool missing_ = false;
    int corrections_ = 0;
    int racingFrames_ = 0;
    int gateFrames_ = 0;
    float levelStart_ = 0;
    float completeAt_ = -1;
    float menuSince_ = -1;
    bool startTapped_ = false;
    bool playTapped_ = false;
    bool buttonTapped_ = false;
    bool recorded_ = false;
    bool finished_ = false;
    std::optional<int> skinToTap_;
    int skinsStep_ = 0;  // 0: open the screen, 1: tap the card, 2: close, 3: done
    std::vector<LevelResult> results_;
};
