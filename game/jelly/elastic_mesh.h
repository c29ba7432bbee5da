// The soft body of a jelly racer. Every vertex of the live mesh is pulled by a
// non-linear spring and damper toward a blend of two shape meshes picked by a
// continuous shape index; the racer kicks the vertices with effects (speed
// lean, jump squash, wall hits, bursts). All positions are in the local space of
// the jelly's object: forward +z, up +y.
//
// Vertex data lives in parallel arrays (one per coordinate) so the frame step
// streams through memory and stays linear in the vertex count; ElasticVertex is
// a view of one index into them. The frame step allocates nothing.
#pragma once
#include "game/jelly/jelly_parameters_so.h"
#include "game/jelly/jelly_state_so.h"
#include "platform/math/math.h"
#include "platform/render/renderer.h"
#include "platform/scene/component.h"
#include <memory>
#include <optional>
#include <vector>

namespace rt { class MeshCollider; }

class ElasticMesh;

// One vertex in one shape.
struct ElasticVertexStateData {
    rt::Vector3 position;
    rt::Vector3 normal;
};

// One simulated vertex (a view into its mesh's arrays; valid while the mesh lives
// and is not built again).
class ElasticVertex {
public:
    ElasticVertex(ElasticMesh& mesh, int index) : mesh_(&mesh), index_(index) {}
    int index() const { return index_; }

    rt::Vector3 currentPosition() const;
    rt::Vector3 wantedPosition() const;
    rt::Vector3 speed() const;
    float springFactor() const;
    float dampFactor() const;
    rt::Vector3 customOffset() const;
    float stateIndex() const;
    int stateCount() const;

    // One simulation step toward the blended target plus pullForce * pullStrength.
    void update(rt::Vector3 pullForce, float pullStrength, float deltaTime);
    // Blended shape position plus the custom offset.
    rt::Vector3 calculateWantedPosition() const;
    void release(float releaseFactor);
    void addSpeed(rt::Vector3 speed);
    void setSpeed(rt::Vector3 speed);
    void setCustomOffset(rt::Vector3 offset);
    // Throws std::out_of_range for a negative index.
    void setState(float stateIndex);
    // At rest on the target.
    void finalizeAnimation();
    // states[trunc(index) mod count]; throws std::out_of_range for a negative index.
    ElasticVertexStateData getStateData(float index) const;
    ElasticVertexStateData getCurrentStateData() const { return getStateData(stateIndex()); }

    bool operator==(const ElasticVertex& o) const { return mesh_ == o.mesh_ && index_ == o.index_; }

private:
    ElasticMesh* mesh_;
    int index_;
};

class ElasticMesh : public rt::Behaviour {
public:
    ElasticMesh();
    ~ElasticMesh() override;

    // Builds the vertices and the live mesh from the shapes (list order gives the
    // shape numbers) and adds a mesh collider. Throws std::invalid_argument for an
    // empty list, a shape without a mesh or without tuning, and std::out_of_range
    // for a shape mesh with fewer vertices than the first.
    void init(const std::vector<std::shared_ptr<JellyStateSO>>& states);

    // Every vertex's shape index (0 = first shape; n - 1 .. n blends back to the first).
    void setStateIndex(float stateIndex);
    // Forward lean pulsing with game time; speed is clamped to [0, 1]. Replaces custom offsets
    // (written by the next frame step, or first by whatever reads them before).
    void speedEffect(float speed);
    // Replaces every vertex's speed with the squash velocity (-0.25 take-off, 1 landing).
    void jumpEffect(float factor);
    // Forward kicks shaped by each vertex's x (absolute) or y; added to the speed.
    void wallHitEffectX(const rt::AnimationCurve& xCurve, float xFactor, float strengthFactor);
    void wallHitEffectY(const rt::AnimationCurve& yCurve, float yFactor, float strengthFactor);
    // Adds factor times the current shape's normal to every speed.
    void explodeEffect(float factor);
    void dropEffect(float wiggleUpStrength, float wiggleAroundStrength);
    void finalizeAnimation();
    void setCustomOffset(rt::Vector3 center, rt::Vector3 offset, const rt::AnimationCurve& curve, float maxDistance);
    void resetCustomOffset();
    // Nearest by wanted position; ties keep the earlier vertex; none when unbuilt.
    std::optional<ElasticVertex> getClosestVertex(rt::Vector3 pos);
    // Hit point on the deformed surface (world space), or none.
    std::optional<rt::Vector3> raycastMesh(rt::Vector3 mousePosition);
    std::optional<rt::Vector3> raycastMesh(const rt::Ray& ray);
    rt::Bounds getMeshBounds();
    // Top-down planar texture coordinate over the base shape's bounds.
    rt::Vector2 positionToUV(rt::Vector3 pos) const;

    // The frame step: frameTime is capped at 0.032 s; the live mesh's positions are
    // rewritten, its normals when they are next read or drawn. update() runs it
    // with the frame's game time.
    void simulate(float frameTime);
    void update() override;
    // Wall time of every jelly's frame step (update) since the last call, for the developer overlay.
    static double takeStepSeconds();

    const std::shared_ptr<rt::Mesh>& currentMesh() const { return currentMesh_; }
    std::shared_ptr<rt::Material> currentMaterial() const;
    int vertexCount() const { return count_; }
    ElasticVertex vertex(int index);
    std::vector<ElasticVertex> vertices();
    int stateCount() const { return stateCount_; }
    rt::Vector3 minVertex() const { return _minVertex; }
    rt::Vector3 maxVertex() const { return _maxVertex; }

    const std::shared_ptr<JellyParametersSO>& jellyParams() const { return _jellyParams; }
    void setJellyParams(std::shared_ptr<JellyParametersSO> params) { _jellyParams = std::move(params); }
    rt::MeshRenderer* meshRenderer() const { return _meshRenderer.get(); }
    void setMeshRenderer(rt::MeshRenderer* renderer) { _meshRenderer = rt::Ref<rt::MeshRenderer>(renderer); }

    // The tuning record's spring and damper at a distance to the target.
    float calculateSpring(float positionError) const;
    float calculateDamper(float positionError) const;

    // Longest triangle edge, in screen pixels, the body is drawn with: a body
    // small on screen draws a coarser triangle list over the same vertices
    // (its simulation does not change); 0 always draws every triangle.
    float _detailEdgePixels = 16;

private:
    friend class ElasticVertex;
    // Both write a stream of the live mesh (count_ points) in place; the
    // normals come from the points the step leaves in points_, and only when
    // the live mesh's normals are read or drawn (its normal source).
    template <bool Uniform>
    void stepVertices(float dt, float* positions);
    void recalculateNormals(float* normals);
    // Writes what the step left waiting: a speed lean into the custom offsets
    // and the live mesh's normals (before a position changes outside the step).
    void applyPendingLean();
    void settle();
    void detachLiveMesh();
    // The steps of init, in order.
    void checkShapes(const std::vector<std::shared_ptr<JellyStateSO>>& states) const;
    rt::MeshFilter& attachHolderAndCollider(const rt::Mesh& base);
    void allocateVertices(rt::Mesh& base, int shapes, const std::string& baseName);
    void readShapes(const std::vector<std::shared_ptr<JellyStateSO>>& states);
    void pickVertexFactors(const rt::Mesh& base, const JellyParametersSO& p);
    void buildLiveMesh(const rt::Mesh& base, rt::MeshFilter& filter);
    void planNormals(const std::vector<uint32_t>& triangles);
    void buildRings(const std::vector<uint32_t>& triangles);
    void setVertexState(int i, float stateIndex);
    const JellyParametersSO& params() const;

    std::shared_ptr<JellyParametersSO> _jellyParams;
    rt::Ref<rt::MeshRenderer> _meshRenderer;

    rt::Ref<rt::MeshFilter> _meshFilter;
    rt::Ref<rt::MeshCollider> _meshCollider;
    rt::Vector3 _minVertex, _maxVertex;
    std::shared_ptr<rt::Mesh> currentMesh_;

    int count_ = 0;
    int stride_ = 0;  // count_ rounded up to whole blocks of four vertices
    int stateCount_ = 0;
    // Per vertex (stride_ entries), one array per coordinate.
    std::vector<float> cx_, cy_, cz_;  // current position
    std::vector<float> wx_, wy_, wz_;  // wanted position
    std::vector<float> vx_, vy_, vz_;  // speed
    std::vector<float> ox_, oy_, oz_;  // custom offset
    std::vector<float> spring_, damp_;
    std::vector<float> stateIndex_;
    // Between the frame step's passes: the fraction past each distance's table
    // step (or the distance, for curves of two spans; then k dt), 1 - c, and
    // the step's offset in the table.
    std::vector<float> stepSpring_, stepKeep_;
    std::vector<int32_t> stepOffset_;
    // The shape blended by the uniform step, before the custom offset, and the
    // shape index it was blended for (-1, no index, until the first step).
    float blendedIndex_ = -1;
    std::vector<float> blendX_, blendY_, blendZ_;
    // Per shape s, entries [s * stride_, s * stride_ + count_).
    std::vector<float> sx_, sy_, sz_;
    std::vector<rt::Vector3> stateNormals_;
    // Every vertex has the same shape index (the usual case): the step blends one pair.
    bool uniformState_ = true;
    // The racer sets the lean every frame and the step reads it straight back,
    // so speedEffect only notes it: the next step writes the offsets (0, 0, lean)
    // from the positions it starts from, which are the ones speedEffect saw.
    bool leanPending_ = false;
    float leanScale_ = 0, leanFactor_ = 0;
    // Every x and y custom offset is zero (a lean or a reset wrote them last):
    // the step neither reads nor writes them.
    bool offsetXYZero_ = true;

public:
    // Two tuning curves, each sampled in equal steps over its own keys (linear
    // in between, held outside), so the per-vertex loops read them without
    // branches and with one load per vertex where the spans are the same.
    // Baked again only when a curve's keys or scale change.
    struct CurveTable {
        std::vector<rt::Keyframe> keysA, keysB;
        float scaleA = 0, scaleB = 0;
        bool baked = false;
        // Each curve's first key time and table steps per unit of time.
        float startA = 0, stepsA = 0, startB = 0, stepsB = 0;
        bool sharedSpan = true;
        // Per step 4 floats: each curve's value there and rise to its next step.
        std::vector<float> entries;
        void bake(const rt::AnimationCurve& a, float scaleA, const rt::AnimationCurve& b, float scaleB);
    };

private:
    CurveTable springDampTable_, leanTable_;

    // Per triangle corner, its vertex's offset in the floats of points_.
    std::vector<uint32_t> cornerOffsets_;
    // Face normals as aligned blocks of 4 floats (one spare face that stays zero) and, per vertex,
    // the offsets of the faces around it in those floats. With ring normals, faceNormals_ holds
    // the unnormalised sums of a chunk of vertices instead.
    struct alignas(16) Float4 {
        float v[4];
    };
    std::vector<Float4> faceNormals_;
    // The step's new positions as aligned points (x, y, z, z), stride_ of them.
    std::vector<Float4> points_;
    std::vector<uint32_t> faceOffsets_;
    int facesPerVertex_ = 0;
    // Where every vertex has a closed ring of at most six neighbours (a welded
    // sphere), its normal is summed straight from the ring and the face pass is
    // skipped. A run of consecutive vertices whose neighbours all sit at the same
    // index offsets reads them from the current positions four vertices at a
    // time; every other vertex (ringVertices_, in order) gathers its neighbours
    // from points_ through ringOffsets_: per such vertex, their offsets in
    // points_ in winding order, a shorter ring padded with its first neighbour.
    struct RingRun {
        uint32_t first, last;  // vertices [first, last), at least four
        int32_t offset[6];     // of each neighbour from its vertex, in ring order
    };
    bool ringNormals_ = false;
    std::vector<RingRun> ringRuns_;
    std::vector<uint32_t> ringVertices_;
    std::vector<uint32_t> ringOffsets_;

    FIELDS(_jellyParams, _meshRenderer, _detailEdgePixels)
};
