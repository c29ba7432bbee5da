// Draws canvases as batched quads: per canvas one dynamic mesh holds every
// quad of the frame, split into one submesh per run of quads sharing a texture
// (sprites, the glyph atlas, or plain white), drawn with the "UI" shader in an
// orthographic screen-pixel projection.
#pragma once
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/ui/graphic.h"
#include <memory>
#include <vector>

namespace rt {

class UiSystem;
class Canvas;

class UiRenderer {
public:
    // Fills `out` with the quads of one canvas, bottom to top.
    static void build(UiSystem& system, Canvas& canvas, UiQuadBuilder& out);
    // Draws every canvas onto the bound target (the back buffer in the overlay pass).
    void draw(UiSystem& system);
    int lastDrawCalls() const { return drawCalls_; }

private:
    struct Batch {
        std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>("ui canvas");
        std::vector<std::shared_ptr<Material>> materials;
    };
    Material& material(Batch& b, size_t index, const std::shared_ptr<Texture>& texture);

    UiQuadBuilder quads_;
    std::vector<Batch> batches_;
    std::shared_ptr<Shader> shader_;
    int drawCalls_ = 0;
};

} // namespace rt
