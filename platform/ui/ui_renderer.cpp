/*
 * Turns the elements of each canvas into quads, groups the quads by texture and draws each group
 * with one call. For each canvas in sorted order, draw() runs build(), then sortIntoBatches(),
 * then copies the vertices in batch order into that canvas's mesh. The quad builder and batch list
 * are scratch space reused from canvas to canvas, while meshes, materials and submesh layouts
 * persist between frames so that unchanged data is not set again.
 */
#include "platform/ui/ui_renderer.h"
#include "platform/render/graphics.h"
#include "platform/ui/ui_system.h"

namespace rt {

void UiRenderer::build(UiSystem& system, Canvas& canvas, UiQuadBuilder& out) {
    out.clear();
    for (const UiSystem::Element& e : system.elements(canvas)) {
        if (e.group.alpha <= 0) continue;
        // Remembers where this element's vertices begin, so that the pressed look is applied from
        // there on and leaves the elements added earlier alone.
        const size_t first = out.vertices().size();
        e.graphic->populate(out, e.group.alpha);
        if (e.group.pressTint != 1 || e.group.pressScale != 1)
            out.press(first, e.group.pressTint, e.group.pressScale, e.group.pressPivot);
    }
}

// Materials are kept per submesh index and created on demand, so a later frame reuses them and
// only sets the texture. Each submesh needs its own, since neighbouring batches can differ in
// texture.
Material& UiRenderer::material(Batch& b, size_t index, const std::shared_ptr<Texture>& texture) {
    while (b.materials.size() <= index) b.materials.push_back(std::make_shared<Material>(shader_));
    Material& m = *b.materials[index];
    m.setTexture("_MainTex", texture ? texture : Texture2D::white());
    return m;
}

namespace {

// Screen bounds of quad q, as (xMin, yMin, xMax, yMax).
Vector4 quadBounds(const std::vector<UiVertex>& v, size_t q) {
    // A quad owns four consecutive vertices, so quad 2 covers vertices 8 to 11. Taking the minimum
    // and maximum over all four makes the result independent of corner order.
    Vector4 b(v[q * 4].position.x, v[q * 4].position.y, v[q * 4].position.x, v[q * 4].position.y);
    for (size_t i = q * 4 + 1; i < q * 4 + 4; ++i) {
        b.x = std::min(b.x, v[i].position.x), b.y = std::min(b.y, v[i].position.y);
        b.z = std::max(b.z, v[i].position.x), b.w = std::max(b.w, v[i].position.y);
    }
    return b;
}

// Touching edges share no pixel.
bool overlaps(const Vector4& a, const Vector4& b) { return a.x < b.z && b.x < a.z && a.y < b.w && b.y < a.w; }

} // namespace

// Say quad 0 has texture A, quad 1 has B and overlaps it, and quad 2 has A again. If quad 2
// touches neither, it joins batch 0 and two draws suffice. If it overlaps quad 1, the search
// starts at batch 1, finds no A from there on and opens batch 2, so it still lands on top.
void UiRenderer::sortIntoBatches(const UiQuadBuilder& quads, Vector2 screen, std::vector<DrawBatch>& out) {
    out.clear();
    const auto& verts = quads.vertices();
    for (const UiQuadBuilder::Run& run : quads.runs())
        for (int q = run.firstQuad; q < run.firstQuad + run.quadCount; ++q) {
            const Vector4 b = quadBounds(verts, size_t(q));
            if (b.z <= 0 || b.w <= 0 || b.x >= screen.x || b.y >= screen.y) continue;  // off screen
            // After every batch holding a quad it covers, so overlapping quads keep
            // their order; into the first such batch of its texture if there is one.
            size_t first = 0;
            // Scans from the back to find the last batch that overlaps. Batch bounds are the union
            // of their quads and may include empty space, which can cost an extra batch but never
            // breaks the order.
            for (size_t i = out.size(); i-- > 0;)
                if (overlaps(out[i].bounds, b)) {
                    first = i;
                    break;
                }
            size_t k = first;
            while (k < out.size() && out[k].texture != run.texture) ++k;
            if (k == out.size()) out.push_back({run.texture, b, {}});
            DrawBatch& batch = out[k];
            batch.bounds = {std::min(batch.bounds.x, b.x), std::min(batch.bounds.y, b.y),
                            std::max(batch.bounds.z, b.z), std::max(batch.bounds.w, b.w)};
            batch.quads.push_back(q);
        }
}

void UiRenderer::draw(UiSystem& system) {
    drawCalls_ = 0;
    auto canvases = system.sortedCanvases();
    if (canvases.empty()) return;
    if (!shader_) shader_ = Shader::find("UI");
    Vector2 screen = system.screenSize();
    Graphics::setViewProjection(Matrix4x4::identity(), Matrix4x4::ortho(0, screen.x, 0, screen.y, -10000, 10000));
    // Slots go by position in the sorted canvas list and are never shrunk. If the order changes, a
    // slot simply receives another canvas's data through the comparisons below.
    if (batches_.size() < canvases.size()) batches_.resize(canvases.size());
    for (size_t ci = 0; ci < canvases.size(); ++ci) {
        build(system, *canvases[ci], quads_);
        sortIntoBatches(quads_, screen, drawBatches_);
        if (drawBatches_.empty()) continue;
        Batch& b = batches_[ci];
        const auto& verts = quads_.vertices();
        std::vector<Vector3> pos;
        std::vector<Vector2> uv;
        std::vector<Color> col;
        std::vector<int> layout;
        for (const DrawBatch& d : drawBatches_) {
            layout.push_back(int(d.quads.size()));
            for (int q : d.quads)
                for (size_t i = size_t(q) * 4; i < size_t(q) * 4 + 4; ++i) {
                    pos.push_back(verts[i].position);
                    uv.push_back(verts[i].uv);
                    col.push_back(verts[i].color);
                }
        }
        // Only the streams that changed since the last frame go to the device.
        Mesh& mesh = *b.mesh;
        mesh.markDynamic();
        // A new vertex count starts the mesh over. Emptying the recorded layout with it forces the
        // triangles to be set again below, even if the quads per submesh are the same as before.
        if (size_t(mesh.vertexCount()) != pos.size()) {
            mesh.clear();
            b.layout.clear();
        }
        if (mesh.vertices() != pos) mesh.setVertices(std::move(pos));
        if (mesh.uv() != uv) mesh.setUVs(std::move(uv));
        if (mesh.colors() != col) mesh.setColors(std::move(col));
        // Vertices are stored in batch order, so the indices depend only on the number of quads
        // per submesh. With a layout of {2, 1}, submesh 0 uses vertices 0 to 7 and submesh 1 uses
        // 8 to 11; v runs on across submeshes.
        if (layout != b.layout) {
            mesh.setSubMeshCount(int(layout.size()));
            uint32_t v = 0;
            for (size_t r = 0; r < layout.size(); ++r) {
                std::vector<uint32_t> tris;
                tris.reserve(size_t(layout[r]) * 6);
                for (int q = 0; q < layout[r]; ++q, v += 4)
                    // Clockwise seen from the viewer; the UI shader does not cull anyway.
                    tris.insert(tris.end(), {v, v + 1, v + 2, v, v + 2, v + 3});
                mesh.setTriangles(std::move(tris), int(r));
            }
            b.layout = std::move(layout);
        }
        // Submesh r was built from batch r, and drawing them in ascending order is what puts later
        // quads on top.
        for (size_t r = 0; r < drawBatches_.size(); ++r) {
            Graphics::drawMeshNow(mesh, Matrix4x4::identity(), material(b, r, drawBatches_[r].texture), 0, int(r));
            ++drawCalls_;
        }
    }
}

} // namespace rt
