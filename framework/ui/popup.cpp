/*
 * Each direction of the animation first kills the tweens still running on the container, so
 * opening and closing never drive its scale together. Hide calls the caller's callback and then
 * OnHiding, which takes the popup off the manager's list, while the shrink may still be running.
 */
#include "framework/ui/popup.h"
#include "framework/ui/popup_manager.h"
#include "platform/assets/type_registry.h"
#include "platform/scene/game_object.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui_actions.h"

namespace TolvarLib {

RT_REGISTER_COMPONENT_AS(TolvarLib::Popup, "Popup")
RT_UI_METHOD(TolvarLib::Popup, onCloseClick)

bool Popup::Show(std::any inData, PopupClosed cb) {
    callback = std::move(cb);
    gameObject().setActive(true);
    transform().setAsLastSibling();
    if (rt::GameObject* container = animContainer.get()) {
        rt::Transform& t = container->transform();
        rt::Tween::killAll(t);
        t.setLocalScale({0.2f, 0.2f, 0.2f});
        rt::Tween::scale(t, 1.0f, animDuration).setEase(animOpening);
    }
    OnShowing(std::move(inData));
    return true;
}

void Popup::Hide(bool cancelled, std::any outData) {
    // The closing tween finishes after Hide returns, so its end step holds a reference and tests
    // it before switching the object off.
    rt::Ref<rt::GameObject> self(&gameObject());
    if (rt::GameObject* container = animContainer.get()) {
        rt::Transform& t = container->transform();
        rt::Tween::killAll(t);
        rt::Tween::scale(t, 0.1f, animClosedDuration).setEase(animClosing).onComplete([self] {
            if (self) self->setActive(false);
        });
    } else {
        // With no container there is nothing to shrink, so the popup disappears before the
        // callback runs.
        gameObject().setActive(false);
    }
    if (callback) callback(cancelled, std::move(outData));
    OnHiding();
}

void Popup::Initialize() { gameObject().setActive(false); }

void Popup::OnHiding() {
    if (PopupManager* manager = PopupManager::instance()) manager->OnPopupHiding(*this);
}

} // namespace TolvarLib
