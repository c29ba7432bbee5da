/*
 * Writes the same bend values to each material in its list every frame, with an offset that
 * follows an object's z position, and zeroes the bend factor and offset when disabled. The current
 * level's palette materials join the list on the first lateUpdate().
 */
#include "game/race/material_manager.h"

#include "game/race/level_generator.h"
#include "platform/assets/type_registry.h"
#include <algorithm>
#include "platform/render/render_device.h"

RT_REGISTER_COMPONENT(MaterialManager)

namespace {

// Every track material every frame: the names are looked up once.
struct BendIds {
    int power = rt::propertyId("_CurvePower");
    int factor = rt::propertyId("_CurveFactor");
    int offset = rt::propertyId("_CurveOffset");
};

const BendIds& bendIds() {
    static const BendIds ids;
    return ids;
}

} // namespace

void MaterialManager::bendLevelPalette() {
    // Set before the lookup, so it is tried once even when no level or palette is found.
    levelPaletteAdded_ = true;
    LevelGenerator* generator = rt::findObjectOfType<LevelGenerator>();
    if (!generator || !generator->currentLevelData() || !generator->currentLevelData()->colorPallete()) return;
    // A palette given as colours has materials of its own that no list can name.
    for (const auto& m : generator->currentLevelData()->colorPallete()->trackMaterials())
        if (std::find(_materials.begin(), _materials.end(), m) == _materials.end()) _materials.push_back(m);
}

void MaterialManager::lateUpdate() {
    if (!levelPaletteAdded_) bendLevelPalette();
    rt::Transform* follow = _followObject.get();
    // Without a follow object z counts as 0. A follow z of 30 and a follow offset of -5 give 25.
    float offset = (follow ? follow->position().z : 0.0f) + _followOffset;
    const BendIds& ids = bendIds();
    rt::Vector4 factor(_curveFactor.x, _curveFactor.y, _curveFactor.z, 0);
    for (auto& material : _materials) {
        if (!material) continue;
        material->setFloat(ids.power, _curvePower);
        material->setVector(ids.factor, factor);
        material->setFloat(ids.offset, offset);
    }
}

void MaterialManager::onDisable() { resetMaterials(); }

// The values stay in the materials after this component stops writing them, so factor and offset
// go back to zero here; the power keeps its configured value.
void MaterialManager::resetMaterials() {
    for (auto& material : _materials) {
        if (!material) continue;
        material->setFloat("_CurvePower", _curvePower);
        material->setVector("_CurveFactor", rt::Vector4(0, 0, 0, 0));
        material->setFloat("_CurveOffset", 0);
    }
}
