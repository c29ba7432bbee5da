// Effect records: play one or more pooled effects at a world position (shown
// at its screen point) or at a screen position, optionally writing a text
// into them.
#pragma once
#include "framework/data/base_scriptable_object.h"
#include "framework/vfx/vfx_types.h"
#include "platform/assets/document.h"
#include "platform/math/vector.h"
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace TolvarLib {

class IFactory;
class VFXComponent;

class SOVisualEffect : public BaseScriptableObject {
public:
    using Callback = std::function<void(VFXComponent*)>;
    virtual void selfPlay(rt::Vector3 position, float duration, float scaleMultiplier, const Callback& callback);
    virtual void selfPlay(rt::Vector2 uiPosition, const Callback& callback);

    FactoryType _factoryType = FactoryType::VFX;
    std::vector<std::shared_ptr<rt::Template>> statusEffects;
    FIELDS_AS("_factoryType, _statusEffects", _factoryType, statusEffects)

protected:
    void playAll(const std::function<rt::Vector2(rt::GameObject&)>& anchor, const Callback& callback);
    IFactory* _VFXFactory = nullptr;

private:
    // Each template's effect kind, found once: templates do not change.
    std::map<std::shared_ptr<rt::Template>, int> _entityTypes;
};

class TextVisualEffectSO : public SOVisualEffect {
public:
    using SOVisualEffect::selfPlay;
    void selfPlay(const std::string& text, rt::Vector3 position, float duration, float scaleMultiplier);
    void selfPlay(const std::string& text, rt::Vector2 uiPosition);

    std::string _text;
    FIELDS_BASE(SOVisualEffect, _text)

private:
    Callback writeText();
};

} // namespace TolvarLib
