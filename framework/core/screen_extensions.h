// Small setters on scene and screen objects.
#pragma once
#include "platform/render/texture.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"
#include "platform/ui/sprite.h"

namespace TolvarLib::TolvarExtensions {

// Keeps red, green and blue; sets alpha. Works on any graphic with color()/setColor().
template <class Graphic>
    requires requires(Graphic& g) { g.setColor(g.color()); }
void setAlpha(Graphic& graphic, float alpha) {
    auto c = graphic.color();
    c.a = alpha;
    graphic.setColor(c);
}

// A sprite of the whole texture, pivot at its corner (0, 0), 100 pixels per unit.
inline std::shared_ptr<rt::Sprite> convertToSprite(std::shared_ptr<rt::Texture> texture) {
    rt::Rect whole{0, 0, float(texture->width()), float(texture->height())};
    return rt::Sprite::create(std::move(texture), whole, {0, 0}, 100);
}

// Uniform local scale of the component's object.
inline void setScale(rt::Component& rect, float scale) { rect.transform().setLocalScale({scale, scale, scale}); }

// Set one coordinate (0 x, 1 y, 2 z) of the world position; return its previous value.
inline float setAxis(rt::Component& rect, int axis, float value) {
    auto p = rect.transform().position();
    float old = p[axis];
    p[axis] = value;
    rect.transform().setPosition(p);
    return old;
}
inline float setX(rt::Component& rect, float value) { return setAxis(rect, 0, value); }
inline float setY(rt::Component& rect, float value) { return setAxis(rect, 1, value); }
inline float setZ(rt::Component& rect, float value) { return setAxis(rect, 2, value); }

// The T on the child's object, added when there is none.
template <class T>
T& GetOrAddComponent(rt::Component& child) {
    if (T* t = child.getComponent<T>()) return *t;
    return child.gameObject().template addComponent<T>();
}

} // namespace TolvarLib::TolvarExtensions
