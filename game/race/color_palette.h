// A level's colours: fog, sky, the two lanes' gate materials, the ground
// materials by renderer index and the terrain scenery's material (optional).
// A designer may give colours instead of materials: each material left out is
// made from its colour when first asked for (road, border, gates and terrain
// lit in their colour, the sky a gradient from the top colour to the bottom
// one). A colour of alpha 0 (the default) counts as not given.
#pragma once
#include "platform/assets/asset_record.h"
#include "platform/math/color.h"
#include "platform/render/material.h"
#include <memory>
#include <vector>


class ColorPalette : public rt::AssetRecord {
public:
    rt::Color fogColor() const { return _fogColor; }
    const std::shared_ptr<rt::Material>& skyboxMaterial() const { return derived()._skyboxMaterial; }
    const std::shared_ptr<rt::Material>& obstacklePlayerMaterial() const { return derived()._obstacklePlayerMaterial; }
    const std::shared_ptr<rt::Material>& obstackleEnemyMaterial() const { return derived()._obstackleEnemyMaterial; }
    const std::vector<std::shared_ptr<rt::Material>>& groundMaterials() const { return derived()._groundMaterials; }
    const std::shared_ptr<rt::Material>& terrainMaterial() const { return derived()._terrainMaterial; }
    // The materials the track bends: the ground's and the gates'.
    std::vector<std::shared_ptr<rt::Material>> trackMaterials() const;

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
    rt::Color _fogColor = rt::Color::white();
    std::shared_ptr<rt::Material> _skyboxMaterial;
    std::shared_ptr<rt::Material> _obstacklePlayerMaterial;
    std::shared_ptr<rt::Material> _obstackleEnemyMaterial;
    std::vector<std::shared_ptr<rt::Material>> _groundMaterials;
    std::shared_ptr<rt::Material> _terrainMaterial;
    rt::Color _skyTopColor{0, 0, 0, 0};
    rt::Color _skyBottomColor{0, 0, 0, 0};
    rt::Color _playerGateColor{0, 0, 0, 0};
    rt::Color _enemyGateColor{0, 0, 0, 0};
    rt::Color _roadColor{0, 0, 0, 0};
    rt::Color _borderColor{0, 0, 0, 0};
    rt::Color _terrainColor{0, 0, 0, 0};
    bool derived_ = false;

    // Fills the materials left out from their colours, once.
    const ColorPalette& derived() const;

    FIELDS(_fogColor, _skyboxMaterial, _obstacklePlayerMaterial, _obstackleEnemyMaterial, _groundMaterials,
           _terrainMaterial, _skyTopColor, _skyBottomColor, _playerGateColor, _enemyGateColor, _roadColor, _borderColor,
           _terrainColor)
};
