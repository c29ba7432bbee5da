#include "game/race/obstackle_part.h"

#include "platform/assets/type_registry.h"
#include "platform/physics/collider.h"
#include "platform/render/renderer.h"
#include "platform/scene/game_object.h"
#include <algorithm>

RT_REGISTER_COMPONENT(ObstacklePart)

bool ObstacklePart::isPassable(JellyState state1, JellyState state2) const {
    if (_type == ObstackleType::NONE) return true;
    auto listed = [this](JellyState s) {
        return std::find(_passStateRequirements.begin(), _passStateRequirements.end(), s) != _passStateRequirements.end();
    };
    return listed(state1) && listed(state2);
}

void ObstacklePart::setActive(bool active) {
    gameObject().setActive(active);
    rt::MeshCollider* collider = _collider.get();
    if (!collider) return;
    if (auto* filter = getComponent<rt::MeshFilter>(); filter && filter->sharedMesh()) {
        const rt::Mesh& mesh = *filter->sharedMesh();
        rt::CollisionMesh shape;
        shape.positions = mesh.vertices();
        shape.indices = mesh.triangles();
        collider->setMesh(shape);
    }
    collider->transform().setLocalRotation(rt::Quaternion::identity());
}

void ObstacklePart::setSkin(std::shared_ptr<rt::Material> material) {
    if (rt::MeshRenderer* renderer = _meshRenderer.get()) renderer->setSharedMaterial(std::move(material));
}

void ObstacklePart::setCollider(rt::MeshCollider* collider) { _collider = collider; }
void ObstacklePart::setMeshRenderer(rt::MeshRenderer* renderer) { _meshRenderer = renderer; }
