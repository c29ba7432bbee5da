#include "game/race/material_manager.h"

#include "platform/assets/type_registry.h"

RT_REGISTER_COMPONENT(MaterialManager)

void MaterialManager::lateUpdate() {
    rt::Transform* follow = _followObject.get();
    float offset = (follow ? follow->position().z : 0.0f) + _followOffset;
    for (auto& material : _materials) {
        if (!material) continue;
        material->setFloat("_CurvePower", _curvePower);
        material->setVector("_CurveFactor", rt::Vector4(_curveFactor.x, _curveFactor.y, _curveFactor.z, 0));
        material->setFloat("_CurveOffset", offset);
    }
}

void MaterialManager::onDisable() { resetMaterials(); }

void MaterialManager::resetMaterials() {
    for (auto& material : _materials) {
        if (!material) continue;
        material->setFloat("_CurvePower", _curvePower);
        material->setVector("_CurveFactor", rt::Vector4(0, 0, 0, 0));
        material->setFloat("_CurveOffset", 0);
    }
}
