// The silhouette of a racer's deformed jelly shown at the next gate, tinted
// with one colour while the racer's shape passes that gate and another while it
// does not; hidden when there is no gate ahead.
#pragma once
#include "platform/math/color.h"
#include "platform/render/renderer.h"
#include "platform/scene/component.h"
#include <memory>

class JellyProjection : public rt::Behaviour {
public:
    // Shows the live mesh at the next gate (any component on the gate's object,
    // normally its Obstacle), or hides the silhouette when there is none. The
    // racer's transform is not read.
    void updateMesh(const std::shared_ptr<rt::Mesh>& currentMesh, const rt::Component* nextObstacle,
                    const rt::Transform* racerTransform = nullptr);
    // Starts the tint change when the state changes; repeating a state is free.
    void setCanPass(bool passable);
    // The colour-blind palette (the safe colours) or the designer's usual one; the tint follows at once.
    void useSafePalette(bool safe);
    bool safePalette() const { return _safe; }

    bool passable() const { return _passable; }
    // The colours of the palette in use.
    rt::Color passableColor() const { return _safe ? _safePassableColor : _passableColor; }
    rt::Color blockingColor() const { return _safe ? _safeBlockingColor : _blockingColor; }
    float colorChangeDuration() const { return _colorChangeDuration; }
    rt::MeshFilter* meshFilter() const { return _meshFilter.get(); }
    rt::MeshRenderer* meshRenderer() const { return _meshRenderer.get(); }

    // Designer data; set in code by tests and tools.
    rt::Ref<rt::MeshFilter> _meshFilter;
    rt::Ref<rt::MeshRenderer> _meshRenderer;
    rt::Color _passableColor;
    rt::Color _blockingColor;
    float _colorChangeDuration = 0;
    // Without red against green: told apart by blue against orange and by brightness.
    rt::Color _safePassableColor{0.55f, 0.85f, 1.0f, 0.75f};
    rt::Color _safeBlockingColor{0.55f, 0.25f, 0.0f, 0.85f};

private:
    void tint(float duration);
    bool _passable = false;
    bool _safe = false;

    FIELDS(_meshFilter, _meshRenderer, _passableColor, _blockingColor, _colorChangeDuration, _passable,
           _safePassableColor, _safeBlockingColor)
};
