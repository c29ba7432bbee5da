#include "game/autoplay/autoplay_bot.h"
#include "framework/data/data_so.h"
#include "framework/data/database.h"
#include "framework/data/nrbf_string.h"
#include "platform/storage/storage.h"
#include "game/race/game_data.h"
#include "platform/assets/assets.h"
#include "game/race/jelly_racer.h"
#include "game/race/level_generator.h"
#include "game/race/level_manager.h"
#include "game/race/obstacle.h"
#include "game/race/player.h"
#include "game/shop/jelly_skins.h"
#include "game/ui/ui_skins.h"
#include "game/ui/ui_slider.h"
#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "platform/runtime/shared_random.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/game_object.h"
#include "platform/render/renderer.h"
#include "platform/ui/rect_transform.h"
#include <cmath>

using namespace rt;

namespace {

// Seconds the level-complete screen stays up before the bot moves on.
constexpr float kEndScreenSeconds = 1.5f;
// Seconds the main menu shows before the bot taps start.
constexpr float kMenuSeconds = 0.5f;
constexpr float kDragSeconds = 0.2f;
constexpr int kMaxCorrections = 4;

// Player indices in the middle of each shape's range (a pure shape k spans
// [2k, 2k + 1), a blend of k and k + 1 spans [2k + 1, 2k + 2)); the last shape is
// reached by pushing the index to its clamp at 4. Aiming at the middle keeps a
// drag that lands a little short on the same shapes.
constexpr float kWholeTargets[] = {0.5f, 2.5f, 4.0f};
constexpr float kBlendTargets[] = {1.5f, 3.5f};

} // namespace

AutoplayBot::AutoplayBot(float missRate, std::optional<int> levels, Aim aim)
    : missRate_(missRate), aim_(aim), levels_(levels) {}

std::optional<float> AutoplayBot::chooseIndex(const Obstacle& gate, const Player& player, float current, bool wrong) {
    std::optional<float> best;
    float bestDistance = 1e9f;
    for (float p : player.snapIndices().empty() ? std::vector<float>(std::begin(kWholeTargets), std::end(kWholeTargets))
                                                : player.snapIndices()) {
        auto [a, b] = player.shapesAt(p);
        if (gate.isPassable(a, b) == wrong) continue;
        float d = std::fabs(p - current);
        if (d < bestDistance) best = p, bestDistance = d;
    }
    if (best || wrong) return best;
    // No whole shape passes: try the blends between two shapes.
    for (float p : kBlendTargets) {
        auto [a, b] = player.shapesAt(p);
        if (gate.isPassable(a, b)) return p;
    }
    return std::nullopt;
}

void AutoplayBot::onNewLevel(LevelGenerator& generator) {
    generator_ = &generator;
    manager_.reset();
    plannedFor_.reset();
    metGates_.clear();
    crashedGates_.clear();
    lastCrashCount_ = 0;
    racingFrames_ = gateFrames_ = 0;
    levelStart_ = Time::time();
    completeAt_ = -1;
    menuSince_ = Time::time();
    startTapped_ = buttonTapped_ = recorded_ = false;
}

void AutoplayBot::beforeFrame() {
    if (finished_) return;
    // The scene's objects are looked up once per level, not every frame.
    LevelGenerator* generator = generator_.get();
    if (!generator) generator = findObjectOfType<LevelGenerator>();
    if (!generator) {
        // The menu scene: its play button leads into the game.
        if (Runtime::current().activeScene().name() == "MainMenuScene" && ScriptedInput::instance().idle()) {
            if (menuSince_ < 0 || generator_) menuSince_ = Time::time(), generator_.reset(), playTapped_ = false;
            if (!playTapped_ && Time::time() - menuSince_ >= kMenuSeconds && !visitSkins())
                playTapped_ = tapButtonNamed("PlayButton");
        }
        return;
    }
    if (!generator->player()) return;  // not built yet
    if (generator != generator_.get()) onNewLevel(*generator);

    LevelManager* manager = manager_.get();
    if (!manager) manager_ = manager = findObjectOfType<LevelManager>();
    Player& player = *generator->player();
    JellyRacer* racer = player.jellyRacer();
    if (!manager || !racer) return;
    if (manager->levelState() == LevelState::PLAYING) {
        ++racingFrames_;
        if (racer->nextObstacle()) ++gateFrames_;
    }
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
            if (JellyRacer* enemy = generator->enemy() ? generator->enemy()->jellyRacer() : nullptr) {
                r.enemyPasses = enemy->passCount();
                r.enemyCrashes = enemy->crashCount();
            }
            r.gateVisibleFraction = racingFrames_ ? float(gateFrames_) / float(racingFrames_) : 0.0f;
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
    if (aim_ == Aim::Idle) return;
    Obstacle* gate = racer.nextObstacle();
    if (!gate) return;
    bool crashed = racer.crashCount() != lastCrashCount_;
    lastCrashCount_ = racer.crashCount();
    if (crashed && plannedFor_) crashedGates_.insert(plannedFor_->instanceId());
    if (gate != plannedFor_.get() || crashed) {
        plannedFor_ = gate;
        uint64_t id = gate->instanceId();
        bool firstMeeting = metGates_.insert(id).second;
        // Only a first meeting may miss; after a crash the bot always aims right.
        missing_ = firstMeeting && !crashedGates_.count(id) && missRate_ > 0 && Random::value() < missRate_;
        corrections_ = 0;
    }
    // Each gesture is checked when it has ended: a drag that landed on the wrong
    // shapes is followed by a correcting one.
    if (racer.nextObstaclePassable() == !missing_ || corrections_ >= kMaxCorrections) return;
    float current = player.currentStateIndex();
    std::optional<float> target = chooseIndex(*gate, player, current, missing_);
    if (!target && missing_) {
        missing_ = false;  // every shape passes this gate: nothing to miss with
        target = chooseIndex(*gate, player, current, false);
    }
    if (!target) return;
    ++corrections_;
    dragTo(player, *target);
}

namespace {
Vector2 screenCentre(const GameObject& object) {
    Vector2 p{Input::screenWidth() * 0.5f, Input::screenHeight() * 0.5f};
    if (auto* rect = object.getComponent<RectTransform>()) {
        Rect r = rect->screenRect();
        p = {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    }
    return p;
}
} // namespace

bool AutoplayBot::dragToMarker(float target) {
    UISlider* slider = findObjectOfType<UISlider>();
    Image* indicator = slider ? slider->selectionIndicator() : nullptr;
    if (!indicator) return false;
    for (const auto& ref : slider->shapeMarkers()) {
        UIShapeMarker* marker = ref.get();
        if (!marker || !marker->gameObject().activeInHierarchy() || marker->stateIndex() != target) continue;
        const Vector2 from = screenCentre(indicator->gameObject()), to = screenCentre(marker->gameObject());
        // Pressed above the slider (over the road, not on a button) at the indicator's x.
        const float y = Input::screenHeight() * 0.35f;
        ScriptedInput::instance().drag({from.x, y}, to, kDragSeconds).waitFrames(1);
        return true;
    }
    return false;
}

void AutoplayBot::dragTo(const Player& player, float target) {
    if (aim_ == Aim::Markers && dragToMarker(target)) return;
    const float w = static_cast<float>(Input::screenWidth()), h = static_cast<float>(Input::screenHeight());
    float factor = player.changeStateMouseMoveFactor();
    if (factor <= 0) return;
    // One screen width of drag moves the index by the factor; long moves take several strokes.
    // Past the ends the index clamps, so aiming at 4 overshoots a little on purpose.
    if (target >= 4.0f) target = 4.4f;
    if (target <= 0.0f) target = -0.4f;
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

void AutoplayBot::tapObject(const GameObject& object) { ScriptedInput::instance().tap(screenCentre(object)); }

bool AutoplayBot::visitSkins() {
    if (!skinToTap_ || skinsStep_ >= 3) return false;
    menuSince_ = Time::time();  // each step waits as a player looks
    if (skinsStep_ == 0) {
        if (tapButtonNamed("SkinsButton")) skinsStep_ = 1;
        else skinsStep_ = 3;  // no shop on this menu
    } else if (skinsStep_ == 1) {
        auto screens = findObjectsOfType<UISkinsScreen>();
        UISkinCard* card = screens.empty() ? nullptr : screens.front()->card(*skinToTap_);
        if (card) tapObject(card->gameObject());
        skinsStep_ = 2;
    } else {
        tapButtonNamed("SkinsCloseButton");
        skinsStep_ = 3;
    }
    return true;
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
                          {"crashes", r.crashes}, {"enemy_passes", r.enemyPasses}, {"enemy_crashes", r.enemyCrashes},
                          {"gate_visible_fraction", r.gateVisibleFraction}});
    summary["levels"] = levels;
}

void AutoplayBot::writePlayerState(Json& summary) {
    LevelGenerator* generator = findObjectOfType<LevelGenerator>();
    Player* player = generator ? generator->player() : nullptr;
    summary["player_state"] = player ? Json(player->currentStateIndex()) : Json(nullptr);
}

void AutoplayBot::writeSkins(Json& summary) {
    summary["skins"] = nullptr;
    try {
        auto owned = Assets::load<SkinsSO>("data/save/skins");
        summary["skins"] = {{"worn", owned->_worn}, {"owned", owned->_owned}, {"jelly_color", nullptr}};
        // The colour the scene's jelly is drawn in (the race's player, or the menu's).
        if (JellySkinWearer* wearer = findObjectOfType<JellySkinWearer>())
            if (MeshRenderer* r = wearer->_renderer.get(); r && r->sharedMaterial()) {
                const Color c = r->sharedMaterial()->color();
                summary["skins"]["jelly_color"] = {c.r, c.g, c.b, c.a};
            }
    } catch (const std::exception&) {
        // no skins record in this build's assets
    }
}

void AutoplayBot::writeSavedLevel(Json& summary) {
    // What the disk holds, read as the game reads it: a save that failed is not progress kept.
    summary["saved_level"] = nullptr;
    try {
        DataSO stored;
        stored.version = Assets::load<DataSO>("data/save/data")->version;
        const std::string path = TolvarLib::Database::saveFolder() + TolvarLib::Database::fileName(stored, 0);
        if (!rt::Storage::isFile(path)) return;
        TolvarLib::readStoredText(TolvarLib::NrbfString::unwrap(rt::Storage::readAllBytes(path)), stored, "'" + path + "'");
        summary["saved_level"] = stored.level;
    } catch (const std::exception&) {
        // no progress record in this build's assets, or none readable on disk
    }
}
