// Triangle soup for mesh colliders, with a bounding-volume hierarchy over its
// triangles so ray casts stay logarithmic in the triangle count. Positions are
// in the owning object's local space; every three indices make one triangle.
#pragma once
#include "platform/math/geometry.h"
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace rt {

struct CollisionMesh {
    std::vector<Vector3> positions;
    std::vector<uint32_t> indices;  // triangle list
    int triangleCount() const { return static_cast<int>(indices.size() / 3); }
    // Throws std::invalid_argument when the index count is not a multiple of
    // three or an index is past the positions.
    void validate() const;
};

// A ray in the mesh's local space. The direction is not normalised: a hit at
// parameter t lies at origin + direction * t, so t keeps the caller's units.
struct LocalRay {
    Vector3 origin;
    Vector3 direction;
};

struct MeshHit {
    float t = 0;
    int triangle = -1;
    Vector3 normal;  // local face normal (unnormalised winding normal)
};

class MeshBvh {
public:
    MeshBvh() = default;
    // Validates the mesh and builds the tree; the mesh is copied.
    explicit MeshBvh(CollisionMesh mesh);

    const CollisionMesh& mesh() const { return mesh_; }
    bool empty() const { return nodes_.empty(); }
    // Local bounds of every vertex used by a triangle (zero bounds when empty).
    const Bounds& bounds() const { return bounds_; }
    // Nearest triangle hit with 0 <= t <= maxT; both faces count.
    std::optional<MeshHit> raycast(const LocalRay& ray, float maxT) const;
    int nodeCount() const { return static_cast<int>(nodes_.size()); }

private:
    struct Node {
        Vector3 min, max;
        uint32_t first = 0;  // leaf: first entry in order_; inner: index of the right child
        uint32_t count = 0;  // triangles in a leaf, 0 for an inner node (left child is next)
    };
    struct BuildData {
        std::array<std::vector<float>, 3> centroid;  // per axis, for the median split
        std::vector<Vector3> triMin, triMax;
    };
    uint32_t build(uint32_t begin, uint32_t end, const BuildData& data);

    CollisionMesh mesh_;
    std::vector<Node> nodes_;
    std::vector<uint32_t> order_;  // triangle indices, grouped by leaf
    Bounds bounds_;
};

} // namespace rt
