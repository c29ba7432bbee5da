#include "game/ui/ui_progress_bar.h"

#include "game/race/enemy.h"
#include "game/race/level_generator.h"
#include "game/race/player.h"
#include "platform/assets/type_registry.h"
#include "platform/math/mathf.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/graphic.h"

RT_REGISTER_COMPONENT(UIProgressBar)

void UIProgressBar::setup(rt::Image* playerProgress, rt::Image* playerProgressMask, rt::Image* enemyProgress,
                          rt::Vector2 lerp) {
    _playerProgress = playerProgress;
    _playerProgressMask = playerProgressMask;
    _enemyProgress = enemyProgress;
    _lerp = lerp;
}

void UIProgressBar::place(float playerDistance, float enemyDistance, float roadLength) {
    const float e = rt::mathf::lerp(_lerp.x, _lerp.y, enemyDistance / roadLength);
    const float p = rt::mathf::lerp(_lerp.x, _lerp.y, playerDistance / roadLength);
    if (auto* marker = _playerProgress.get()) marker->rectTransform().setAnchors({p, 0}, {p, 1});
    if (auto* mask = _playerProgressMask.get()) {
        mask->setFillAmount(p);
        // A sliced mask (rounded ends) is not cropped: its right edge follows the player instead.
        if (mask->type() != rt::ImageType::Filled) {
            rt::RectTransform& r = mask->rectTransform();
            r.setAnchors(r.anchorMin(), {p, r.anchorMax().y});
        }
    }
    if (auto* marker = _enemyProgress.get()) marker->rectTransform().setAnchors({e, 0}, {e, 1});
}

void UIProgressBar::update() {
    // Looked up without the singleton's "not instantiated" line: the bar lives
    // in scenes (and tests) that build their level later or never.
    if (!generator_) {
        generator_ = rt::findObjectOfType<LevelGenerator>();
        if (!generator_) return;
    }
    LevelGenerator* generator = generator_.get();
    Player* player = generator->player();
    Enemy* enemy = generator->enemy();
    const float length = generator->roadLength();
    if (!player || !enemy || !(length > 0)) return;
    place(player->totalMoveDistance(), enemy->totalMoveDistance(), length);
}
