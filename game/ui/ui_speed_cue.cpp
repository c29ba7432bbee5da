/*
 * Draws streaks along the screen edges while the speed bonus counts, and times the hint for a
 * resting finger. update reads the level and the player's racer, moves strength_ toward 1 or 0,
 * advances the streaks and runs the rest timer. populate then turns the streaks into quads, with
 * strength_ as part of their opacity. Positions are kept as fractions of the rectangle, so they
 * follow a change of its size.
 */
#include "game/ui/ui_speed_cue.h"

#include "game/race/jelly_racer.h"
#include "game/race/level_generator.h"
#include "game/race/level_manager.h"
#include "game/race/player.h"
#include "platform/assets/type_registry.h"
#include "platform/input/input.h"
#include "platform/math/matrix4x4.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/rect_transform.h"
#include <algorithm>
#include <cmath>

RT_REGISTER_COMPONENT(UISpeedCue)

JellyRacer* UISpeedCue::playerRacer() {
    LevelGenerator* generator = rt::findObjectOfType<LevelGenerator>();
    Player* player = generator ? generator->player() : nullptr;
    return player ? player->jellyRacer() : nullptr;
}

void UISpeedCue::place(Streak& s, bool anywhere) {
    const float band = std::clamp(_edgeBand, 0.0f, 0.5f);
    // With a band of 0.12, x falls between 0 and 0.12, and about half the streaks are mirrored to
    // between 0.88 and 1.
    const float x = random_.range(0.0f, band);
    s.x = random_.value() < 0.5f ? x : 1 - x;
    s.length = random_.range(_length.x, _length.y);
    s.speed = random_.range(_speed.x, _speed.y);
    // A new set is spread over the whole height. A recycled streak starts between 1 and 1.3, so
    // streaks do not come back in one line.
    s.y = anywhere ? random_.range(0.0f, 1.0f) : random_.range(1.0f, 1.3f);
}

void UISpeedCue::showHint(bool on) {
    if (hintShown_ == on) return;
    hintShown_ = on;
    if (rt::GameObject* hint = _hint.get()) hint->setActive(on);
}

void UISpeedCue::update() {
    if (hintsLeft_ < 0) {
        hintsLeft_ = _hintsPerLevel;
        // Switched off directly, because showHint(false) would return early while hintShown_ is
        // still false.
        if (rt::GameObject* hint = _hint.get()) hint->setActive(false);
    }
    if (!racer_) racer_ = playerRacer();
    JellyRacer* racer = racer_.get();
    const LevelManager* level = LevelManager::instance();
    const bool racing = racer && level && level->levelState() == LevelState::PLAYING && racer->state() == JellyRacerState::FORWARD;
    const bool bonus = racing && !racer->changingState();
    const float dt = rt::Time::deltaTime();
    // With a fade of 0.25 seconds, a frame of 0.05 moves the strength by 0.2; a fade of 0 or less
    // completes in one update.
    const float step = _fadeSeconds > 0 ? dt / _fadeSeconds : 1.0f;
    strength_ = std::clamp(strength_ + (bonus ? step : -step), 0.0f, 1.0f);

    if (streaks_.size() != size_t(std::max(0, _streaks))) {
        streaks_.resize(size_t(std::max(0, _streaks)));
        for (Streak& s : streaks_) place(s, true);
    }
    if (strength_ > 0)
        for (Streak& s : streaks_)
            if ((s.y -= s.speed * dt) < -0.3f) place(s, false);

    // A finger held still: it only costs the bonus, so say so.
    const bool held = racing && rt::Input::getMouseButton(0);
    const rt::Vector3 pointer = rt::Input::mousePosition();
    if (!held) {
        restTime_ = 0;
        showHint(false);
    } else if (rt::Input::getMouseButtonDown(0) || rt::Vector2::distance({pointer.x, pointer.y}, restAt_) > _restMove) {
        restTime_ = 0;
        // The rest point moves only here, so slow drift adds up: three steps of 3 pixels one way
        // make 9, which passes a limit of 6 and restarts the wait.
        restAt_ = {pointer.x, pointer.y};
        showHint(false);
    } else if ((restTime_ += dt) >= _restSeconds && !hintShown_ && hintsLeft_ > 0) {
        // hintShown_ keeps one long rest from using up more than one hint.
        --hintsLeft_;
        showHint(true);
    }
}

void UISpeedCue::populate(rt::UiQuadBuilder& out, float alpha) {
    if (strength_ <= 0) return;
    const rt::Rect r = rectTransform().rect();
    const rt::Matrix4x4 m = transform().localToWorldMatrix();
    rt::Color c = _color;
    c.a *= alpha * strength_;
    for (const Streak& s : streaks_) {
        // x marks the streak's middle and y the edge its length extends from.
        const float x = r.x + s.x * r.width, y = r.y + s.y * r.height;
        out.quad(nullptr, m, rt::Rect(x - _width / 2, y, _width, s.length), rt::Rect(0, 0, 1, 1), c);
    }
}
