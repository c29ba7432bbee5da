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

    // Quads of one texture drawn in one call.
    struct DrawBatch {
        std::shared_ptr<Texture> texture;
        Vector4 bounds;  // screen pixels: xMin, yMin, xMax, yMax of its quads
        std::vector<int> quads;
    };
    // Groups a canvas's quads into as few single-texture draws as keeps every
    // overlapping pair in its order; quads wholly off the screen are left out.
    static void sortIntoBatches(const UiQuadBuilder& quads, Vector2 screen, std::vector<DrawBatch>& out);

private:
    struct Batch {
        std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>("ui canvas");
        std::vector<std::shared_ptr<Material>> materials;
        std::vector<int> layout;  // quads per submesh as last uploaded
    };
    Material& material(Batch& b, size_t index, const std::shared_ptr<Texture>& texture);

    UiQuadBuilder quads_;
    std::vector<DrawBatch> drawBatches_;
    std::vector<Batch> batches_;
    std::shared_ptr<Shader> shader_;
    int drawCalls_ = 0;
};

} // namespace rt
