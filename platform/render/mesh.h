// Triangle meshes with writable vertex streams. Upload is lazy and per stream,
// so a mesh marked dynamic whose positions and normals change every frame sends
// just those two streams (the jelly's ~2,500 vertices each frame). Normals can
// come from a source that computes them only when they are read or drawn.
#pragma once
#include "platform/render/render_device.h"
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rt {

class Mesh {
public:
    Mesh() = default;
    explicit Mesh(std::string meshName) : name(std::move(meshName)) {}
    ~Mesh();
    // A copy with its own GPU buffers.
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh&) = delete;

    std::string name;

    int vertexCount() const { return int(positions_.size()); }
    const std::vector<Vector3>& vertices() const { return positions_; }
    const std::vector<Vector3>& normals() const {
        if (normalsStale_) refreshNormals();
        return normals_;
    }
    const std::vector<Vector2>& uv() const { return uvs_; }
    const std::vector<Color>& colors() const { return colors_; }
    // All submeshes' indices, in order.
    const std::vector<uint32_t>& triangles() const { return indices_; }
    std::vector<uint32_t> getTriangles(int submesh) const;

    void setVertices(std::vector<Vector3> v);
    void setVertices(const Vector3* v, int count);
    // Streams other than positions must be empty or have one entry per vertex;
    // otherwise std::invalid_argument names the stream and both counts.
    void setNormals(std::vector<Vector3> n);
    // Copies in place (no allocation once the stream has this size).
    void setNormals(const Vector3* n, int count);
    // The position and normal streams to rewrite in place, marked changed (no
    // copy, no allocation). The normals are sized to the positions first.
    Vector3* editVertices();
    Vector3* editNormals();
    // Normals its owner computes on demand (a simulated body that is often not
    // drawn): after markNormalsStale() the next read or draw calls the source
    // with vertexCount() normals to write. Any other write of the normals, a new
    // vertex count or an empty source ends the wait.
    using NormalSource = std::function<void(Vector3* normals)>;
    void setNormalSource(NormalSource source);
    void markNormalsStale();
    void setUVs(std::vector<Vector2> uv);
    void setColors(std::vector<Color> c);
    // Indices must be below the vertex count; counts must be a multiple of three.
    void setTriangles(std::vector<uint32_t> t, int submesh = 0);
    int subMeshCount() const { return int(subMeshes_.size()); }
    void setSubMeshCount(int count);
    void clear();

    void recalculateNormals();
    void recalculateBounds();
    // Changes whenever positions or triangles do: lets shapes built from the
    // mesh (collision trees) know they are still current.
    uint64_t shapeRevision() const { return shapeRevision_; }
    const Bounds& bounds() const { return bounds_; }
    // Streams are rewritten often: keep them in buffers meant for it.
    void markDynamic() { dynamic_ = true; }

    // Index range of a submesh within triangles().
    struct SubMesh {
        int firstIndex = 0;
        int indexCount = 0;
    };
    const SubMesh& subMesh(int index) const;

    // Coarser triangle lists over the same vertices, for drawing a mesh that is
    // small on screen (the draw is bound by its triangles): each list's edges
    // are about twice as long as the one before, the mesh's own triangles
    // (level 0) `edge` long in its units. A draw takes the coarsest level whose
    // edges stay within `edgePixels` on screen. Only a one-submesh mesh has
    // levels; setting its triangles drops them.
    void setDetailLevels(std::vector<std::vector<uint32_t>> coarser, float edge, float edgePixels);
    int detailLevelCount() const { return int(detailRanges_.size()); }
    // The level to draw where one unit of the mesh spans `pixelsPerUnit` pixels.
    int detailFor(float pixelsPerUnit) const;
    // Index range of a level (0 is the mesh's own triangles) in the drawn index
    // buffer, which is triangles() followed by the coarser levels; and a level's list.
    SubMesh detailRange(int level) const;
    std::vector<uint32_t> detailTriangles(int level) const;
    // The mesh on the current device, uploading changed streams.
    GpuHandle gpuMesh();

    // Simple shapes; triangles are clockwise seen from outside (left-handed).
    static std::shared_ptr<Mesh> createCube(float size = 1.0f);
    static std::shared_ptr<Mesh> createPlane(float width, float depth, int divisions = 1);
    static std::shared_ptr<Mesh> createSphere(float radius = 0.5f, int rings = 16, int segments = 24);
    static std::shared_ptr<Mesh> createQuad(float width = 1.0f, float height = 1.0f);

private:
    void checkStream(const char* what, size_t n) const;
    void refreshNormals() const;
    void rebuildIndices();

    std::vector<Vector3> positions_;
    // Filled from normalSource_ by a const read, hence mutable (with the dirty bits).
    mutable std::vector<Vector3> normals_;
    NormalSource normalSource_;
    mutable bool normalsStale_ = false;
    std::vector<Vector2> uvs_;
    std::vector<Color> colors_;
    std::vector<std::vector<uint32_t>> subIndices_{1};
    std::vector<uint32_t> indices_;
    std::vector<SubMesh> subMeshes_{1};
    // The coarser levels' indices after indices_, as uploaded; and their ranges.
    std::vector<uint32_t> detailIndices_;
    std::vector<SubMesh> detailRanges_;
    float detailEdge_ = 0, detailEdgePixels_ = 0;
    Bounds bounds_;
    bool dynamic_ = false;
    enum Dirty : unsigned { Positions = 1, Normals = 2, Uvs = 4, Colors = 8, Indices = 16, All = 31 };
    mutable unsigned dirty_ = All;
    uint64_t shapeRevision_ = 0;
    GpuHandle handle_ = 0;
    uint64_t device_ = 0;
};

} // namespace rt
