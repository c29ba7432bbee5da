#include "framework/localization/right_to_left_mirror.h"
#include "framework/localization/localization.h"
#include "platform/assets/type_registry.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/game_object.h"
#include "platform/ui/rect_transform.h"

namespace TolvarLib {

RT_REGISTER_COMPONENT_AS(TolvarLib::RightToLeftMirror, "RightToLeftMirror")

void RightToLeftMirror::awake() { apply(); }

void RightToLeftMirror::apply() {
    if (Localization::rightToLeft() == mirrored_) return;
    rt::RectTransform* rect = gameObject().getComponent<rt::RectTransform>();
    if (!rect) return;
    // Anchors, pivot and offset all turn about the parent's centre line, so the
    // rectangle lands where its mirror image is at any parent width.
    rt::Vector2 min = rect->anchorMin(), max = rect->anchorMax(), pivot = rect->pivot(), at = rect->anchoredPosition();
    rect->setAnchors({1 - max.x, min.y}, {1 - min.x, max.y});
    rect->setPivot({1 - pivot.x, pivot.y});
    rect->setAnchoredPosition({-at.x, at.y});
    if (_mirrorImage) {
        rt::Vector3 scale = transform().localScale();
        transform().setLocalScale({-scale.x, scale.y, scale.z});
    }
    mirrored_ = !mirrored_;
}

void RightToLeftMirror::applyAll() {
    for (RightToLeftMirror* m : rt::Runtime::current().findObjectsOfType<RightToLeftMirror>(true)) m->apply();
}

} // namespace TolvarLib
