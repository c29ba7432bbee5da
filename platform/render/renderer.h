// Renderers draw their object: MeshRenderer draws the mesh of the MeshFilter on
// the same object with one material per submesh. A renderer's shared material
// may be used by many renderers; material() makes (once) an instance copy that
// only this renderer uses, so changing it leaves the others alone.
#pragma once
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/scene/component.h"
#include <memory>
#include <vector>

namespace rt {

class Camera;

// One draw the camera sorts and submits.
struct DrawItem {
    Mesh* mesh = nullptr;
    int submesh = 0;
    Matrix4x4 model;
    Material* material = nullptr;
    int queue = 2000;
    float distance = 0;  // from the camera, for sorting
};

// What a renderer needs to know about the camera it is drawn for.
struct RenderView {
    const Camera* camera = nullptr;
    Vector3 position;
    Vector3 forward, right, up;
    Matrix4x4 view, projection;
};

class Renderer : public Component {
public:
    ~Renderer() override;

    std::shared_ptr<Material> sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0]; }
    void setSharedMaterial(std::shared_ptr<Material> m);
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
    void setSharedMaterials(std::vector<std::shared_ptr<Material>> m);
    // This renderer's own copy of its first material (made on first call).
    std::shared_ptr<Material> material();
    // Instance copies of every material.
    std::vector<std::shared_ptr<Material>> materials();

    // World-space bounds, for culling; empty renderers have none.
    virtual bool worldBounds(Bounds& out) const = 0;
    // Adds this renderer's draws for a camera.
    virtual void collect(const RenderView& view, std::vector<DrawItem>& out) = 0;
    bool isVisible() const { return visible_; }
    void setVisible(bool v) { visible_ = v; }

    void onEnable() override;
    void onDisable() override;

    // Documents name the shared materials by path.
    void visitFields(FieldIO& io) override {
        io.field("_materials", materials_);
        if (io.reading()) instanced_.assign(materials_.size(), false);
    }

protected:
    std::vector<std::shared_ptr<Material>> materials_;
    std::vector<bool> instanced_;
    bool visible_ = false;
    bool registered_ = false;
};

class MeshFilter : public Component {
public:
    const std::shared_ptr<Mesh>& sharedMesh() const { return mesh_; }
    void setSharedMesh(std::shared_ptr<Mesh> m) { mesh_ = std::move(m); owned_ = false; }
    // This object's own copy of the mesh (made on first call), safe to edit.
    std::shared_ptr<Mesh> mesh();
    void setMesh(std::shared_ptr<Mesh> m) { mesh_ = std::move(m); owned_ = true; }

    // Documents name a shared mesh by path.
    FIELDS_AS("_mesh", mesh_)

private:
    std::shared_ptr<Mesh> mesh_;
    bool owned_ = false;
};

class MeshRenderer : public Renderer {
public:
    bool worldBounds(Bounds& out) const override;
    void collect(const RenderView& view, std::vector<DrawItem>& out) override;
};

// World bounds of local bounds under a matrix (the box around the moved corners).
Bounds transformBounds(const Bounds& local, const Matrix4x4& m);

} // namespace rt
