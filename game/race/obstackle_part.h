// One variant of a gate: the kind it shows, the shapes it lets through, its
// trigger volume (layer OBSTACKLE) and its renderer. A gate shows one variant.
#pragma once
#include "game/race/track_types.h"
#include "platform/physics/collider.h"
#include "platform/render/renderer.h"
#include "platform/scene/component.h"
#include <memory>
#include <vector>


class ObstacklePart : public rt::Behaviour {
public:
    ObstackleType type() const { return _type; }
    const std::vector<JellyState>& passStateRequirements() const { return _passStateRequirements; }

    // A NONE variant lets everything through; otherwise both shapes must be listed.
    bool isPassable(JellyState state1, JellyState state2) const;
    // Shows or hides the variant, then refits its trigger volume to the variant's mesh.
    void setActive(bool active);
    void setSkin(std::shared_ptr<rt::Material> material);

    // Designer data, for set-up in code.
    void setType(ObstackleType type) { _type = type; }
    void setPassStateRequirements(std::vector<JellyState> states) { _passStateRequirements = std::move(states); }
    void setCollider(rt::MeshCollider* collider);
    void setMeshRenderer(rt::MeshRenderer* renderer);
    rt::MeshCollider* collider() const { return _collider.get(); }
    rt::MeshRenderer* meshRenderer() const { return _meshRenderer.get(); }

private:
    ObstackleType _type = ObstackleType::NONE;
    std::vector<JellyState> _passStateRequirements;
    rt::Ref<rt::MeshCollider> _collider;
    rt::Ref<rt::MeshRenderer> _meshRenderer;

    FIELDS(_type, _passStateRequirements, _collider, _meshRenderer)
};
