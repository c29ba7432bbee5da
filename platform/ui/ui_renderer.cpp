#include "platform/ui/ui_renderer.h"
#include "platform/render/graphics.h"
#include "platform/ui/ui_system.h"

namespace rt {

void UiRenderer::build(UiSystem& system, Canvas& canvas, UiQuadBuilder& out) {
    out.clear();
    for (const UiSystem::Element& e : system.elements(canvas)) {
        if (e.group.alpha <= 0) continue;
        const size_t first = out.vertices().size();
        e.graphic->populate(out, e.group.alpha);
        if (e.group.pressTint != 1 || e.group.pressScale != 1)
            out.press(first, e.group.pressTint, e.group.pressScale, e.group.pressPivot);
    }
}

Material& UiRenderer::material(Batch& b, size_t index, const std::shared_ptr<Texture>& texture) {
    while (b.materials.size() <= index) b.materials.push_back(std::make_shared<Material>(shader_));
    Material& m = *b.materials[index];
    m.setTexture("_MainTex", texture ? texture : Texture2D::white());
    return m;
}

void UiRenderer::draw(UiSystem& system) {
    drawCalls_ = 0;
    auto canvases = system.sortedCanvases();
    if (canvases.empty()) return;
    if (!shader_) shader_ = Shader::find("UI");
    Vector2 screen = system.screenSize();
    Graphics::setViewProjection(Matrix4x4::identity(), Matrix4x4::ortho(0, screen.x, 0, screen.y, -10000, 10000));
    if (batches_.size() < canvases.size()) batches_.resize(canvases.size());
    for (size_t ci = 0; ci < canvases.size(); ++ci) {
        build(system, *canvases[ci], quads_);
        if (quads_.quadCount() == 0) continue;
        Batch& b = batches_[ci];
        const auto& verts = quads_.vertices();
        std::vector<Vector3> pos(verts.size());
        std::vector<Vector2> uv(verts.size());
        std::vector<Color> col(verts.size());
        for (size_t i = 0; i < verts.size(); ++i) {
            pos[i] = verts[i].position;
            uv[i] = verts[i].uv;
            col[i] = verts[i].color;
        }
        Mesh& mesh = *b.mesh;
        mesh.markDynamic();
        mesh.clear();
        mesh.setVertices(std::move(pos));
        mesh.setUVs(std::move(uv));
        mesh.setColors(std::move(col));
        const auto& runs = quads_.runs();
        mesh.setSubMeshCount(int(runs.size()));
        for (size_t r = 0; r < runs.size(); ++r) {
            std::vector<uint32_t> tris;
            tris.reserve(size_t(runs[r].quadCount) * 6);
            for (int q = runs[r].firstQuad; q < runs[r].firstQuad + runs[r].quadCount; ++q) {
                uint32_t v = uint32_t(q) * 4;
                // Clockwise seen from the viewer; the UI shader does not cull anyway.
                tris.insert(tris.end(), {v, v + 1, v + 2, v, v + 2, v + 3});
            }
            mesh.setTriangles(std::move(tris), int(r));
        }
        for (size_t r = 0; r < runs.size(); ++r) {
            Graphics::drawMeshNow(mesh, Matrix4x4::identity(), material(b, r, runs[r].texture), 0, int(r));
            ++drawCalls_;
        }
    }
}

} // namespace rt
