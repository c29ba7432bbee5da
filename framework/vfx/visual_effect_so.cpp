/*
 * Plays an effect record by borrowing one pooled object for each usable template. Both base
 * selfPlay overloads lead to playAll and differ in the anchor function that gives the position.
 * playAll finds the template's kind, borrows an object, runs the callback, places the object and
 * starts its effect. The text record supplies a callback that fills in a label.
 */
#include "framework/vfx/visual_effect_so.h"
#include "framework/pool/object_pool.h"
#include "framework/vfx/factory.h"
#include "framework/vfx/vfx_component.h"
#include "platform/assets/type_registry.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/render/graphics.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

RT_REGISTER_RECORD_AS(TolvarLib::SOVisualEffect, "SOVisualEffect")
RT_REGISTER_RECORD_AS(TolvarLib::TextVisualEffectSO, "TextVisualEffectSO")

namespace TolvarLib {

namespace {

// The effect's own rectangle first, then its children's in hierarchy order, skipping canvases.
rt::RectTransform* firstRect(rt::GameObject& object) {
    // The name test rejects only the object called "Canvas" itself; its children are still
    // searched.
    if (auto* r = object.getComponent<rt::RectTransform>(); r && object.name() != "Canvas") return r;
    for (rt::Transform* child : object.transform().children())
        if (rt::RectTransform* r = firstRect(child->gameObject())) return r;
    return nullptr;
}

template <class T>
T* findInTree(rt::GameObject& object) {
    if (T* t = object.getComponent<T>()) return t;
    for (rt::Transform* child : object.transform().children())
        if (T* t = findInTree<T>(child->gameObject())) return t;
    return nullptr;
}

// A template is a document until it is built: its effect kind is what the
// IPooledObject of a copy answers. The copy is built under an inactive holder,
// so none of its components wake, and is gone at once. -1 when there is none.
int entityTypeOf(const rt::Template& effect) {
    rt::GameObject& holder = rt::GameObject::create("__VFXKindProbe");
    holder.setActive(false);
    int kind = -1;
    try {
        if (IPooledObject* pooled = findPooledObject(rt::instantiate(effect, &holder.transform())))
            kind = pooled->entityType();
    } catch (...) {
        // Without this, a throw while cloning would leave the probe holder in the scene.
        rt::destroyImmediate(holder);
        throw;
    }
    rt::destroyImmediate(holder);
    return kind;
}

} // namespace

void SOVisualEffect::playAll(const std::function<rt::Vector2(rt::GameObject&)>& anchor, const Callback& callback) {
    // Throws before any effect is borrowed when the kind has no factory.
    _VFXFactory = FactoryProducer::factory(_factoryType);
    for (const auto& effect : statusEffects) {
        if (!effect) continue;
        auto known = _entityTypes.find(effect);
        // A result of -1 is cached too, so a template without a pooled component is probed once
        // but logged at every play.
        if (known == _entityTypes.end()) known = _entityTypes.emplace(effect, entityTypeOf(*effect)).first;
        const int entityType = known->second;
        if (entityType < 0) {
            rt::Log::error("[SOVisualEffect::selfPlay] VFX does not have VFXComponent! Add one.");
            continue;
        }
        rt::GameObject* object = _VFXFactory->getEntity(entityType);
        if (!object) continue;
        VFXComponent* vfx = findInTree<VFXComponent>(*object);
        if (!vfx) {
            rt::Log::error("[SOVisualEffect::selfPlay] VFX does not have VFXComponent! Add one.");
            continue;
        }
        // Runs before placement and play, so whatever the callback writes is in place when the
        // effect starts.
        if (callback) callback(vfx);
        if (rt::RectTransform* r = firstRect(*object)) r->setAnchoredPosition(anchor(*object));
        vfx->play();
    }
}

void SOVisualEffect::selfPlay(rt::Vector3 position, float, float, const Callback& callback) {
    playAll(
        [position](rt::GameObject&) {
            rt::Camera* camera = rt::Camera::main();
            // Without a main camera, the position's x and y are taken as the screen point.
            rt::Vector3 s = camera ? camera->worldToScreenPoint(position) : position;
            // Moves the origin to the middle of the screen: at 750 by 1334, the point (375, 667)
            // becomes (0, 0) and (0, 0) becomes (-375, -667).
            return rt::Vector2(s.x - static_cast<float>(rt::Graphics::screenWidth() / 2),
                               s.y - static_cast<float>(rt::Graphics::screenHeight() / 2));
        },
        callback);
}

void SOVisualEffect::selfPlay(rt::Vector2 uiPosition, const Callback& callback) {
    playAll([uiPosition](rt::GameObject&) { return uiPosition; }, callback);
}

SOVisualEffect::Callback TextVisualEffectSO::writeText() {
    // Captures the record, not the text, so the label gets what _text holds when the callback
    // runs. Both text overloads therefore set _text first, and playAll calls back before it
    // returns.
    return [this](VFXComponent* vfx) {
        if (rt::Text* label = findInTree<rt::Text>(vfx->gameObject())) label->setText(_text);
    };
}

void TextVisualEffectSO::selfPlay(const std::string& text, rt::Vector3 position, float duration, float scaleMultiplier) {
    _text = text;
    SOVisualEffect::selfPlay(position, duration, scaleMultiplier, writeText());
}

void TextVisualEffectSO::selfPlay(const std::string& text, rt::Vector2 uiPosition) {
    _text = text;
    SOVisualEffect::selfPlay(uiPosition, writeText());
}

} // namespace TolvarLib
