/*
 * Shows and hides the start screen, reports a press of its start control as an event, and keeps
 * the label pulsing. The pulse begins in awake if the label is already known, or else in setup,
 * and runs until onDestroy.
 */
#include "game/ui/ui_main_menu.h"

#include "framework/core/listener_helpers.h"
#include "game/shared/events.h"
#include "platform/assets/type_registry.h"
#include "platform/scene/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_actions.h"

using namespace TolvarLib;

RT_REGISTER_COMPONENT(UIMainMenu)
RT_UI_METHOD(UIMainMenu, onStartPressed)

void UIMainMenu::setup(rt::CanvasGroup* canvasGroup, rt::Text* tapToStart) {
    _canvasGroup = canvasGroup;
    _tapToStart = tapToStart;
    // When awake ran without a label it started nothing, so the pulse starts here. One already
    // running is left alone, which avoids two sequences scaling the same label.
    if (awoken() && !pulse_.isActive()) startPulse();
}

void UIMainMenu::show() {
    gameObject().setActive(true);
    if (auto* g = _canvasGroup.get()) g->setAlpha(1);
}

void UIMainMenu::hide() {
    gameObject().setActive(false);
    if (auto* g = _canvasGroup.get()) g->setAlpha(0);
}

void UIMainMenu::onStartPressed() {
    dispatchEvent(*this, Event<rt::Object*>(Events::UI_START_PRESSED, nullptr), false);
}

void UIMainMenu::awake() { startPulse(); }

// The sequence loops without end, so it has to be stopped explicitly.
void UIMainMenu::onDestroy() { pulse_.kill(); }

void UIMainMenu::startPulse() {
    rt::Text* label = _tapToStart.get();
    if (!label) return;
    rt::Transform& t = label->transform();
    // One second up to 1.1 and one second back to 1.0; ending at normal size lets the restart
    // follow without a jump.
    pulse_ = rt::Sequence::create()
                 .append(rt::Tween::scale(t, 1.1f, 1.0f).setEase(rt::Ease::InSine))
                 .append(rt::Tween::scale(t, 1.0f, 1.0f).setEase(rt::Ease::OutSine))
                 .setLoops(-1, rt::LoopType::Restart);
}
