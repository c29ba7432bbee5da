/*
 * Holds a mesh's vertex streams and triangle lists on the CPU and sends what changed to the render
 * device on demand. Setters store data and set bits in dirty_; gpuMesh() later refreshes stale
 * normals, checks indices, uploads the marked streams and clears the bits. Submesh lists are
 * joined into one index list, and coarser detail levels follow it in the same uploaded buffer.
 * Vertices must be set before the other streams and the triangles, since those are checked against
 * the vertex count. The shape builders at the end follow that order.
 */
#include "platform/render/mesh.h"
#include "platform/render/graphics.h"
#include <stdexcept>

namespace rt {

Mesh::~Mesh() {
    RenderDevice& dev = Graphics::device();
    // A handle means something only to the device that made it, so after a device change it is
    // left alone.
    if (handle_ && device_ == dev.id()) dev.destroyMesh(handle_);
}

// The copy takes the normals as they are now, not their source.
Mesh::Mesh(const Mesh& o)
    : name(o.name), positions_(o.positions_), normals_(o.normals()), uvs_(o.uvs_), colors_(o.colors_),
      subIndices_(o.subIndices_), indices_(o.indices_), subMeshes_(o.subMeshes_),
      detailIndices_(o.detailIndices_), detailRanges_(o.detailRanges_), detailEdge_(o.detailEdge_),
      detailEdgePixels_(o.detailEdgePixels_), bounds_(o.bounds_), dynamic_(o.dynamic_) {}

// An empty stream passes and means the mesh has none; otherwise there must be one entry per
// vertex.
void Mesh::checkStream(const char* what, size_t n) const {
    if (n != 0 && n != positions_.size())
        throw std::invalid_argument("mesh '" + name + "': " + what + " has " + std::to_string(n) +
                                    " entries for " + std::to_string(positions_.size()) + " vertices");
}

void Mesh::setVertices(std::vector<Vector3> v) {
    bool resized = v.size() != positions_.size();
    positions_ = std::move(v);
    dirty_ |= Positions;
    ++shapeRevision_;
    // A new vertex count invalidates the other streams' buffers too.
    if (resized) {
        // Streams whose length no longer matches are then uploaded as null by gpuMesh(), until
        // they are set again.
        dirty_ |= Normals | Uvs | Colors;
        normalsStale_ = false;
    }
}

void Mesh::setVertices(const Vector3* v, int count) {
    // With an unchanged count the values are copied into the existing storage, so per-frame
    // updates allocate nothing.
    if (size_t(count) == positions_.size()) {
        std::copy(v, v + count, positions_.begin());
        dirty_ |= Positions;
        ++shapeRevision_;
    } else {
        setVertices(std::vector<Vector3>(v, v + count));
    }
}

void Mesh::setNormals(std::vector<Vector3> n) {
    checkStream("normals", n.size());
    normals_ = std::move(n);
    dirty_ |= Normals;
    normalsStale_ = false;
}

void Mesh::setNormals(const Vector3* n, int count) {
    checkStream("normals", size_t(count));
    normals_.assign(n, n + count);
    dirty_ |= Normals;
    normalsStale_ = false;
}

void Mesh::setNormalSource(NormalSource source) {
    normalSource_ = std::move(source);
    // Without a source nothing could fill the normals, so a pending refresh is cancelled and the
    // current ones stay.
    if (!normalSource_) normalsStale_ = false;
}

void Mesh::markNormalsStale() {
    if (normalSource_) normalsStale_ = true;
}

// Runs when normals are needed, not when they go stale, so several markNormalsStale() calls cost
// one refresh. The array is sized first because the source writes through a bare pointer.
void Mesh::refreshNormals() const {
    normalsStale_ = false;
    normals_.resize(positions_.size());
    dirty_ |= Normals;
    normalSource_(normals_.data());
}

// The stream is marked at the call, not at the write. Changes made through a kept pointer after
// the next gpuMesh() are not uploaded, so call this again for each round of edits.
Vector3* Mesh::editVertices() {
    dirty_ |= Positions;
    ++shapeRevision_;
    return positions_.data();
}

Vector3* Mesh::editNormals() {
    // Clears the stale flag so that a later refresh from the normal source doesn't overwrite the
    // caller's edits.
    normalsStale_ = false;
    normals_.resize(positions_.size());
    dirty_ |= Normals;
    return normals_.data();
}

void Mesh::setUVs(std::vector<Vector2> uv) {
    checkStream("uv", uv.size());
    uvs_ = std::move(uv);
    dirty_ |= Uvs;
}

void Mesh::setColors(std::vector<Color> c) {
    checkStream("colors", c.size());
    colors_ = std::move(c);
    dirty_ |= Colors;
}

void Mesh::setSubMeshCount(int count) {
    if (count < 1) throw std::invalid_argument("mesh '" + name + "': needs at least one submesh");
    // Lists below the new count are kept, those above it are dropped and added ones start empty.
    subIndices_.resize(size_t(count));
    rebuildIndices();
}

void Mesh::setTriangles(std::vector<uint32_t> t, int submesh) {
    if (submesh < 0 || submesh >= subMeshCount())
        throw std::out_of_range("mesh '" + name + "': no submesh " + std::to_string(submesh));
    if (t.size() % 3 != 0)
        throw std::invalid_argument("mesh '" + name + "': " + std::to_string(t.size()) +
                                    " triangle indices is not a multiple of three");
    // Every check comes before the list is stored, so a rejected call leaves the mesh as it was.
    for (uint32_t i : t)
        if (i >= positions_.size())
            throw std::out_of_range("mesh '" + name + "': triangle index " + std::to_string(i) + " but only " +
                                    std::to_string(positions_.size()) + " vertices");
    subIndices_[size_t(submesh)] = std::move(t);
    rebuildIndices();
}

std::vector<uint32_t> Mesh::getTriangles(int submesh) const {
    if (submesh < 0 || submesh >= subMeshCount())
        throw std::out_of_range("mesh '" + name + "': no submesh " + std::to_string(submesh));
    return subIndices_[size_t(submesh)];
}

// Joins the submesh lists in order and records where each starts: lists of 6 and 3 indices give
// ranges {0, 6} and {6, 3}. Detail levels are dropped, since their ranges start after the old
// joined list; set them again after changing triangles.
void Mesh::rebuildIndices() {
    indices_.clear();
    detailIndices_.clear();
    detailRanges_.clear();
    subMeshes_.clear();
    for (const auto& s : subIndices_) {
        subMeshes_.push_back({int(indices_.size()), int(s.size())});
        indices_.insert(indices_.end(), s.begin(), s.end());
    }
    dirty_ |= Indices;
    ++shapeRevision_;
}

const Mesh::SubMesh& Mesh::subMesh(int index) const {
    if (index < 0 || index >= subMeshCount())
        throw std::out_of_range("mesh '" + name + "': no submesh " + std::to_string(index));
    return subMeshes_[size_t(index)];
}

void Mesh::clear() {
    positions_.clear();
    normals_.clear();
    normalsStale_ = false;
    uvs_.clear();
    colors_.clear();
    // Empties the lists but keeps their number, so the submesh count survives.
    for (auto& s : subIndices_) s.clear();
    rebuildIndices();
    dirty_ = All;
}

// Adds each triangle's unnormalized cross product to its three corners. Its length is twice the
// triangle's area, so larger triangles weigh more in the result. Vertices that share a position
// but not an index are not smoothed together.
void Mesh::recalculateNormals() {
    std::vector<Vector3> n(positions_.size());
    for (size_t i = 0; i + 2 < indices_.size(); i += 3) {
        uint32_t a = indices_[i], b = indices_[i + 1], c = indices_[i + 2];
        // Indices can be out of range here if the vertex count shrank after setTriangles().
        if (a >= n.size() || b >= n.size() || c >= n.size()) continue;
        // Clockwise triangles in a left-handed world: (b - a) x (c - a) points outward.
        Vector3 f = Vector3::cross(positions_[b] - positions_[a], positions_[c] - positions_[a]);
        n[a] += f;
        n[b] += f;
        n[c] += f;
    }
    for (Vector3& v : n) v = v.normalized();
    normals_ = std::move(n);
    dirty_ |= Normals;
    normalsStale_ = false;
}

void Mesh::recalculateBounds() {
    if (positions_.empty()) {
        bounds_ = Bounds();
        return;
    }
    Vector3 mn = positions_[0], mx = positions_[0];
    for (const Vector3& p : positions_) {
        mn = Vector3::min(mn, p);
        mx = Vector3::max(mx, p);
    }
    bounds_ = Bounds::fromMinMax(mn, mx);
}

// Levels reuse the mesh's vertices and bring only their own indices, finest first. Ranges count
// from the start of the uploaded buffer: with 600 base indices, levels of 300 and 150 get {600,
// 300} and {900, 150}. An empty list removes the levels.
void Mesh::setDetailLevels(std::vector<std::vector<uint32_t>> coarser, float edge, float edgePixels) {
    if (subMeshCount() != 1 && !coarser.empty())
        throw std::invalid_argument("mesh '" + name + "': detail levels need one submesh, not " +
                                    std::to_string(subMeshCount()));
    detailIndices_.clear();
    detailRanges_.clear();
    int first = int(indices_.size());
    for (const auto& level : coarser) {
        if (level.size() % 3 != 0)
            throw std::invalid_argument("mesh '" + name + "': a detail level's index count " +
                                        std::to_string(level.size()) + " is not a multiple of 3");
        for (uint32_t i : level)
            if (i >= positions_.size())
                throw std::out_of_range("mesh '" + name + "': a detail level references vertex " + std::to_string(i) +
                                        " but it has " + std::to_string(positions_.size()));
        detailRanges_.push_back({first, int(level.size())});
        detailIndices_.insert(detailIndices_.end(), level.begin(), level.end());
        first += int(level.size());
    }
    detailEdge_ = edge;
    detailEdgePixels_ = edgePixels;
    dirty_ |= Indices;
}

int Mesh::detailFor(float pixelsPerUnit) const {
    // The negated comparisons also catch NaN, which falls back to full detail.
    if (detailRanges_.empty() || !(pixelsPerUnit > 0) || !(detailEdgePixels_ > 0)) return 0;
    // Level n's edges are 2^n level-0 edges long.
    float onScreen = detailEdge_ * pixelsPerUnit;
    int level = 0;
    // Goes coarser while the doubled edge still fits the limit. With edge 0.5, 4 pixels per unit
    // and a limit of 8, the edge is 2 pixels, then 4, then 8, which gives level 2 if there are
    // that many.
    while (level < detailLevelCount() && onScreen * 2 <= detailEdgePixels_) {
        onScreen *= 2;
        ++level;
    }
    return level;
}

Mesh::SubMesh Mesh::detailRange(int level) const {
    // Level 0 and levels out of range mean the full mesh, all submeshes together.
    if (level <= 0 || level > detailLevelCount()) return {0, int(indices_.size())};
    return detailRanges_[size_t(level - 1)];
}

std::vector<uint32_t> Mesh::detailTriangles(int level) const {
    if (level <= 0 || level > detailLevelCount()) return indices_;
    const SubMesh r = detailRange(level);
    // Ranges include the base indices but detailIndices_ doesn't, so their count is taken off:
    // {900, 150} after 600 base indices starts at 300.
    const auto first = detailIndices_.begin() + std::ptrdiff_t(r.firstIndex - int(indices_.size()));
    return std::vector<uint32_t>(first, first + r.indexCount);
}

GpuHandle Mesh::gpuMesh() {
    RenderDevice& dev = Graphics::device();
    // On a new device every stream must be sent again, whatever was marked before. The old handle
    // is not destroyed here, as it belongs to the other device.
    if (device_ != dev.id() || !handle_) {
        handle_ = dev.createMesh();
        device_ = dev.id();
        dirty_ = All;
    }
    // Must come before the dirty_ test, because refreshing marks the normals for upload.
    if (normalsStale_) refreshNormals();
    if (dirty_) {
        // Checked again because vertices may have been replaced since the triangles were set. A
        // throw here leaves dirty_ set, so the next call tries again.
        for (const auto* list : {&indices_, &detailIndices_})
            for (uint32_t i : *list)
                if (i >= positions_.size())
                    throw std::out_of_range("mesh '" + name + "': triangles reference vertex " + std::to_string(i) +
                                            " but it has " + std::to_string(positions_.size()));
        size_t n = positions_.size();
        MeshUpload u;
        u.vertexCount = int(n);
        u.positions = positions_.data();
        u.normals = normals_.size() == n ? normals_.data() : nullptr;
        u.uvs = uvs_.size() == n ? uvs_.data() : nullptr;
        u.colors = colors_.size() == n ? colors_.data() : nullptr;
        std::vector<uint32_t> withDetail;
        // The joined copy is built only when indices are being sent; moving vertices alone doesn't
        // pay for it.
        if (!detailIndices_.empty() && (dirty_ & Indices)) {
            withDetail.reserve(indices_.size() + detailIndices_.size());
            withDetail = indices_;
            withDetail.insert(withDetail.end(), detailIndices_.begin(), detailIndices_.end());
        }
        u.indices = withDetail.empty() ? indices_.data() : withDetail.data();
        u.indexCount = int(withDetail.empty() ? indices_.size() : withDetail.size());
        u.dynamic = dynamic_;
        u.sendPositions = dirty_ & Positions;
        u.sendNormals = dirty_ & Normals;
        u.sendUvs = dirty_ & Uvs;
        u.sendColors = dirty_ & Colors;
        u.sendIndices = dirty_ & Indices;
        dev.uploadMesh(handle_, u);
        dirty_ = 0;
    }
    return handle_;
}

// --- Shapes ---

std::shared_ptr<Mesh> Mesh::createQuad(float width, float height) {
    auto m = std::make_shared<Mesh>("Quad");
    float w = width * 0.5f, h = height * 0.5f;
    // Faces -z (towards a camera looking along +z).
    m->setVertices({{-w, -h, 0}, {-w, h, 0}, {w, h, 0}, {w, -h, 0}});
    m->setNormals(std::vector<Vector3>(4, Vector3::back()));
    m->setUVs({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    m->setTriangles({0, 1, 2, 0, 2, 3});
    m->recalculateBounds();
    return m;
}

std::shared_ptr<Mesh> Mesh::createPlane(float width, float depth, int divisions) {
    auto m = std::make_shared<Mesh>("Plane");
    int d = std::max(1, divisions);
    std::vector<Vector3> p;
    std::vector<Vector2> uv;
    std::vector<uint32_t> t;
    for (int j = 0; j <= d; ++j)
        for (int i = 0; i <= d; ++i) {
            float u = float(i) / float(d), v = float(j) / float(d);
            p.push_back({(u - 0.5f) * width, 0, (v - 0.5f) * depth});
            uv.push_back({u, v});
        }
    for (int j = 0; j < d; ++j)
        for (int i = 0; i < d; ++i) {
            // Rows hold d + 1 vertices, so the one above a is d + 1 further on. With 2 divisions,
            // the first cell has a = 0, b = 1, c = 3, e = 4.
            uint32_t a = uint32_t(j * (d + 1) + i), b = a + 1, c = a + uint32_t(d + 1), e = c + 1;
            // Seen from above (+y), clockwise.
            t.insert(t.end(), {a, c, e, a, e, b});
        }
    m->setVertices(std::move(p));
    m->setNormals(std::vector<Vector3>(m->vertexCount(), Vector3::up()));
    m->setUVs(std::move(uv));
    m->setTriangles(std::move(t));
    m->recalculateBounds();
    return m;
}

std::shared_ptr<Mesh> Mesh::createCube(float size) {
    auto m = std::make_shared<Mesh>("Cube");
    float h = size * 0.5f;
    std::vector<Vector3> p, n;
    std::vector<Vector2> uv;
    std::vector<uint32_t> t;
    const Vector3 normals[6] = {Vector3::right(), Vector3::left(), Vector3::up(),
                                Vector3::down(), Vector3::forward(), Vector3::back()};
    // Each face gets its own four vertices, 24 in all, so normals and uvs stay separate at the
    // edges.
    for (const Vector3& f : normals) {
        // Two axes spanning the face, chosen so (u x v) points along -f: clockwise from outside.
        Vector3 u = std::fabs(f.y) > 0.5f ? Vector3::right() : Vector3::up();
        Vector3 v = Vector3::cross(u, f);
        uint32_t base = uint32_t(p.size());
        Vector3 c = f * h;
        p.push_back(c - u * h - v * h);
        p.push_back(c - u * h + v * h);
        p.push_back(c + u * h + v * h);
        p.push_back(c + u * h - v * h);
        for (int k = 0; k < 4; ++k) n.push_back(f);
        uv.insert(uv.end(), {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
        t.insert(t.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    m->setVertices(std::move(p));
    m->setNormals(std::move(n));
    m->setUVs(std::move(uv));
    m->setTriangles(std::move(t));
    m->recalculateBounds();
    return m;
}

std::shared_ptr<Mesh> Mesh::createSphere(float radius, int rings, int segments) {
    auto m = std::make_shared<Mesh>("Sphere");
    // Fewer than 2 rings or 3 segments would enclose no volume.
    rings = std::max(2, rings);
    segments = std::max(3, segments);
    std::vector<Vector3> p, n;
    std::vector<Vector2> uv;
    std::vector<uint32_t> t;
    for (int r = 0; r <= rings; ++r) {
        float v = float(r) / float(rings), th = v * kPi;
        // The last column repeats the first one's positions with u = 1, so the texture doesn't run
        // backwards across the seam. Rings start at the bottom pole, where th = 0 gives y = -1.
        // With 2 rings and 3 segments there are 3 * 4 = 12 vertices.
        for (int s = 0; s <= segments; ++s) {
            float u = float(s) / float(segments), ph = u * 2.0f * kPi;
            Vector3 d{std::sin(th) * std::cos(ph), -std::cos(th), std::sin(th) * std::sin(ph)};
            p.push_back(d * radius);
            n.push_back(d);
            uv.push_back({u, v});
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            uint32_t a = uint32_t(r * (segments + 1) + s), b = a + 1, c = a + uint32_t(segments + 1), d = c + 1;
            t.insert(t.end(), {a, c, d, a, d, b});
        }
    m->setVertices(std::move(p));
    m->setNormals(std::move(n));
    m->setUVs(std::move(uv));
    m->setTriangles(std::move(t));
    m->recalculateBounds();
    return m;
}

} // namespace rt
