#include "game/autoplay/autoplay_bot.h"
#include "framework/data/data_so.h"
#include "game/race/game_data.h"
#include "platform/assets/assets.h"
#include "game/race/jelly_racer.h"
#include "game/race/level_generator.h"
#include "game/race/level_manager.h"
#include "game/race/obstacle.h"
#include "game/race/player.h"
#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "platform/math/random.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/game_object.h"
#include "platform/ui/rect_transform.h"
#include <cmath>

using namespace rt;

namespace {

// Seconds the level-complete screen stays up before the bot moves on.
constexpr float kEndScreenSeconds = 1.5f;
// Seconds the main menu shows before the bot taps start.
constexpr float kMenuSeconds = 0.5f;
constexpr float kDragSeconds = 0.2f;

std::pair<JellyState, JellyState> shapesAt(const Player& player, int index) {
    const auto& states = player.levelData()->jellyStates();
    const float n = static_cast<float>(states.size());
    // The racer's wrap of half the player's index (see JellyRacer::setCurrentStateIndex).
    float r = std::fmod(static_cast<float>(index) * 0.5f, n - 0.5f);
    size_t i1 = static_cast<size_t>(r), i2 = static_cast<size_t>(r + 0.5f);
    i1 = std::min(i1, states.size() - 1);
    i2 = std::min(i2, states.size() - 1);
    return {states[i1]->jellyState(), states[i2]->jellyState()};
}

} // namespace

AutoplayBot::AutoplayBot(float missRate, std::optional<int> levels) : missRate_(missRate), levels_(levels) {}

std::optional<int> AutoplayBot::chooseIndex(const Obstacle& gate, const Player& player, float current, bool wrong) {
    std::optional<int> best;
    float bestDistance = 1e9f;
    for (int p = 0; p <= 4; p += 2) {
        auto [a, b] = shapesAt(player, p);
        if (gate.isPassable(a, b) == wrong) continue;
        float d = std::fabs(static_cast<float>(p) - current);
        if (d < bestDistance) best = p, bestDistance = d;
    }
    if (best || wrong) return best;
    // No whole shape passes: try the blends between two shapes.
    for (int p = 1; p <= 3; p += 2) {
        auto [a, b] = shapesAt(player, p);
        if (gate.isPassable(a, b)) return p;
    }
    return std::nullopt;
}

void AutoplayBot::onNewLevel(LevelGenerator& generator) {
    generator_ = &generator;
    plannedFor_.reset();
    metGates_.clear();
    crashedGates_.clear();
    lastCrashCount_ = 0;
    levelStart_ = Time::time();
    completeAt_ = -1;
    menuSince_ = Time::time();
    startTapped_ = buttonTapped_ = recorded_ = false;
}

void AutoplayBot::beforeFrame() {
    if (finished_) return;
    auto* generator = findObjectOfType<LevelGenerator>();
    if (!generator || !generator->player()) return;  // between scenes, or not built yet
    if (generator != generator_.get()) onNewLevel(*generator);

    auto* manager = findObjectOfType<LevelManager>();
    Player& player = *generator->player();
    JellyRacer* racer = player.jellyRacer();
    if (!manager || !racer) return;
    if (!ScriptedInput::instance().idle()) return;  // a gesture is still running

    switch (manager->levelState()) {
    case LevelState::STARTING:
        if (!startTapped_ && Time::time() - menuSince_ >= kMenuSeconds) {
            startTapped_ = true;
            levelStart_ = Time::time();
            if (!tapButtonNamed("StartButton"))
                ScriptedInput::instance().tap({Input::screenWidth() * 0.5f, Input::screenHeight() * 0.5f});
        }
        break;
    case LevelState::PLAYING: drive(player, *racer); break;
    case LevelState::COMPLETE: {
        if (!recorded_) {
            recorded_ = true;
            completeAt_ = Time::time();
            LevelResult r;
            auto* data = findObjectOfType<GameDataManager>();
            bool won = !manager->completedRacers().empty() && manager->completedRacers().front().get() == racer;
            // The saved level has already moved on for a win.
            r.level = data ? data->currentLevelNumber() - (won ? 1 : 0) : 0;
            r.outcome = won ? "win" : "lose";
            r.seconds = completeAt_ - levelStart_;
            r.passes = racer->passCount();
            r.crashes = racer->crashCount();
            results_.push_back(r);
        }
        if (Time::time() - completeAt_ < kEndScreenSeconds) break;
        if (levels_ && static_cast<int>(results_.size()) >= *levels_) {
            finished_ = true;
            break;
        }
        if (!buttonTapped_) buttonTapped_ = tapButtonNamed(results_.back().outcome == "win" ? "NextButton" : "ReplayButton");
        break;
    }
    }
}

void AutoplayBot::drive(Player& player, JellyRacer& racer) {
    Obstacle* gate = racer.nextObstacle();
    if (!gate) return;
    bool crashed = racer.crashCount() != lastCrashCount_;
    lastCrashCount_ = racer.crashCount();
    if (crashed && plannedFor_) crashedGates_.insert(plannedFor_->instanceId());
    if (gate == plannedFor_.get() && !crashed) return;
    plannedFor_ = gate;

    uint64_t id = gate->instanceId();
    bool firstMeeting = metGates_.insert(id).second;
    bool miss = firstMeeting && !crashedGates_.count(id) && missRate_ > 0 && Random::value() < missRate_;
    float current = player.currentStateIndex();
    std::optional<int> target = chooseIndex(*gate, player, current, miss);
    if (!target && miss) target = chooseIndex(*gate, player, current, false);
    if (target && std::fabs(static_cast<float>(*target) - current) > 1e-3f) dragTo(player, static_cast<float>(*target));
}

void AutoplayBot::dragTo(const Player& player, float target) {
    const float w = static_cast<float>(Input::screenWidth()), h = static_cast<float>(Input::screenHeight());
    float factor = player.changeStateMouseMoveFactor();
    if (factor <= 0) return;
    // One screen width of drag moves the index by the factor; long moves take several strokes.
    float remaining = (target - player.currentStateIndex()) * w / factor;
    auto& script = ScriptedInput::instance();
    const float maxStroke = w * 0.8f, y = h * 0.35f;
    while (std::fabs(remaining) > 0.5f) {
        float stroke = std::clamp(remaining, -maxStroke, maxStroke);
        float from = w * 0.5f - stroke * 0.5f;
        script.drag({from, y}, {from + stroke, y}, kDragSeconds).waitFrames(1);
        remaining -= stroke;
    }
}

void AutoplayBot::tapObject(const GameObject& object) {
    Vector2 p{Input::screenWidth() * 0.5f, Input::screenHeight() * 0.5f};
    if (auto* rect = object.getComponent<RectTransform>()) {
        Rect r = rect->screenRect();
        p = {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    }
    ScriptedInput::instance().tap(p);
}

bool AutoplayBot::tapButtonNamed(const std::string& name) {
    GameObject* button = GameObject::find(name);
    if (!button) return false;
    tapObject(*button);
    return true;
}

void AutoplayBot::writeSummary(Json& summary) const {
    Json levels = Json::array();
    for (auto& r : results_)
        levels.push_back({{"level", r.level}, {"outcome", r.outcome}, {"seconds", r.seconds}, {"passes", r.passes},
                          {"crashes", r.crashes}});
    summary["levels"] = levels;
}

void AutoplayBot::writeSavedLevel(Json& summary) {
    try {
        summary["saved_level"] = Assets::load<DataSO>("data/save/data")->level;
    } catch (const std::exception&) {
        summary["saved_level"] = nullptr;  // no progress record in this build's assets
    }
}
