/*
 * Finds the moving part of a screen afresh on each call, so a changed first child is picked up.
 * menuGroup builds on menu, and both give null when the child or its component is missing.
 */
#include "framework/ui/ui_base_menu_canvas.h"
#include "platform/assets/type_registry.h"
#include "platform/scene/game_object.h"

namespace TolvarLib {

RT_REGISTER_COMPONENT_AS(TolvarLib::UIBaseMenuCanvas, "UIBaseMenuCanvas")
RT_REGISTER_COMPONENT_AS(TolvarLib::UIGameMenuCanvas, "UIGameMenuCanvas")

rt::RectTransform* UIBaseMenuCanvas::menu() const {
    const auto& children = transform().children();
    return children.empty() ? nullptr : children.front()->gameObject().getComponent<rt::RectTransform>();
}

rt::CanvasGroup* UIBaseMenuCanvas::menuGroup() const {
    rt::RectTransform* m = menu();
    return m ? m->gameObject().getComponent<rt::CanvasGroup>() : nullptr;
}

} // namespace TolvarLib
