// One ground piece of a segment; its renderers take the palette's ground
// materials by index.
#pragma once
#include "platform/render/renderer.h"
#include "platform/scene/component.h"
#include <vector>

class ColorPalette;

class GroundPart : public rt::Behaviour {
public:
    // Renderer i takes ground material i; the palette must have enough of them
    // (std::out_of_range otherwise).
    void setSkin(const ColorPalette& colorPalette);

    const std::vector<rt::Ref<rt::MeshRenderer>>& swapMaterials() const { return _swapMaterials; }
    void setSwapMaterials(std::vector<rt::Ref<rt::MeshRenderer>> renderers) { _swapMaterials = std::move(renderers); }

private:
    std::vector<rt::Ref<rt::MeshRenderer>> _swapMaterials;

    FIELDS(_swapMaterials)
};
