/*
 * Keeps a silhouette on the next gate, with its tint following two flags, passable and palette.
 * Mesh, position and visibility are refreshed on each updateMesh() call, while the colour moves
 * only when a flag flips, through tint().
 */
#include "game/jelly/jelly_projection.h"
#include "platform/assets/type_registry.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"
#include "platform/tween/tween.h"

RT_REGISTER_COMPONENT(JellyProjection)

void JellyProjection::updateMesh(const std::shared_ptr<rt::Mesh>& currentMesh, const rt::Component* nextObstacle,
                                 const rt::Transform*) {
    // The same live mesh object as the racer's, so the silhouette deforms with it.
    if (rt::MeshFilter* filter = _meshFilter.get()) filter->setSharedMesh(currentMesh);
    rt::MeshRenderer* renderer = _meshRenderer.get();
    if (!nextObstacle) {
        if (renderer) renderer->setEnabled(false);
        return;
    }
    if (renderer) renderer->setEnabled(true);
    transform().setPosition(nextObstacle->transform().position());
}

void JellyProjection::setCanPass(bool passable) {
    if (passable == _passable) return;
    _passable = passable;
    tint(_colorChangeDuration);
}

void JellyProjection::useSafePalette(bool safe) {
    if (safe == _safe) return;
    _safe = safe;
    tint(0);
}

void JellyProjection::tint(float duration) {
    rt::MeshRenderer* renderer = _meshRenderer.get();
    if (!renderer) return;
    std::shared_ptr<rt::Material> material = renderer->material();
    if (!material) return;
    // A running fade is stopped first, or two tweens would write the same colour. The new one
    // reads the material's present colour, so a flip halfway through a fade carries on from the
    // blend.
    rt::Tween::killAll(material);
    rt::Material* m = material.get();
    rt::Tween::to<rt::Color>(
        material, [m] { return m->color(); }, [m](rt::Color c) { m->setColor(c); },
        _passable ? passableColor() : blockingColor(), duration);
}
