/*
 * Dresses a ground part by handing the palette's materials to its renderers, index by index.
 */
#include "game/race/ground_part.h"

#include "game/race/color_palette.h"
#include "platform/assets/type_registry.h"
#include "platform/render/renderer.h"
#include "platform/scene/game_object.h"
#include <stdexcept>

RT_REGISTER_COMPONENT(GroundPart)

void GroundPart::setSkin(const ColorPalette& colorPalette) {
    const auto& materials = colorPalette.groundMaterials();
    // Checked before the loop, so a palette that is too short changes no renderer at all. Surplus
    // materials are ignored.
    if (materials.size() < _swapMaterials.size())
        throw std::out_of_range("[GroundPart::setSkin] '" + gameObject().name() + "' has " +
                                std::to_string(_swapMaterials.size()) + " renderers but the palette '" +
                                colorPalette.name() + "' only " + std::to_string(materials.size()) +
                                " ground materials");
    // An empty renderer slot is skipped but still uses up its index, so the ones after it keep
    // their materials.
    for (size_t i = 0; i < _swapMaterials.size(); ++i)
        if (rt::MeshRenderer* renderer = _swapMaterials[i].get()) renderer->setSharedMaterial(materials[i]);
}
