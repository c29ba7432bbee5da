/*
 * Fits interface trees to the screen. An enabled canvas registers with UiSystem, and refresh()
 * sizes and places a root canvas through its RectTransform, or applies plain layout to a nested
 * one, before laying out everything below. Being a root is worked out from enabled ancestors on
 * each call, so it changes when one is switched on or off. groupStateOf() is a separate upward
 * walk that combines CanvasGroup settings.
 */
#include "platform/ui/canvas.h"
#include "platform/assets/type_registry.h"
#include "platform/scene/game_object.h"
#include "platform/ui/ui_system.h"
#include <algorithm>
#include <cmath>

namespace rt {

RT_REGISTER_COMPONENT(Canvas)
RT_REGISTER_COMPONENT(CanvasGroup)

float Canvas::scaleFor(Vector2 screen, Vector2 reference, float match, ScreenMatchMode mode) {
    // A zero or negative size would break the division or log2, so the scale falls back to 1. For
    // a 1080x2400 screen and a 1080x1920 reference, w is 1 and h is 1.25: Expand gives 1, Shrink
    // 1.25, and match 0.5 about 1.12.
    if (reference.x <= 0 || reference.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    const float w = screen.x / reference.x, h = screen.y / reference.y;
    if (mode == ScreenMatchMode::Expand) return std::min(w, h);
    if (mode == ScreenMatchMode::Shrink) return std::max(w, h);
    return std::exp2(mathf::lerp(std::log2(w), std::log2(h), match));
}

float Canvas::scaleFactor() const {
    if (_uiScaleMode == CanvasScaleMode::ConstantPixelSize) return _scaleFactor > 0 ? _scaleFactor : 1;
    // Until refresh() has stored a size, UiSystem supplies it; with no runtime either, scaleFor()
    // gets a zero size and returns 1.
    Vector2 screen = screen_.x > 0 ? screen_ : (Runtime::exists() ? UiSystem::current().screenSize() : Vector2{});
    return scaleFor(screen, _referenceResolution, _matchWidthOrHeight, _screenMatchMode);
}

bool Canvas::isRootCanvas() const {
    for (const Transform* t = transform().parent(); t; t = t->parent())
        if (auto* c = t->gameObject().getComponent<Canvas>(); c && c->enabled()) return false;
    return true;
}

Canvas* Canvas::rootCanvas() {
    Canvas* root = this;
    for (const Transform* t = transform().parent(); t; t = t->parent())
        if (auto* c = t->gameObject().getComponent<Canvas>(); c && c->enabled()) root = c;
    return root;
}

RectTransform& Canvas::rectTransform() {
    if (auto* r = getComponent<RectTransform>()) return *r;
    return gameObject().addComponent<RectTransform>();
}

void Canvas::awake() { rectTransform(); }
void Canvas::onEnable() { UiSystem::current().addCanvas(*this); }
void Canvas::onDisable() {
    if (Runtime::exists()) UiSystem::current().removeCanvas(*this);
    if (auto* r = getComponent<RectTransform>()) r->setDrivenByCanvas(false);
}

namespace {

void layoutTree(Transform& t) {
    for (Transform* child : t.children()) {
        // A parent is laid out before its children, whose rectangles depend on it.
        if (auto* r = child->gameObject().getComponent<RectTransform>()) r->applyLayout();
        layoutTree(*child);
    }
}

} // namespace

void Canvas::refresh(Vector2 screenSize) {
    screen_ = screenSize;
    if (isRootCanvas()) {
        RectTransform& r = rectTransform();
        r.setDrivenByCanvas(true);
        float s = scaleFactor();
        // At s = 1.25 a 1080x2400 screen is 864x1920 canvas units. The setters below run only on a
        // difference, so a steady screen causes no needless writes.
        Vector2 size = screenSize / s;
        if (!(r.anchorMin() == Vector2::zero()) || !(r.anchorMax() == Vector2::zero())) r.setAnchors({}, {});
        if (!(r.pivot() == Vector2{0.5f, 0.5f})) r.setPivot({0.5f, 0.5f});
        if (!(r.sizeDelta() == size)) r.setSizeDelta(size);
        Transform& t = transform();
        // World space is screen pixels: the canvas centre sits at the screen centre.
        Vector3 parentScale = t.parent() ? t.parent()->lossyScale() : Vector3::one();
        // Dividing by the parent's scale leaves the canvas with a world scale of s.
        Vector3 scale{s / parentScale.x, s / parentScale.y, s / parentScale.z};
        if (!(t.localScale() == scale)) t.setLocalScale(scale);
        if (!(t.rotation() == Quaternion::identity())) t.setRotation(Quaternion::identity());
        Vector3 centre{screenSize.x * 0.5f, screenSize.y * 0.5f, 0};
        if ((t.position() - centre).magnitude() > 1e-4f) t.setPosition(centre);
    } else {
        rectTransform().setDrivenByCanvas(false);
        rectTransform().applyLayout();
    }
    layoutTree(transform());
}

GroupState groupStateOf(const GameObject& object) {
    GroupState s;
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        const GameObject& go = t->gameObject();
        bool stop = false;
        for (CanvasGroup* g : go.getComponents<CanvasGroup>()) {
            if (!g->enabled()) continue;
            s.alpha *= g->alpha();
            s.interactable = s.interactable && g->interactable();
            s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts();
            // Acts only after this loop, so the other groups on the same object still count.
            stop = stop || g->ignoreParentGroups();
        }
        if (stop) break;
        if (auto* c = go.getComponent<Canvas>(); c && c->enabled() && c->isRootCanvas()) break;
    }
    return s;
}

} // namespace rt
