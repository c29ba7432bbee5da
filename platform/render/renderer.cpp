/*
 * Puts renderers on the list of things to draw and turns a mesh and its materials into draw items.
 * Enabling a renderer registers it with Graphics; worldBounds then tells where it is, and collect
 * appends an item for each submesh that has a material. Materials and meshes stay shared until
 * material(), materials() or mesh() is called, which swaps in a private copy and sets a flag so
 * that the copy is made once.
 */
#include "platform/render/renderer.h"
#include "platform/assets/type_registry.h"
#include "platform/render/graphics.h"
#include "platform/scene/game_object.h"

namespace rt {

RT_REGISTER_COMPONENT(MeshFilter)
RT_REGISTER_COMPONENT(MeshRenderer)

Renderer::~Renderer() {
    // Covers a renderer destroyed without onDisable; otherwise Graphics would be left with a
    // pointer to a dead object.
    if (registered_) Graphics::unregisterRenderer(this);
}

void Renderer::onEnable() {
    Graphics::registerRenderer(this);
    registered_ = true;
}

void Renderer::onDisable() {
    Graphics::unregisterRenderer(this);
    registered_ = false;
    visible_ = false;
}

void Renderer::setSharedMaterial(std::shared_ptr<Material> m) {
    if (materials_.empty()) {
        materials_.push_back(std::move(m));
        instanced_.push_back(false);
    } else {
        materials_[0] = std::move(m);
        // The new material counts as shared again, so the next material() call copies it; later
        // slots stay as they are.
        instanced_[0] = false;
    }
}

void Renderer::setSharedMaterials(std::vector<std::shared_ptr<Material>> m) {
    materials_ = std::move(m);
    instanced_.assign(materials_.size(), false);
}

std::shared_ptr<Material> Renderer::material() {
    if (materials_.empty() || !materials_[0]) return nullptr;
    if (!instanced_[0]) {
        auto copy = std::make_shared<Material>(*materials_[0]);
        copy->name = materials_[0]->name + " (Instance)";
        materials_[0] = std::move(copy);
        instanced_[0] = true;
    }
    return materials_[0];
}

std::vector<std::shared_ptr<Material>> Renderer::materials() {
    for (size_t i = 0; i < materials_.size(); ++i)
        if (materials_[i] && !instanced_[i]) {
            auto copy = std::make_shared<Material>(*materials_[i]);
            copy->name = materials_[i]->name + " (Instance)";
            materials_[i] = std::move(copy);
            instanced_[i] = true;
        }
    return materials_;
}

std::shared_ptr<Mesh> MeshFilter::mesh() {
    if (mesh_ && !owned_) {
        mesh_ = std::make_shared<Mesh>(*mesh_);
        owned_ = true;
    }
    return mesh_;
}

// Negative matrix entries must not shrink the box, hence the absolute values: a quarter turn about
// z takes extents (1, 2, 3) to (2, 1, 3).
Bounds transformBounds(const Bounds& local, const Matrix4x4& m) {
    Vector3 c = m.multiplyPoint3x4(local.center);
    Vector3 e;
    // Extents of the rotated box: |M| applied to the local extents.
    for (int r = 0; r < 3; ++r)
        e[r] = std::fabs(m.at(r, 0)) * local.extents.x + std::fabs(m.at(r, 1)) * local.extents.y +
               std::fabs(m.at(r, 2)) * local.extents.z;
    Bounds b;
    b.center = c;
    b.extents = e;
    return b;
}

bool MeshRenderer::worldBounds(Bounds& out) const {
    MeshFilter* f = getComponent<MeshFilter>();
    if (!f || !f->sharedMesh() || materials_.empty()) return false;
    out = transformBounds(f->sharedMesh()->bounds(), transform().localToWorldMatrix());
    return true;
}

void MeshRenderer::collect(const RenderView&, std::vector<DrawItem>& out) {
    MeshFilter* f = getComponent<MeshFilter>();
    if (!f || !f->sharedMesh()) return;
    Mesh* mesh = f->sharedMesh().get();
    const Matrix4x4& model = transform().localToWorldMatrix();
    int subs = mesh->subMeshCount();
    for (int i = 0; i < subs; ++i) {
        // Extra submeshes reuse the last material.
        Material* m = materials_[std::min(size_t(i), materials_.size() - 1)].get();
        if (!m) continue;
        DrawItem it;
        // Items hold bare pointers, so the filter and renderer must keep mesh and materials alive
        // until the draws are submitted.
        it.mesh = mesh;
        it.submesh = i;
        it.model = model;
        it.material = m;
        it.queue = m->renderQueue();
        out.push_back(it);
    }
}

} // namespace rt
