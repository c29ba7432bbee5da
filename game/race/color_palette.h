// A level's colours: fog, sky, the two lanes' gate materials, the ground
// materials by renderer index and the terrain scenery's material (optional).
#pragma once
#include "platform/assets/asset_record.h"
#include "platform/math/color.h"
#include "platform/render/material.h"
#include <memory>
#include <vector>


// Holds its materials by shared pointer, so it shares ownership of them with other holders.
// Changing a material reached through a getter therefore shows wherever that same material is
// used.
class ColorPalette : public rt::AssetRecord {
public:
    rt::Color fogColor() const { return _fogColor; }
    const std::shared_ptr<rt::Material>& skyboxMaterial() const { return _skyboxMaterial; }
    const std::shared_ptr<rt::Material>& obstacklePlayerMaterial() const { return _obstacklePlayerMaterial; }
    const std::shared_ptr<rt::Material>& obstackleEnemyMaterial() const { return _obstackleEnemyMaterial; }
    // Returned by reference, so a caller that keeps it sees a later setGroundMaterials.
    // GroundPart::setSkin needs at least as many entries as the part has renderers.
    const std::vector<std::shared_ptr<rt::Material>>& groundMaterials() const { return _groundMaterials; }
    const std::shared_ptr<rt::Material>& terrainMaterial() const { return _terrainMaterial; }

    // Designer data, for set-up in code.
    void setFogColor(rt::Color c) { _fogColor = c; }
    void setSkyboxMaterial(std::shared_ptr<rt::Material> m) { _skyboxMaterial = std::move(m); }
    // Sets both lanes in one call; a null argument clears that lane's material rather than keeping
    // the old one.
    void setObstackleMaterials(std::shared_ptr<rt::Material> player, std::shared_ptr<rt::Material> enemy) {
        _obstacklePlayerMaterial = std::move(player);
        _obstackleEnemyMaterial = std::move(enemy);
    }
    // Replaces the whole list. The order matters, because entry i goes to renderer i of a ground
    // part.
    void setGroundMaterials(std::vector<std::shared_ptr<rt::Material>> m) { _groundMaterials = std::move(m); }
    void setTerrainMaterial(std::shared_ptr<rt::Material> m) { _terrainMaterial = std::move(m); }

private:
    // Until the setters or loaded data fill them, the fog is white, the material pointers are null
    // and the ground list is empty.
    rt::Color _fogColor = rt::Color::white();
    std::shared_ptr<rt::Material> _skyboxMaterial;
    std::shared_ptr<rt::Material> _obstacklePlayerMaterial;
    std::shared_ptr<rt::Material> _obstackleEnemyMaterial;
    std::vector<std::shared_ptr<rt::Material>> _groundMaterials;
    std::shared_ptr<rt::Material> _terrainMaterial;

    FIELDS(_fogColor, _skyboxMaterial, _obstacklePlayerMaterial, _obstackleEnemyMaterial, _groundMaterials,
           _terrainMaterial)
};
