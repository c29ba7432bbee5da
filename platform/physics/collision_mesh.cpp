/*
 * Checks an indexed triangle mesh, builds a tree of bounding boxes over its triangles and finds
 * the nearest triangle a ray hits. The constructor validates first, then build reorders the
 * triangle numbers in order_ by recursive median splits, so a leaf is a range of order_ and the
 * mesh's own arrays stay as given. Nodes are stored depth first, and raycast depends on that
 * layout to find a left child without a stored index.
 */
#include "platform/physics/collision_mesh.h"
#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

namespace rt {

namespace {

constexpr uint32_t kLeafSize = 4;

// Entry and exit parameters of a ray through a box; empty on a miss.
bool slab(const LocalRay& r, const Vector3& mn, const Vector3& mx, float maxT, float& tEnter) {
    // Starting t0 at 0 rejects boxes behind the origin and gives tEnter 0 for a ray that starts
    // inside. With origin x -2, direction x 1 and a box from -1 to 1, this axis narrows the range
    // to 1..3.
    float t0 = 0.0f, t1 = maxT;
    for (int i = 0; i < 3; ++i) {
        float o = r.origin[i], d = r.direction[i];
        // Dividing by a component this small would blow up; such a ray stays between the two
        // planes for its whole length or misses outright.
        if (std::fabs(d) < 1e-20f) {
            if (o < mn[i] || o > mx[i]) return false;
            continue;
        }
        float inv = 1.0f / d;
        float a = (mn[i] - o) * inv, b = (mx[i] - o) * inv;
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    tEnter = t0;
    return true;
}

// Both faces; t must lie in [0, maxT].
bool rayTriangle(const LocalRay& r, Vector3 a, Vector3 b, Vector3 c, float maxT, float& t, Vector3& n) {
    Vector3 e1 = b - a, e2 = c - a;
    Vector3 p = Vector3::cross(r.direction, e2);
    float det = Vector3::dot(e1, p);
    // A determinant near zero means the ray runs parallel to the triangle or the triangle has no
    // area. Testing the magnitude, not the sign, is what lets both faces count.
    if (std::fabs(det) < 1e-20f) return false;
    float inv = 1.0f / det;
    Vector3 s = r.origin - a;
    float u = Vector3::dot(s, p) * inv;
    if (u < 0.0f || u > 1.0f) return false;
    Vector3 q = Vector3::cross(s, e1);
    float v = Vector3::dot(r.direction, q) * inv;
    if (v < 0.0f || u + v > 1.0f) return false;
    float tt = Vector3::dot(e2, q) * inv;
    if (tt < 0.0f || tt > maxT) return false;
    t = tt;
    // Follows the winding, so it may point away from the ray and is not unit length.
    n = Vector3::cross(e1, e2);
    return true;
}

} // namespace

void CollisionMesh::validate() const {
    if (indices.size() % 3 != 0)
        throw std::invalid_argument("collision mesh: index count " + std::to_string(indices.size()) +
                                    " is not a multiple of 3");
    for (size_t i = 0; i < indices.size(); ++i)
        if (indices[i] >= positions.size())
            throw std::invalid_argument("collision mesh: index " + std::to_string(i) + " is " +
                                        std::to_string(indices[i]) + " but there are only " +
                                        std::to_string(positions.size()) + " positions");
}

MeshBvh::MeshBvh(CollisionMesh mesh) : mesh_(std::move(mesh)) {
    // Must come before the loop below, which indexes positions without checks.
    mesh_.validate();
    uint32_t n = static_cast<uint32_t>(mesh_.triangleCount());
    // With no triangles nodes_ stays empty, which is what empty() and raycast test for.
    if (n == 0) return;
    order_.resize(n);
    BuildData data;
    for (auto& c : data.centroid) c.resize(n);
    data.triMin.resize(n);
    data.triMax.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        order_[i] = i;
        const Vector3& a = mesh_.positions[mesh_.indices[i * 3]];
        const Vector3& b = mesh_.positions[mesh_.indices[i * 3 + 1]];
        const Vector3& c = mesh_.positions[mesh_.indices[i * 3 + 2]];
        Vector3 centroid = (a + b + c) / 3.0f;
        for (int k = 0; k < 3; ++k) data.centroid[k][i] = centroid[k];
        data.triMin[i] = Vector3::min(a, Vector3::min(b, c));
        data.triMax[i] = Vector3::max(a, Vector3::max(b, c));
    }
    nodes_.reserve(4 * n / kLeafSize + 2);
    build(0, n, data);
    bounds_ = Bounds::fromMinMax(nodes_[0].min, nodes_[0].max);
}

uint32_t MeshBvh::build(uint32_t begin, uint32_t end, const BuildData& data) {
    uint32_t index = static_cast<uint32_t>(nodes_.size());
    // The node is claimed before its children are built, so the left child always lands at index +
    // 1.
    nodes_.emplace_back();
    Vector3 mn(1e30f, 1e30f, 1e30f), mx(-1e30f, -1e30f, -1e30f);
    Vector3 cmn = mn, cmx = mx;
    for (uint32_t i = begin; i < end; ++i) {
        uint32_t tri = order_[i];
        mn = Vector3::min(mn, data.triMin[tri]);
        mx = Vector3::max(mx, data.triMax[tri]);
        Vector3 centroid(data.centroid[0][tri], data.centroid[1][tri], data.centroid[2][tri]);
        cmn = Vector3::min(cmn, centroid);
        cmx = Vector3::max(cmx, centroid);
    }
    nodes_[index].min = mn;
    nodes_[index].max = mx;
    Vector3 extent = cmx - cmn;
    int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : (extent.y >= extent.z ? 1 : 2);
    // When all centroids coincide no axis can separate them, so a leaf may then exceed kLeafSize.
    if (end - begin <= kLeafSize || extent[axis] <= 0.0f) {
        nodes_[index].first = begin;
        nodes_[index].count = end - begin;
        return index;
    }
    // Halving by count bounds the depth whatever the triangles' layout. Ten triangles with
    // distinct centroids split 5 and 5, then each half 2 and 3: the root's left child is node 1
    // and its right child node 4.
    uint32_t mid = begin + (end - begin) / 2;
    const float* key = data.centroid[axis].data();
    std::nth_element(order_.begin() + begin, order_.begin() + mid, order_.begin() + end,
                     [key](uint32_t a, uint32_t b) { return key[a] < key[b]; });
    build(begin, mid, data);
    uint32_t right = build(mid, end, data);
    // Written through the index, since the recursive calls append to nodes_ and a reference taken
    // earlier could dangle.
    nodes_[index].first = right;
    nodes_[index].count = 0;
    return index;
}

std::optional<MeshHit> MeshBvh::raycast(const LocalRay& ray, float maxT) const {
    if (nodes_.empty()) return std::nullopt;
    std::optional<MeshHit> best;
    float bestT = maxT;
    // Each level leaves at most one sibling waiting, and halving a 32-bit count keeps the depth
    // well under 64.
    uint32_t stack[64];
    int top = 0;
    float enter;
    if (!slab(ray, nodes_[0].min, nodes_[0].max, bestT, enter)) return std::nullopt;
    stack[top++] = 0;
    while (top > 0) {
        const Node& node = nodes_[stack[--top]];
        // Tested again because bestT may have shrunk since this node was pushed.
        if (!slab(ray, node.min, node.max, bestT, enter)) continue;
        if (node.count > 0) {
            for (uint32_t i = node.first; i < node.first + node.count; ++i) {
                uint32_t tri = order_[i];
                float t;
                Vector3 n;
                if (rayTriangle(ray, mesh_.positions[mesh_.indices[tri * 3]], mesh_.positions[mesh_.indices[tri * 3 + 1]],
                                mesh_.positions[mesh_.indices[tri * 3 + 2]], bestT, t, n)) {
                    bestT = t;
                    best = MeshHit{t, static_cast<int>(tri), n};
                }
            }
            continue;
        }
        // Visit the nearer child first so the far one is often culled by bestT.
        uint32_t left = static_cast<uint32_t>(&node - nodes_.data()) + 1, right = node.first;
        float tl, tr;
        bool hl = slab(ray, nodes_[left].min, nodes_[left].max, bestT, tl);
        bool hr = slab(ray, nodes_[right].min, nodes_[right].max, bestT, tr);
        if (hl && hr) {
            // The stack is last in, first out, so the nearer child is pushed last.
            if (tl <= tr) { stack[top++] = right; stack[top++] = left; }
            else { stack[top++] = left; stack[top++] = right; }
        } else if (hl) {
            stack[top++] = left;
        } else if (hr) {
            stack[top++] = right;
        }
    }
    return best;
}

} // namespace rt
