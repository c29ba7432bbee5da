/*
 * Fills in a palette's missing materials on first use and lists those the track needs. The
 * material getters go through derived(), so trackMaterials() needs no set-up call before it. A
 * material already set wins over its colour.
 */
#include "game/race/color_palette.h"

#include "platform/assets/type_registry.h"
#include "platform/render/material.h"

RT_REGISTER_RECORD(ColorPalette)

namespace {
bool given(const rt::Color& c) { return c.a > 0; }
std::shared_ptr<rt::Material> lit(const rt::Color& c, int queue = -1) {
    auto m = std::make_shared<rt::Material>("Lit");
    m->setColor(c);
    if (queue >= 0) m->setRenderQueue(queue);
    return m;
}
} // namespace

const ColorPalette& ColorPalette::derived() const {
    if (derived_) return *this;
    // The getters are const, so the one-time fill casts that away. Once the flag is set, a
    // material cleared later is not made again from its colour.
    auto& self = const_cast<ColorPalette&>(*this);
    self.derived_ = true;
    if (!_skyboxMaterial && given(_skyTopColor) && given(_skyBottomColor)) {
        auto sky = std::make_shared<rt::Material>("Sky");
        sky->setColor("_TopColor", _skyTopColor);
        sky->setColor("_BottomColor", _skyBottomColor);
        sky->setFloat("_Spread", 1.6f);  // as the shipped skies
        self._skyboxMaterial = sky;
    }
    if (!_obstacklePlayerMaterial && given(_playerGateColor)) self._obstacklePlayerMaterial = lit(_playerGateColor);
    if (!_obstackleEnemyMaterial && given(_enemyGateColor)) self._obstackleEnemyMaterial = lit(_enemyGateColor);
    // Road takes index 0 and border index 1, so both colours are required; one alone leaves the
    // list empty.
    if (_groundMaterials.empty() && given(_roadColor) && given(_borderColor)) self._groundMaterials = {lit(_roadColor), lit(_borderColor)};
    // The terrain draws after the track, as its shipped materials do.
    if (!_terrainMaterial && given(_terrainColor)) self._terrainMaterial = lit(_terrainColor, 2400);
    return *this;
}

std::vector<std::shared_ptr<rt::Material>> ColorPalette::trackMaterials() const {
    std::vector<std::shared_ptr<rt::Material>> out = groundMaterials();
    for (const auto& m : {obstacklePlayerMaterial(), obstackleEnemyMaterial()})
        if (m) out.push_back(m);
    return out;
}
