// One jelly shape of a level: the shape's mesh (every shape mesh of the game
// shares one vertex count and order) and the shape it stands for.
#pragma once
#include "game/jelly/jelly_state.h"
#include "platform/assets/asset_record.h"
#include "platform/render/mesh.h"
#include <memory>

class JellyStateSO : public rt::AssetRecord {
public:
    const std::shared_ptr<rt::Mesh>& mesh() const { return _mesh; }
    JellyState jellyState() const { return _jellyState; }

    // For records made in code (tests, tools).
    void setMesh(std::shared_ptr<rt::Mesh> mesh) { _mesh = std::move(mesh); }
    void setJellyState(JellyState state) { _jellyState = state; }

private:
    std::shared_ptr<rt::Mesh> _mesh;
    JellyState _jellyState = JellyState::SPHERE;

    FIELDS(_mesh, _jellyState)
};
