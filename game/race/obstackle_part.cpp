/*
 * Decides whether a pair of shapes fits this variant, and shows or hides it together with its
 * collision shape. Activation takes the mesh from the filter on this component's object and gets a
 * tree from a cache shared by all variants. The cache has no lock, so activations must stay on one
 * thread.
 */
#include "game/race/obstackle_part.h"

#include "platform/assets/type_registry.h"
#include "platform/physics/collider.h"
#include "platform/render/renderer.h"
#include "platform/scene/game_object.h"
#include <algorithm>
#include <unordered_map>

RT_REGISTER_COMPONENT(ObstacklePart)

bool ObstacklePart::isPassable(JellyState state1, JellyState state2) const {
    if (_type == ObstackleType::NONE) return true;
    auto listed = [this](JellyState s) {
        return std::find(_passStateRequirements.begin(), _passStateRequirements.end(), s) != _passStateRequirements.end();
    };
    // With CUBE alone listed, CUBE with CUBE passes, while CUBE with another shape does not.
    return listed(state1) && listed(state2);
}

namespace {

// Every copy of a gate shares its mesh, so they share one collision tree too:
// building it is the costly part of an activation.
std::shared_ptr<const rt::MeshBvh> collisionTreeOf(const std::shared_ptr<rt::Mesh>& mesh) {
    struct Entry {
        // A weak reference, so the cache does not keep a mesh alive that the game has dropped.
        std::weak_ptr<rt::Mesh> mesh;
        uint64_t revision = 0;
        std::shared_ptr<const rt::MeshBvh> tree;
    };
    static std::unordered_map<const rt::Mesh*, Entry> trees;
    auto it = trees.find(mesh.get());
    // The address alone proves nothing, since a new mesh may be allocated where a destroyed one
    // was; the lock confirms it is the same mesh. The revision check makes a mesh whose shape
    // changed get a new tree.
    if (it != trees.end() && it->second.mesh.lock() == mesh && it->second.revision == mesh->shapeRevision())
        return it->second.tree;
    // Runs only when a tree must be built, and drops the trees of destroyed meshes so they do not
    // pile up.
    std::erase_if(trees, [](const auto& e) { return e.second.mesh.expired(); });
    rt::CollisionMesh shape;
    shape.positions = mesh->vertices();
    shape.indices = mesh->triangles();
    Entry entry{mesh, mesh->shapeRevision(), std::make_shared<const rt::MeshBvh>(std::move(shape))};
    trees[mesh.get()] = entry;
    return entry.tree;
}

} // namespace

void ObstacklePart::setActive(bool active) {
    gameObject().setActive(active);
    rt::MeshCollider* collider = _collider.get();
    if (!collider) return;
    if (auto* filter = getComponent<rt::MeshFilter>(); filter && filter->sharedMesh())
        collider->setMesh(collisionTreeOf(filter->sharedMesh()));
    // Reached even when there is no mesh to fit, so the collider's local rotation is cleared on
    // every call that finds a collider.
    collider->transform().setLocalRotation(rt::Quaternion::identity());
}

void ObstacklePart::setSkin(std::shared_ptr<rt::Material> material) {
    if (rt::MeshRenderer* renderer = _meshRenderer.get()) renderer->setSharedMaterial(std::move(material));
}

void ObstacklePart::setCollider(rt::MeshCollider* collider) { _collider = collider; }
void ObstacklePart::setMeshRenderer(rt::MeshRenderer* renderer) { _meshRenderer = renderer; }
