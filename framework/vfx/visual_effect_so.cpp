/*
 * Plays the effects of a record by reading each template's kind, borrowing an object of that kind
 * from the factory, placing it and starting it. The templates here only select the kind; the
 * object shown comes from the factory. Both base selfPlay forms share playAll and differ in the
 * anchor function they pass, and the text variant adds a callback that fills in a label.
 */
#include "framework/vfx/visual_effect_so.h"
#include "framework/vfx/factory.h"
#include "framework/vfx/vfx_component.h"
#include "platform/assets/type_registry.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/render/graphics.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

RT_REGISTER_RECORD_AS(TolvarLib::SOVisualEffect, "SOVisualEffect")
RT_REGISTER_RECORD_AS(TolvarLib::TextVisualEffectSO, "TextVisualEffectSO")

namespace TolvarLib {

namespace {

// The effect's own rectangle first, then its children's in hierarchy order, skipping canvases.
rt::RectTransform* firstRect(rt::GameObject& object) {
    // The test is on the object's name, so a canvas under another name would itself be moved. The
    // children of a skipped canvas are still searched.
    if (auto* r = object.getComponent<rt::RectTransform>(); r && object.name() != "Canvas") return r;
    for (rt::Transform* child : object.transform().children())
        if (rt::RectTransform* r = firstRect(child->gameObject())) return r;
    return nullptr;
}

template <class T>
T* findInTree(rt::GameObject& object) {
    // Depth first with the object itself ahead of its children, so the match nearest the root on
    // the first branch wins.
    if (T* t = object.getComponent<T>()) return t;
    for (rt::Transform* child : object.transform().children())
        if (T* t = findInTree<T>(child->gameObject())) return t;
    return nullptr;
}

// A template is not an object yet: its effect kind is the _entityType its
// document gives the effect component (on the root or a child), or -1.
int entityTypeOf(const rt::Json& object) {
    if (auto it = object.find("components"); it != object.end() && it->is_array())
        for (const rt::Json& c : *it) {
            auto f = c.find("fields");
            if (f == c.end() || !f->contains("_entityType")) continue;
            const rt::Json& v = (*f)["_entityType"];
            // The kind may be stored as a number or a name: 4 and "PassBurst" both give 4.
            if (v.is_number_integer()) return v.get<int>();
            const auto& names = rt::EnumNames<VFXType>::names();
            // The position in the name list serves as the enumeration value, which holds because
            // VFXType counts up from 0 without gaps. An unknown name falls through to the next
            // component.
            for (size_t i = 0; v.is_string() && i < names.size(); ++i)
                if (names[i] == v.get<std::string>()) return static_cast<int>(i);
        }
    if (auto it = object.find("children"); it != object.end() && it->is_array())
        for (const rt::Json& child : *it)
            if (int t = entityTypeOf(child); t >= 0) return t;
    return -1;
}

} // namespace

void SOVisualEffect::playAll(const std::function<rt::Vector2(rt::GameObject&)>& anchor, const Callback& callback) {
    // Looked up again on every play, so the record does not go on using a factory found for an
    // earlier one.
    _VFXFactory = FactoryProducer::factory(_factoryType);
    for (const auto& effect : statusEffects) {
        if (!effect) continue;
        int entityType = entityTypeOf(effect->root());
        // A template without a kind is logged and skipped, and the remaining effects still play.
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
        // The callback runs before placement and play, so text it writes is in place when the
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
            // Without a main camera the position is taken as screen coordinates already.
            rt::Vector3 s = camera ? camera->worldToScreenPoint(position) : position;
            // Moves the origin from the screen's corner to its middle: on a 1080 by 1920 screen
            // the point (800, 1200) becomes (260, 240).
            return rt::Vector2(s.x - static_cast<float>(rt::Graphics::screenWidth() / 2),
                               s.y - static_cast<float>(rt::Graphics::screenHeight() / 2));
        },
        callback);
}

void SOVisualEffect::selfPlay(rt::Vector2 uiPosition, const Callback& callback) {
    playAll([uiPosition](rt::GameObject&) { return uiPosition; }, callback);
}

SOVisualEffect::Callback TextVisualEffectSO::writeText() {
    // The callback holds this record by plain pointer and reads _text when it runs. That works
    // because playAll calls it before returning, and because selfPlay stores the text first.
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
