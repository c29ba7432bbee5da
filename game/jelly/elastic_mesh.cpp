#include "game/jelly/elastic_mesh.h"
#include "game/jelly/jelly_shape_builder.h"
#include "platform/math/mathf.h"
#include "platform/assets/type_registry.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/game_object.h"
#include <algorithm>
#include <chrono>
#include <utility>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>
#if defined(__SSE__)
#include <xmmintrin.h>
#elif defined(__ARM_NEON) && defined(__aarch64__)
#include <arm_neon.h>
#endif

RT_REGISTER_COMPONENT(ElasticMesh)

using rt::Vector2;
using rt::Vector3;

namespace {

constexpr float kMaxFrameTime = 0.032f;

float meanEdge(const rt::Mesh& mesh) {
    const auto& p = mesh.vertices();
    const auto& t = mesh.triangles();
    double sum = 0;
    for (size_t i = 0; i < t.size(); i += 3)
        for (int k = 0; k < 3; ++k) sum += (p[t[i + size_t(k)]] - p[t[i + size_t((k + 1) % 3)]]).magnitude();
    return t.empty() ? 0.0f : float(sum / double(t.size()));
}
// Neighbours kept per vertex for the ring normals (an icosphere has five or six),
// and the vertices whose sums the ring normals hold at once.
constexpr size_t kRingWidth = 6;
constexpr size_t kNormalChunk = 256;

using rt::mathf::clamp01;
using rt::mathf::inverseLerp;
using rt::mathf::lerp;

// The pair of shapes and blend fraction of a shape index: trunc(i) mod n,
// trunc(i + 1) mod n, clamp01(fmod(i, 1)).
struct Blend {
    int a, b;
    float t;
};
Blend blendOf(float index, int n) {
    if (!(index >= 0)) throw std::out_of_range("[ElasticMesh] shape index " + std::to_string(index) + " is negative");
    long long ia = static_cast<long long>(index);
    long long ib = static_cast<long long>(index + 1.0f);
    return {int(ia % n), int(ib % n), clamp01(std::fmod(index, 1.0f))};
}

} // namespace

// --- ElasticVertex ---------------------------------------------------------

Vector3 ElasticVertex::currentPosition() const { return {mesh_->cx_[index_], mesh_->cy_[index_], mesh_->cz_[index_]}; }
Vector3 ElasticVertex::wantedPosition() const { return {mesh_->wx_[index_], mesh_->wy_[index_], mesh_->wz_[index_]}; }
Vector3 ElasticVertex::speed() const { return {mesh_->vx_[index_], mesh_->vy_[index_], mesh_->vz_[index_]}; }
float ElasticVertex::springFactor() const { return mesh_->spring_[index_]; }
float ElasticVertex::dampFactor() const { return mesh_->damp_[index_]; }
Vector3 ElasticVertex::customOffset() const {
    mesh_->applyPendingLean();
    return {mesh_->ox_[index_], mesh_->oy_[index_], mesh_->oz_[index_]};
}
float ElasticVertex::stateIndex() const { return mesh_->stateIndex_[index_]; }
int ElasticVertex::stateCount() const { return mesh_->stateCount_; }

ElasticVertexStateData ElasticVertex::getStateData(float index) const {
    const ElasticMesh& m = *mesh_;
    if (!(index >= 0)) throw std::out_of_range("[ElasticVertex::getStateData] shape index " + std::to_string(index) + " is negative");
    size_t s = size_t(static_cast<long long>(index) % m.stateCount_);
    size_t k = s * size_t(m.stride_) + size_t(index_);
    return {{m.sx_[k], m.sy_[k], m.sz_[k]}, m.stateNormals_[k]};
}

Vector3 ElasticVertex::calculateWantedPosition() const {
    mesh_->applyPendingLean();
    const ElasticMesh& m = *mesh_;
    Blend bl = blendOf(m.stateIndex_[index_], m.stateCount_);
    size_t ka = size_t(bl.a) * size_t(m.stride_) + size_t(index_);
    size_t kb = size_t(bl.b) * size_t(m.stride_) + size_t(index_);
    return {m.sx_[ka] + (m.sx_[kb] - m.sx_[ka]) * bl.t + m.ox_[index_],
            m.sy_[ka] + (m.sy_[kb] - m.sy_[ka]) * bl.t + m.oy_[index_],
            m.sz_[ka] + (m.sz_[kb] - m.sz_[ka]) * bl.t + m.oz_[index_]};
}

void ElasticVertex::update(Vector3 pullForce, float pullStrength, float deltaTime) {
    ElasticMesh& m = *mesh_;
    m.settle();
    const int i = index_;
    Vector3 w = calculateWantedPosition() + pullForce * pullStrength;
    m.wx_[i] = w.x, m.wy_[i] = w.y, m.wz_[i] = w.z;
    Vector3 d = w - currentPosition();
    float e = d.magnitude();
    float k = m.calculateSpring(e) * m.spring_[i];
    float c = m.calculateDamper(e) * m.damp_[i];
    Vector3 v = speed() + d * k * deltaTime;
    v = v - v * c;
    m.vx_[i] = v.x, m.vy_[i] = v.y, m.vz_[i] = v.z;
    m.cx_[i] += v.x * deltaTime, m.cy_[i] += v.y * deltaTime, m.cz_[i] += v.z * deltaTime;
}

void ElasticVertex::release(float releaseFactor) {
    ElasticMesh& m = *mesh_;
    Vector3 target = calculateWantedPosition();
    m.wx_[index_] = target.x, m.wy_[index_] = target.y, m.wz_[index_] = target.z;
    addSpeed((target - currentPosition()) * (releaseFactor * m.spring_[index_]));
}

void ElasticVertex::addSpeed(Vector3 s) {
    mesh_->vx_[index_] += s.x, mesh_->vy_[index_] += s.y, mesh_->vz_[index_] += s.z;
}
void ElasticVertex::setSpeed(Vector3 s) { mesh_->vx_[index_] = s.x, mesh_->vy_[index_] = s.y, mesh_->vz_[index_] = s.z; }
void ElasticVertex::setCustomOffset(Vector3 o) {
    mesh_->applyPendingLean();
    mesh_->ox_[index_] = o.x, mesh_->oy_[index_] = o.y, mesh_->oz_[index_] = o.z;
    mesh_->offsetXYZero_ = false;
}
void ElasticVertex::setState(float stateIndex) { mesh_->setVertexState(index_, stateIndex); }

void ElasticVertex::finalizeAnimation() {
    mesh_->settle();
    Vector3 p = calculateWantedPosition();
    ElasticMesh& m = *mesh_;
    m.cx_[index_] = p.x, m.cy_[index_] = p.y, m.cz_[index_] = p.z;
    setSpeed(Vector3::zero());
}

// --- ElasticMesh -----------------------------------------------------------

ElasticMesh::ElasticMesh() = default;
// The live mesh may outlive the jelly (a particle system, the silhouette): it
// keeps the normals of the last step.
ElasticMesh::~ElasticMesh() { detachLiveMesh(); }

void ElasticMesh::detachLiveMesh() {
    if (!currentMesh_) return;
    currentMesh_->normals();
    currentMesh_->setNormalSource(nullptr);
}

void ElasticMesh::settle() {
    applyPendingLean();
    if (currentMesh_) currentMesh_->normals();
}

const JellyParametersSO& ElasticMesh::params() const {
    if (!_jellyParams) throw std::logic_error("[ElasticMesh] '" + name() + "' has no _jellyParams");
    return *_jellyParams;
}

float ElasticMesh::calculateSpring(float positionError) const {
    const JellyParametersSO& p = params();
    return p.springCurve().evaluate(positionError) * p.springFactor();
}

float ElasticMesh::calculateDamper(float positionError) const {
    const JellyParametersSO& p = params();
    return p.dampingCurve().evaluate(positionError) * p.dampingFactor();
}

void ElasticMesh::init(const std::vector<std::shared_ptr<JellyStateSO>>& states) {
    checkShapes(states);
    const JellyParametersSO& p = params();
    rt::Mesh& base = *states[0]->mesh();
    rt::MeshFilter& filter = attachHolderAndCollider(base);
    allocateVertices(base, int(states.size()), states[0]->name());
    readShapes(states);
    pickVertexFactors(base, p);
    buildLiveMesh(base, filter);
    planNormals(base.triangles());
}

void ElasticMesh::checkShapes(const std::vector<std::shared_ptr<JellyStateSO>>& states) const {
    if (states.empty()) throw std::invalid_argument("[ElasticMesh::init] '" + name() + "': the shape list is empty");
    for (size_t j = 0; j < states.size(); ++j)
        if (!states[j] || !states[j]->mesh())
            throw std::invalid_argument("[ElasticMesh::init] '" + name() + "': shape " + std::to_string(j) +
                                        (states[j] ? " ('" + states[j]->name() + "') has no mesh" : " is missing"));
}

rt::MeshFilter& ElasticMesh::attachHolderAndCollider(const rt::Mesh& base) {
    rt::MeshFilter* filter = getComponent<rt::MeshFilter>();
    if (!filter) filter = &gameObject().addComponent<rt::MeshFilter>();
    _meshFilter = rt::Ref<rt::MeshFilter>(filter);
    rt::MeshCollider* collider = _meshCollider.get();
    if (!collider) collider = &gameObject().addComponent<rt::MeshCollider>();
    _meshCollider = rt::Ref<rt::MeshCollider>(collider);
    collider->setMesh(rt::CollisionMesh{base.vertices(), base.triangles()});
    return *filter;
}

void ElasticMesh::allocateVertices(rt::Mesh& base, int shapes, const std::string& baseName) {
    const int n = base.vertexCount();
    if (n == 0) throw std::invalid_argument("[ElasticMesh::init] '" + name() + "': shape 0 ('" + baseName + "') has no vertices");
    base.recalculateBounds();
    count_ = n;
    stride_ = (n + 3) / 4 * 4;
    stateCount_ = shapes;
    // Every array runs on to whole blocks of four; the spare vertices stay at zero.
    const size_t stride = size_t(stride_);
    for (auto* v : {&cx_, &cy_, &cz_, &wx_, &wy_, &wz_, &vx_, &vy_, &vz_, &ox_, &oy_, &oz_, &spring_, &damp_,
                    &stateIndex_, &stepSpring_, &stepKeep_, &blendX_, &blendY_, &blendZ_})
        v->assign(stride, 0.0f);
    stepOffset_.assign(stride, 0);
    blendedIndex_ = -1;
    leanPending_ = false;
    offsetXYZero_ = true;
    sx_.assign(stride * size_t(shapes), 0);
    sy_.assign(stride * size_t(shapes), 0);
    sz_.assign(stride * size_t(shapes), 0);
    stateNormals_.assign(stride * size_t(shapes), Vector3::zero());
    uniformState_ = true;
    points_.assign(stride, Float4{});
    springDampTable_.baked = leanTable_.baked = false;
}

void ElasticMesh::readShapes(const std::vector<std::shared_ptr<JellyStateSO>>& states) {
    const size_t stride = size_t(stride_);
    for (int j = 0; j < stateCount_; ++j) {
        const rt::Mesh& m = *states[size_t(j)]->mesh();
        if (m.vertexCount() != count_)
            throw std::out_of_range("[ElasticMesh::init] '" + name() + "': shape " + std::to_string(j) + " ('" +
                                    states[size_t(j)]->name() + "') has " + std::to_string(m.vertexCount()) +
                                    " vertices, the first shape has " + std::to_string(count_));
        std::vector<Vector3> normals = m.normals();
        if (int(normals.size()) != count_) {
            rt::Mesh copy(m);
            copy.recalculateNormals();
            normals = copy.normals();
        }
        const auto& pos = m.vertices();
        for (int i = 0; i < count_; ++i) {
            size_t k = size_t(j) * stride + size_t(i);
            sx_[k] = pos[size_t(i)].x, sy_[k] = pos[size_t(i)].y, sz_[k] = pos[size_t(i)].z;
            stateNormals_[k] = normals[size_t(i)];
        }
    }
}

void ElasticMesh::pickVertexFactors(const rt::Mesh& base, const JellyParametersSO& p) {
    // One noise sample per vertex picks both its spring and its damping factor.
    const auto& basePos = base.vertices();
    const float f = p.randomPerlinFactor();
    for (int i = 0; i < count_; ++i) {
        const Vector3& b = basePos[size_t(i)];
        float s = rt::perlinNoise(b.x * f, b.y * f);
        spring_[size_t(i)] = lerp(p.springRandomValues().x, p.springRandomValues().y, s);
        damp_[size_t(i)] = lerp(p.dampRandomValues().x, p.dampRandomValues().y, s);
        cx_[size_t(i)] = b.x, cy_[size_t(i)] = b.y, cz_[size_t(i)] = b.z;
    }
}

void ElasticMesh::buildLiveMesh(const rt::Mesh& base, rt::MeshFilter& filter) {
    // Top-down planar texture coordinates over the base bounds replace the base mesh's own.
    _minVertex = base.bounds().min();
    _maxVertex = base.bounds().max();
    const auto& basePos = base.vertices();
    std::vector<Vector2> uvs(static_cast<size_t>(count_));
    for (int i = 0; i < count_; ++i) uvs[size_t(i)] = positionToUV(basePos[size_t(i)]);
    auto live = std::make_shared<rt::Mesh>(base.name.empty() ? name() : base.name + " (elastic)");
    live->markDynamic();
    live->setVertices(basePos);
    live->setNormals(base.normals());
    live->setTriangles(base.triangles());
    if (_detailEdgePixels > 0) {
        // Down to 80 triangles: a body a few pixels across.
        auto levels = jelly::icosphereCoarserLevels(base.triangles(), count_, 80);
        if (!levels.empty()) live->setDetailLevels(std::move(levels), meanEdge(base), _detailEdgePixels);
    }
    live->setUVs(std::move(uvs));
    live->setColors(base.colors());
    live->recalculateBounds();
    detachLiveMesh();
    live->setNormalSource([this](Vector3* normals) { recalculateNormals(&normals->x); });
    currentMesh_ = live;
    filter.setMesh(live);
}

void ElasticMesh::planNormals(const std::vector<uint32_t>& triangles) {
    buildRings(triangles);
    const size_t stride = size_t(stride_);
    if (ringNormals_) {
        cornerOffsets_.clear(), faceOffsets_.clear();
        faceNormals_.assign(std::min(stride, kNormalChunk), Float4{});
        facesPerVertex_ = 0;
        return;
    }
    // Faces around each vertex, padded to one width with a face that stays zero.
    // Both index lists hold float offsets (vertex * 4, face * 4) into the
    // aligned points and face normals of the normals pass.
    const size_t faces = triangles.size() / 3;
    std::vector<std::vector<uint32_t>> around(static_cast<size_t>(count_));
    cornerOffsets_.resize(triangles.size());
    for (size_t k = 0; k < faces; ++k)
        for (size_t c = 0; c < 3; ++c) {
            const uint32_t v = triangles[3 * k + c];
            around[v].push_back(uint32_t(4 * k));
            cornerOffsets_[3 * k + c] = 4 * v;
        }
    facesPerVertex_ = 0;
    for (auto& a : around) facesPerVertex_ = std::max(facesPerVertex_, int(a.size()));
    faceOffsets_.assign(stride * size_t(facesPerVertex_), uint32_t(4 * faces));
    for (size_t i = 0; i < size_t(count_); ++i)
        std::copy(around[i].begin(), around[i].end(), faceOffsets_.begin() + std::ptrdiff_t(i * size_t(facesPerVertex_)));
    faceNormals_.assign(faces + 1, Float4{});
}

void ElasticMesh::buildRings(const std::vector<uint32_t>& triangles) {
    // Each face (v, b, c) in winding order gives v the ring edge b -> c; a closed
    // ring follows those edges once round back to its start.
    ringNormals_ = false;
    ringRuns_.clear(), ringVertices_.clear(), ringOffsets_.clear();
    const size_t n = size_t(count_);
    std::vector<std::vector<std::pair<uint32_t, uint32_t>>> edges(n);
    for (size_t k = 0; k + 2 < triangles.size(); k += 3) {
        const uint32_t a = triangles[k], b = triangles[k + 1], c = triangles[k + 2];
        if (a == b || b == c || c == a) return;  // a collapsed face: its corners have no proper ring
        edges[a].push_back({b, c}), edges[b].push_back({c, a}), edges[c].push_back({a, b});
    }
    std::vector<uint32_t> rings(n * kRingWidth, 0);
    for (size_t v = 0; v < n; ++v) {
        const auto& e = edges[v];
        if (e.size() < 3 || e.size() > kRingWidth) return;
        uint32_t* ring = rings.data() + v * kRingWidth;
        uint32_t at = e[0].first;
        for (size_t step = 0; step < e.size(); ++step) {
            ring[step] = at;
            auto next = std::find_if(e.begin(), e.end(), [&](const auto& edge) { return edge.first == at; });
            if (next == e.end() || std::count_if(e.begin(), e.end(), [&](const auto& edge) { return edge.first == at; }) != 1)
                return;
            at = next->second;
            if (at == e[0].first && step + 1 < e.size()) return;  // two rings through one vertex
        }
        if (at != e[0].first) return;
        // Started at the neighbour lowest in the vertex order, so that vertices laid
        // out alike get their rings alike (the sum is the same from any start).
        std::rotate(ring, std::min_element(ring, ring + e.size()), ring + e.size());
        for (size_t step = e.size(); step < kRingWidth; ++step) ring[step] = ring[0];
    }
    ringNormals_ = true;
    // Runs of at least four vertices whose rings are the same offsets.
    const auto sameOffsets = [&](size_t v, size_t w) {
        for (size_t k = 0; k < kRingWidth; ++k)
            if (int64_t(rings[v * kRingWidth + k]) - int64_t(v) != int64_t(rings[w * kRingWidth + k]) - int64_t(w)) return false;
        return true;
    };
    for (size_t first = 0; first < n;) {
        size_t last = first + 1;
        while (last < n && sameOffsets(first, last)) ++last;
        if (last - first >= 4) {
            RingRun run{uint32_t(first), uint32_t(last), {}};
            for (size_t k = 0; k < kRingWidth; ++k) run.offset[k] = int32_t(int64_t(rings[first * kRingWidth + k]) - int64_t(first));
            ringRuns_.push_back(run);
        } else {
            for (size_t v = first; v < last; ++v) {
                ringVertices_.push_back(uint32_t(v));
                for (size_t k = 0; k < kRingWidth; ++k) ringOffsets_.push_back(4 * rings[v * kRingWidth + k]);
            }
        }
        first = last;
    }
}

void ElasticMesh::setVertexState(int i, float stateIndex) {
    if (!(stateIndex >= 0))
        throw std::out_of_range("[ElasticMesh] shape index " + std::to_string(stateIndex) + " is negative");
    stateIndex_[size_t(i)] = stateIndex;
    if (count_ > 1) uniformState_ = false;
}

void ElasticMesh::setStateIndex(float stateIndex) {
    if (!(stateIndex >= 0))
        throw std::out_of_range("[ElasticMesh::setStateIndex] shape index " + std::to_string(stateIndex) + " is negative");
    std::fill(stateIndex_.begin(), stateIndex_.end(), stateIndex);
    uniformState_ = true;
}

// The frame step is the jelly's hot path. Its loops run on blocks of four
// vertices in vector registers (the compiler's vector extension, so one source
// serves SSE and NEON), without branches or calls.
#pragma GCC push_options
#pragma GCC optimize("O3")

namespace {

constexpr int kCurveSteps = 256;

typedef float F4 __attribute__((vector_size(16)));
typedef int32_t I4 __attribute__((vector_size(16)));

// Moved in and out with memcpy, so any alignment works.
inline F4 load4(const float* p) {
    F4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void store4(float* p, F4 v) { std::memcpy(p, &v, sizeof v); }
// From a 16-byte aligned address (lets SSE fold the load into the arithmetic).
inline F4 load4a(const float* p) {
    F4 v;
    std::memcpy(&v, __builtin_assume_aligned(p, 16), sizeof v);
    return v;
}
inline F4 splat(float x) { return F4{x, x, x, x}; }
inline void store4a(float* p, F4 v) { std::memcpy(__builtin_assume_aligned(p, 16), &v, sizeof v); }

inline F4 sqrt4(F4 v) {
#if defined(__SSE__)
    return (F4)_mm_sqrt_ps((__m128)v);
#elif defined(__ARM_NEON) && defined(__aarch64__)
    return (F4)vsqrtq_f32((float32x4_t)v);
#else
    return F4{__builtin_sqrtf(v[0]), __builtin_sqrtf(v[1]), __builtin_sqrtf(v[2]), __builtin_sqrtf(v[3])};
#endif
}

// Four x, y, z columns to four interleaved points (12 floats).
inline void storeColumns(float* p, F4 x, F4 y, F4 z) {
    // Each shuffle takes two lanes of one input and two of the other, one SSE
    // instruction apiece (nine in all).
    const F4 lo = __builtin_shufflevector(x, y, 0, 4, 1, 5);  // x0 y0 x1 y1
    const F4 hi = __builtin_shufflevector(x, y, 2, 6, 3, 7);  // x2 y2 x3 y3
    const F4 z0x1 = __builtin_shufflevector(z, lo, 0, 0, 6, 6);
    const F4 y1z1 = __builtin_shufflevector(lo, z, 3, 3, 5, 5);
    const F4 z2x3 = __builtin_shufflevector(z, hi, 2, 2, 6, 6);
    const F4 y3z3 = __builtin_shufflevector(hi, z, 3, 3, 7, 7);
    store4(p, __builtin_shufflevector(lo, z0x1, 0, 1, 4, 6));
    store4(p + 4, __builtin_shufflevector(y1z1, hi, 0, 2, 4, 5));
    store4(p + 8, __builtin_shufflevector(z2x3, y3z3, 0, 2, 4, 6));
}

// Four x, y, z columns to four aligned points (x, y, z, z).
struct Points {
    F4 p[4];
};
inline Points toPoints(F4 x, F4 y, F4 z) {
    const F4 xy01 = __builtin_shufflevector(x, y, 0, 4, 1, 5), xy23 = __builtin_shufflevector(x, y, 2, 6, 3, 7);
    const F4 zz01 = __builtin_shufflevector(z, z, 0, 0, 1, 1), zz23 = __builtin_shufflevector(z, z, 2, 2, 3, 3);
    return {{__builtin_shufflevector(xy01, zz01, 0, 1, 4, 5), __builtin_shufflevector(xy01, zz01, 2, 3, 6, 7),
             __builtin_shufflevector(xy23, zz23, 0, 1, 4, 5), __builtin_shufflevector(xy23, zz23, 2, 3, 6, 7)}};
}

// max(x, 0) then min(x, steps), a NaN giving 0: one instruction each.
inline F4 clampSteps(F4 x) {
#if defined(__SSE__)
    return (F4)_mm_min_ps(_mm_max_ps((__m128)x, _mm_setzero_ps()), _mm_set1_ps(float(kCurveSteps)));
#elif defined(__ARM_NEON) && defined(__aarch64__)
    return (F4)vminq_f32(vmaxnmq_f32((float32x4_t)x, vdupq_n_f32(0.0f)), vdupq_n_f32(float(kCurveSteps)));
#else
    x = x > 0.0f ? x : splat(0.0f);
    return x < float(kCurveSteps) ? x : splat(float(kCurveSteps));
#endif
}

// Two baked curves, each over its own key span: t is clamped to the span (a
// NaN reads as its start), then read linearly between two samples. Where both
// spans are the same (the shipped tuning) one position serves both curves.
struct TableView {
    const float* entries;
    float startA, stepsA, startB, stepsB;
    struct Values {
        F4 a, b;
    };
    // Each step's four floats: curve A's value and rise, curve B's value and rise.
    struct Steps {
        F4 valueA, riseA, valueB, riseB;
    };
    // Where t falls on one curve's steps: the fraction past the step, and the
    // float offsets of the four lanes' steps.
    struct Position {
        F4 fraction;
        int32_t offset[4];
    };
    static Position position(F4 t, float start, float stepsPerUnit) {
        const F4 x = clampSteps((t - start) * stepsPerUnit);
        const I4 i = __builtin_convertvector(x, I4);
        Position p{x - __builtin_convertvector(i, F4), {}};
        const I4 offset = i * 4;
        std::memcpy(p.offset, &offset, sizeof p.offset);
        return p;
    }
    Steps steps(const int32_t* offset) const {
        const F4 e0 = load4(entries + offset[0]), e1 = load4(entries + offset[1]);
        const F4 e2 = load4(entries + offset[2]), e3 = load4(entries + offset[3]);
        const F4 a01 = __builtin_shufflevector(e0, e1, 0, 4, 1, 5), a23 = __builtin_shufflevector(e2, e3, 0, 4, 1, 5);
        const F4 b01 = __builtin_shufflevector(e0, e1, 2, 6, 3, 7), b23 = __builtin_shufflevector(e2, e3, 2, 6, 3, 7);
        return {__builtin_shufflevector(a01, a23, 0, 1, 4, 5), __builtin_shufflevector(a01, a23, 2, 3, 6, 7),
                __builtin_shufflevector(b01, b23, 0, 1, 4, 5), __builtin_shufflevector(b01, b23, 2, 3, 6, 7)};
    }
    // Both curves at four positions of one span, their offsets read back one by one.
    Values values(const int32_t* offset, F4 fraction) const {
        const Steps s = steps(offset);
        return {s.valueA + s.riseA * fraction, s.valueB + s.riseB * fraction};
    }
    template <bool SharedSpan>
    Values read(F4 t) const {
        const Position pa = position(t, startA, stepsA);
        const Steps sa = steps(pa.offset);
        if constexpr (SharedSpan) {
            return {sa.valueA + sa.riseA * pa.fraction, sa.valueB + sa.riseB * pa.fraction};
        } else {
            const Position pb = position(t, startB, stepsB);
            const Steps sb = steps(pb.offset);
            return {sa.valueA + sa.riseA * pa.fraction, sb.valueB + sb.riseB * pb.fraction};
        }
    }
};
TableView viewOf(const ElasticMesh::CurveTable& table) {
    return {table.entries.data(), table.startA, table.stepsA, table.startB, table.stepsB};
}

// u x v rotated to (z, x, y): u * v.yzx - u.yzx * v, one turn short of the
// cross product; the normal sums stay rotated until they are turned into columns.
inline F4 rotatedCross(F4 u, F4 v) {
    return u * __builtin_shufflevector(v, v, 1, 2, 0, 3) - __builtin_shufflevector(u, u, 1, 2, 0, 3) * v;
}

// Unit length, or zero where the length is (near) zero.
inline F4 inverseLength(F4 x, F4 y, F4 z) {
    const F4 l2 = x * x + y * y + z * z;
    // A square root and a divide rather than the estimate and its refinement: the
    // divider works beside the other arithmetic (7% faster over the whole step).
    return l2 > 1e-20f ? 1.0f / sqrt4(l2) : splat(0.0f);
}

// Four vertices' normal sums, stored rotated (z, x, y), as unit columns.
struct Columns {
    F4 x, y, z;
};
inline Columns unitColumns(F4 s0, F4 s1, F4 s2, F4 s3) {
    const F4 a01 = __builtin_shufflevector(s0, s1, 0, 4, 1, 5), a23 = __builtin_shufflevector(s2, s3, 0, 4, 1, 5);
    const F4 b01 = __builtin_shufflevector(s0, s1, 2, 6, 3, 7), b23 = __builtin_shufflevector(s2, s3, 2, 6, 3, 7);
    const F4 z = __builtin_shufflevector(a01, a23, 0, 1, 4, 5);
    const F4 x = __builtin_shufflevector(a01, a23, 2, 3, 6, 7);
    const F4 y = __builtin_shufflevector(b01, b23, 0, 1, 4, 5);
    const F4 inv = inverseLength(x, y, z);
    return {x * inv, y * inv, z * inv};
}

// The unit normals of four vertices' sums written as the points i .. i + 3 of
// nrm (a last block of fewer than count goes through a spare).
inline void storeUnitNormals(F4 s0, F4 s1, F4 s2, F4 s3, float* __restrict nrm, size_t i, size_t count) {
    const Columns u = unitColumns(s0, s1, s2, s3);
    float spare[12];
    float* out = i + 4 <= count ? nrm + 3 * i : spare;
    storeColumns(out, u.x, u.y, u.z);
    if (out == spare) std::memcpy(nrm + 3 * i, spare, (count - i) * 3 * sizeof(float));
}

// Unit vertex normals from the face normals around each vertex (width offsets
// per vertex; Width > 0 fixes it at compile time). Four vertices at a time: their
// sums side by side, then turned into columns to normalise together. The face
// normals are stored rotated (z, x, y); the columns undo it. The count points
// of nrm are written; a last block of fewer goes through a spare.
template <size_t Width>
void sumFaceNormals(const float* __restrict face, const uint32_t* __restrict around, size_t width,
                    float* __restrict nrm, size_t count) {
    if constexpr (Width > 0) width = Width;
    for (size_t i = 0; i < count; i += 4) {
        F4 s0 = splat(0.0f), s1 = s0, s2 = s0, s3 = s0;
        const uint32_t* list = around + i * width;
        for (size_t k = 0; k < width; ++k) {
            s0 += load4a(face + list[k]);
            s1 += load4a(face + list[width + k]);
            s2 += load4a(face + list[2 * width + k]);
            s3 += load4a(face + list[3 * width + k]);
        }
        storeUnitNormals(s0, s1, s2, s3, nrm, i, count);
    }
}

// Unit vertex normals from each vertex's closed ring n0 .. n5 of neighbours.
// The faces' (b - v) x (c - v) around v add up to twice the ring's vector
// area, and the ring splits along n0 n3 into two quadrilaterals, each of
// twice area (c - a) x (d - b): so the sum is (n2 - n0) x (n3 - n1) +
// (n5 - n3) x (n0 - n4), two cross products of short differences instead of
// six faces (a ring of five repeats n0 as n5).
//
// Here for the listed vertices, whose neighbours are gathered as points. The
// sums go through sums (one aligned block per vertex, 256 vertices at a time)
// before they are normalised four at a time: two loops, so each keeps its
// chains of dependent steps short (one loop doing both was 5% slower).
void gatherRingNormals(const float* __restrict pts, const uint32_t* __restrict vertices, const uint32_t* __restrict ring,
                       size_t listed, float* __restrict sums, float* __restrict nrm, size_t count) {
    const auto ringSum = [&](const uint32_t* r) {
        const F4 n0 = load4a(pts + r[0]), n3 = load4a(pts + r[3]);
        return rotatedCross(load4a(pts + r[2]) - n0, n3 - load4a(pts + r[1])) +
               rotatedCross(load4a(pts + r[5]) - n3, n0 - load4a(pts + r[4]));
    };
    for (size_t first = 0; first < listed; first += kNormalChunk) {
        const size_t last = std::min(listed, first + kNormalChunk);
        for (size_t l = first; l < last; ++l) store4a(sums + 4 * (l - first), ringSum(ring + l * kRingWidth));
        for (size_t l = first; l < last; l += 4) {
            const float* b = sums + 4 * (l - first);
            const Columns u = unitColumns(load4a(b), load4a(b + 4), load4a(b + 8), load4a(b + 12));
            // Each point (x, y, z, z) is stored over its vertex's three floats and the
            // next one's first: the list runs in vertex order, so a float overwritten
            // that way is written again later (the runs come after).
            const Points points = toPoints(u.x, u.y, u.z);
            for (size_t k = 0; k < 4 && l + k < last; ++k) {
                const size_t v = vertices[l + k];
                if (v + 1 < count) store4(nrm + 3 * v, points.p[k]);
                else std::memcpy(nrm + 3 * v, &points.p[k], 3 * sizeof(float));
            }
        }
    }
}

// The same sum for a run of vertices whose neighbours sit at the same index
// offsets: four vertices at a time, their neighbours read as columns of the
// positions (x, y, z), so no gathers and no transposes come into it. A run's
// last block may overlap the one before it.
void runRingNormals(const float* __restrict px, const float* __restrict py, const float* __restrict pz,
                    uint32_t first, uint32_t last, const int32_t* offset, float* __restrict nrm) {
    const std::ptrdiff_t o0 = offset[0], o1 = offset[1], o2 = offset[2], o3 = offset[3], o4 = offset[4], o5 = offset[5];
    for (uint32_t i = first; i < last; i += 4) {
        const std::ptrdiff_t v = std::min(i, last - 4);
        const float* x = px + v;
        const float* y = py + v;
        const float* z = pz + v;
        const F4 n0x = load4(x + o0), n0y = load4(y + o0), n0z = load4(z + o0);
        const F4 n3x = load4(x + o3), n3y = load4(y + o3), n3z = load4(z + o3);
        const F4 ax = load4(x + o2) - n0x, ay = load4(y + o2) - n0y, az = load4(z + o2) - n0z;
        const F4 bx = n3x - load4(x + o1), by = n3y - load4(y + o1), bz = n3z - load4(z + o1);
        const F4 cx = load4(x + o5) - n3x, cy = load4(y + o5) - n3y, cz = load4(z + o5) - n3z;
        const F4 dx = n0x - load4(x + o4), dy = n0y - load4(y + o4), dz = n0z - load4(z + o4);
        // (a x b) + (c x d), each component in the order the gathered sum adds it.
        const F4 sx = (ay * bz - az * by) + (cy * dz - cz * dy);
        const F4 sy = (az * bx - ax * bz) + (cz * dx - cx * dz);
        const F4 sz = (ax * by - ay * bx) + (cx * dy - cy * dx);
        const F4 inv = inverseLength(sx, sy, sz);
        storeColumns(nrm + 3 * v, sx * inv, sy * inv, sz * inv);
    }
}

} // namespace

void ElasticMesh::CurveTable::bake(const rt::AnimationCurve& a, float newScaleA, const rt::AnimationCurve& b,
                                   float newScaleB) {
    if (baked && scaleA == newScaleA && scaleB == newScaleB && keysA == a.keys() && keysB == b.keys()) return;
    keysA = a.keys(), keysB = b.keys();
    scaleA = newScaleA, scaleB = newScaleB;
    baked = true;
    entries.resize(4 * (kCurveSteps + 1));
    // Each curve's samples in its lanes of every step (value, rise to the next).
    const auto sample = [&](const rt::AnimationCurve& curve, float scale, size_t lane, float& start, float& steps) {
        start = curve.startTime();
        const float end = curve.endTime(), span = end - start;
        // A curve of one key (or none) is one value everywhere.
        steps = span > 0 ? float(kCurveSteps) / span : 0.0f;
        for (size_t j = 0; j <= kCurveSteps; ++j) {
            const float t = j == kCurveSteps ? end : start + span * (float(j) / float(kCurveSteps));
            entries[4 * j + lane] = curve.evaluate(t) * scale;
        }
        for (size_t j = 0; j < kCurveSteps; ++j) entries[4 * j + lane + 1] = entries[4 * j + 4 + lane] - entries[4 * j + lane];
        entries[4 * kCurveSteps + lane + 1] = 0;
    };
    sample(a, scaleA, 0, startA, stepsA);
    sample(b, scaleB, 2, startB, stepsB);
    sharedSpan = startA == startB && stepsA == stepsB;
}

template <bool Uniform>
void ElasticMesh::stepVertices(float dt, float* __restrict out) {
    const JellyParametersSO& p = params();
    // The curves are read live from the shared tuning record; their tables follow edits.
    springDampTable_.bake(p.springCurve(), p.springFactor(), p.dampingCurve(), p.dampingFactor());
    const TableView springDampAt = viewOf(springDampTable_);
    const bool sharedSpan = springDampTable_.sharedSpan;

    const size_t n = size_t(stride_);
    const float* __restrict ox = ox_.data();
    const float* __restrict oy = oy_.data();
    const float* __restrict oz = oz_.data();
    const float* __restrict spring = spring_.data();
    const float* __restrict damp = damp_.data();
    float* __restrict wx = wx_.data();
    float* __restrict wy = wy_.data();
    float* __restrict wz = wz_.data();
    float* __restrict px = cx_.data();
    float* __restrict py = cy_.data();
    float* __restrict pz = cz_.data();
    float* __restrict vx = vx_.data();
    float* __restrict vy = vy_.data();
    float* __restrict vz = vz_.data();
    const size_t count = size_t(count_);
    float spare[13];
    float* __restrict points = points_.data()->v;

    // The shapes of the one blend (uniform), else every wanted position first.
    const float index = count_ > 0 ? stateIndex_[0] : 0.0f;
    Blend bl{0, 0, 0};
    if constexpr (Uniform) bl = blendOf(index, stateCount_);
    else
        for (int i = 0; i < count_; ++i) {
            // (The first applies a waiting lean.)
            Vector3 w = ElasticVertex(*this, i).calculateWantedPosition();
            wx[i] = w.x, wy[i] = w.y, wz[i] = w.z;
        }
    const size_t a = size_t(bl.a) * n, b = size_t(bl.b) * n;
    const F4 t = splat(bl.t), step = splat(dt);
    const float* __restrict ax = sx_.data() + a;
    const float* __restrict ay = sy_.data() + a;
    const float* __restrict az = sz_.data() + a;
    const float* __restrict bx = sx_.data() + b;
    const float* __restrict by = sy_.data() + b;
    const float* __restrict bz = sz_.data() + b;

    // Three passes: each target, its distance and where that falls in the curve
    // table; the spring and damper read there; then the motion: speed += d k dt;
    // speed -= speed c; position += speed dt. Split so that no loop carries one
    // long chain of dependent steps: many blocks stay in flight at once (the
    // square root and the table position moved to the first pass: 2% faster).
    // One fused pass ran fewer instructions but took 1.6 times as long.
    float* __restrict kdt = stepSpring_.data();
    int32_t* __restrict at = stepOffset_.data();
    float* __restrict keep = stepKeep_.data();
    float* __restrict baseX = blendX_.data();
    float* __restrict baseY = blendY_.data();
    float* __restrict baseZ = blendZ_.data();
    // The blended shapes are kept while the blend stays (a jelly at rest on a
    // shape), so most frames read one shape's worth instead of blending two.
    // A waiting lean is the offset (0, 0, lean) of the position the step starts from.
    const F4 leanScale = splat(leanScale_), leanFactor = splat(leanFactor_), zero = splat(0.0f);
    const TableView leanAt = viewOf(leanTable_);
    float* __restrict leanZ = oz_.data();
    const auto firstPass = [&](auto blendAgain, auto lean, auto xyZero) {
        for (size_t i = 0; i < n; i += 4) {
            F4 tx, ty, tz;
            if constexpr (Uniform) {
                if constexpr (decltype(blendAgain)::value) {
                    const F4 x0 = load4(ax + i), y0 = load4(ay + i), z0 = load4(az + i);
                    tx = x0 + (load4(bx + i) - x0) * t;
                    ty = y0 + (load4(by + i) - y0) * t;
                    tz = z0 + (load4(bz + i) - z0) * t;
                    store4(baseX + i, tx), store4(baseY + i, ty), store4(baseZ + i, tz);
                } else {
                    tx = load4(baseX + i), ty = load4(baseY + i), tz = load4(baseZ + i);
                }
                // Adding the zero offsets keeps the sums bit for bit (-0 + 0 is +0).
                if constexpr (decltype(xyZero)::value) tx += zero, ty += zero;
                else tx += load4(ox + i), ty += load4(oy + i);
                if constexpr (decltype(lean)::value) {
                    const F4 lz = leanAt.read<true>(load4(py + i) * leanFactor).a * leanScale;
                    store4(leanZ + i, lz);
                    tz += lz;
                } else {
                    tz += load4(oz + i);
                }
                store4(wx + i, tx), store4(wy + i, ty), store4(wz + i, tz);
            } else {
                tx = load4(wx + i), ty = load4(wy + i), tz = load4(wz + i);
            }
            const F4 dx = tx - load4(px + i), dy = ty - load4(py + i), dz = tz - load4(pz + i);
            const F4 e = sqrt4(dx * dx + dy * dy + dz * dz);
            // Curves of two spans read their positions in the next pass.
            if (!sharedSpan) {
                store4(kdt + i, e);
                continue;
            }
            const TableView::Position pos = TableView::position(e, springDampAt.startA, springDampAt.stepsA);
            std::memcpy(at + i, pos.offset, sizeof pos.offset);
            store4(kdt + i, pos.fraction);
        }
    };
    const auto withLean = [&](auto blendAgain) {
        if (leanPending_) {
            // The lean replaces the x and y offsets with zero.
            firstPass(blendAgain, std::true_type{}, std::true_type{});
            if (!offsetXYZero_) std::fill(ox_.begin(), ox_.end(), 0.0f), std::fill(oy_.begin(), oy_.end(), 0.0f);
            offsetXYZero_ = true;
            leanPending_ = false;
        } else if (offsetXYZero_) {
            firstPass(blendAgain, std::false_type{}, std::true_type{});
        } else {
            firstPass(blendAgain, std::false_type{}, std::false_type{});
        }
    };
    if (Uniform && blendedIndex_ == index) {
        withLean(std::false_type{});
    } else {
        withLean(std::true_type{});
        if constexpr (Uniform) blendedIndex_ = index;
    }
    const auto curvesPass = [&](auto shared) {
        for (size_t i = 0; i < n; i += 4) {
            TableView::Values curves;
            if constexpr (decltype(shared)::value) curves = springDampAt.values(at + i, load4(kdt + i));
            else curves = springDampAt.read<false>(load4(kdt + i));
            store4(kdt + i, curves.a * (load4(spring + i) * step));
            store4(keep + i, 1.0f - curves.b * load4(damp + i));
        }
    };
    if (sharedSpan) curvesPass(std::true_type{});
    else curvesPass(std::false_type{});
    const auto motion = [&](size_t i, float* __restrict dst) {
        const F4 cx = load4(px + i), cy = load4(py + i), cz = load4(pz + i);
        const F4 k = load4(kdt + i), c = load4(keep + i);
        const F4 sx = (load4(vx + i) + (load4(wx + i) - cx) * k) * c;
        const F4 sy = (load4(vy + i) + (load4(wy + i) - cy) * k) * c;
        const F4 sz = (load4(vz + i) + (load4(wz + i) - cz) * k) * c;
        store4(vx + i, sx), store4(vy + i, sy), store4(vz + i, sz);
        const F4 qx = cx + sx * step, qy = cy + sy * step, qz = cz + sz * step;
        store4(px + i, qx), store4(py + i, qy), store4(pz + i, qz);
        // As four points (x, y, z, z): aligned for the normals pass, and stored
        // overlapping by one float they are also the live mesh's 12 floats.
        const Points q = toPoints(qx, qy, qz);
        float* p4 = points + 4 * i;
        store4a(p4, q.p[0]), store4a(p4 + 4, q.p[1]), store4a(p4 + 8, q.p[2]), store4a(p4 + 12, q.p[3]);
        store4(dst, q.p[0]), store4(dst + 3, q.p[1]), store4(dst + 6, q.p[2]), store4(dst + 9, q.p[3]);
    };
    // Each block's last store runs one float into the next block, which rewrites
    // it; the last block, which may also hold spare vertices, goes through a spare.
    for (size_t i = 0; i + 4 < n; i += 4) motion(i, out + 3 * i);
    motion(n - 4, spare);
    std::memcpy(out + 3 * (n - 4), spare, (count - (n - 4)) * 3 * sizeof(float));
}

void ElasticMesh::recalculateNormals(float* __restrict nrm) {
    if (ringNormals_) {
        gatherRingNormals(points_.data()->v, ringVertices_.data(), ringOffsets_.data(), ringVertices_.size(),
                          faceNormals_.data()->v, nrm, size_t(count_));
        for (const RingRun& run : ringRuns_) runRingNormals(cx_.data(), cy_.data(), cz_.data(), run.first, run.last, run.offset, nrm);
        return;
    }
    // Area-weighted face normals, then each vertex sums the faces around it (a
    // gather through the precomputed adjacency, no scattered writes). Clockwise
    // triangles seen from outside, so (b - a) x (c - a) points out.
    const uint32_t* __restrict corner = cornerOffsets_.data();
    float* __restrict face = faceNormals_.data()->v;
    const size_t faces = cornerOffsets_.size() / 3;
    const float* __restrict pts = points_.data()->v;
    const auto faceNormal = [](F4 pa, F4 pb, F4 pc) { return rotatedCross(pb - pa, pc - pa); };
#pragma GCC unroll 4
    for (size_t f = 0; f < faces; ++f) {
        // The first two offsets in one load.
        uint64_t ab;
        std::memcpy(&ab, corner + 3 * f, sizeof ab);
        store4a(face + 4 * f, faceNormal(load4a(pts + uint32_t(ab)), load4a(pts + uint32_t(ab >> 32)),
                                        load4a(pts + corner[3 * f + 2])));
    }
    // The usual icosphere width gets a fully unrolled gather.
    if (facesPerVertex_ == 6) sumFaceNormals<6>(face, faceOffsets_.data(), 6, nrm, size_t(count_));
    else sumFaceNormals<0>(face, faceOffsets_.data(), size_t(facesPerVertex_), nrm, size_t(count_));
}

void ElasticMesh::speedEffect(float speed) {
    const JellyParametersSO& p = params();
    const float amplitude = lerp(p.speedEffectAmplitude().x, p.speedEffectAmplitude().y, speed);
    const float wave = std::sin(rt::Time::time() * p.speedEffectFrequency()) + 1.0f;
    leanTable_.bake(p.speedEffectCurve(), 1.0f, p.speedEffectCurve(), 1.0f);
    leanScale_ = amplitude * wave, leanFactor_ = p.speedEffectCurveFactor();
    leanPending_ = true;
}

void ElasticMesh::applyPendingLean() {
    if (!leanPending_) return;
    leanPending_ = false;
    const F4 scale = splat(leanScale_), factor = splat(leanFactor_);
    const TableView leanAt = viewOf(leanTable_);
    const float* __restrict y = cy_.data();
    float* __restrict oz = oz_.data();
    for (size_t i = 0; i < size_t(stride_); i += 4) store4(oz + i, leanAt.read<true>(load4(y + i) * factor).a * scale);
    if (!offsetXYZero_) {
        std::fill(ox_.begin(), ox_.end(), 0.0f);
        std::fill(oy_.begin(), oy_.end(), 0.0f);
        offsetXYZero_ = true;
    }
}

#pragma GCC pop_options

void ElasticMesh::simulate(float frameTime) {
    if (count_ == 0) return;
    const float dt = std::min(frameTime, kMaxFrameTime);
    // The streams are written in place; a live mesh resized by someone else gets its size back.
    rt::Mesh& live = *currentMesh_;
    if (live.vertexCount() != count_) live.setVertices(std::vector<Vector3>(size_t(count_)));
    static_assert(sizeof(Vector3) == 3 * sizeof(float));
    float* pos = &live.editVertices()->x;
    if (uniformState_) stepVertices<true>(dt, pos);
    else stepVertices<false>(dt, pos);
    live.markNormalsStale();
}

namespace {
// Wall time of every jelly's frame step in this runtime, for the developer overlay.
struct JellyStepClock final : rt::FrameSystem {
    double seconds = 0;
    static void add(std::chrono::steady_clock::time_point start) {
        rt::Runtime::current().system<JellyStepClock>().seconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
};
} // namespace

void ElasticMesh::update() {
    if (count_ <= 0) return;
    const auto start = std::chrono::steady_clock::now();
    simulate(rt::Time::deltaTime());
    JellyStepClock::add(start);
}

double ElasticMesh::takeStepSeconds() {
    return std::exchange(rt::Runtime::current().system<JellyStepClock>().seconds, 0.0);
}

void ElasticMesh::jumpEffect(float factor) {
    const JellyParametersSO& p = params();
    const rt::AnimationCurve& curve = p.jumpEffectCurve();
    const float f = p.jumpEffectCurveFactor(), xz = p.jumpEffectXZStrength(), ys = p.jumpEffectYStrength();
    for (size_t i = 0; i < size_t(count_); ++i) {
        const float y = cy_[i], z = cz_[i];
        const float c = factor * curve.evaluate(y * f);
        const float dir = z > 1e-5f ? 1.0f : (z < -1e-5f ? -1.0f : 0.0f);
        vx_[i] = 0;
        vy_[i] = c * ys * y;
        vz_[i] = c * xz * dir;
    }
}

void ElasticMesh::wallHitEffectX(const rt::AnimationCurve& xCurve, float xFactor, float strengthFactor) {
    for (size_t i = 0; i < size_t(count_); ++i) vz_[i] += xCurve.evaluate(std::fabs(cx_[i] * xFactor)) * strengthFactor;
}

void ElasticMesh::wallHitEffectY(const rt::AnimationCurve& yCurve, float yFactor, float strengthFactor) {
    for (size_t i = 0; i < size_t(count_); ++i) vz_[i] += yCurve.evaluate(cy_[i] * yFactor) * strengthFactor;
}

void ElasticMesh::explodeEffect(float factor) {
    for (int i = 0; i < count_; ++i) {
        Vector3 nrm = ElasticVertex(*this, i).getCurrentStateData().normal * factor;
        vx_[size_t(i)] += nrm.x, vy_[size_t(i)] += nrm.y, vz_[size_t(i)] += nrm.z;
    }
}

void ElasticMesh::dropEffect(float wiggleUpStrength, float wiggleAroundStrength) {
    const Vector3 size = _maxVertex - _minVertex;
    const float length = size.magnitude();
    const Vector3 centre = (_minVertex + _maxVertex) * 0.5f;
    const float sx = length > 0 ? size.x / length : 0, sy = length > 0 ? size.y / length : 0;
    for (size_t i = 0; i < size_t(count_); ++i) {
        const float x = cx_[i], y = cy_[i], z = cz_[i];
        const float h = inverseLerp(0, _maxVertex.y, y) * wiggleUpStrength;
        const float r = std::sqrt((centre.x - x) * (centre.x - x) + (centre.z - z) * (centre.z - z));
        const float m = h * r * wiggleAroundStrength;
        vx_[i] += (x - centre.x) * sx * m;
        vy_[i] += (y - centre.y) * m + h;
        // The height extent scales the z row as well.
        vz_[i] += (z - centre.z) * sy * m;
    }
}

void ElasticMesh::finalizeAnimation() {
    settle();
    for (int i = 0; i < count_; ++i) ElasticVertex(*this, i).finalizeAnimation();
}

void ElasticMesh::setCustomOffset(Vector3 center, Vector3 offset, const rt::AnimationCurve& curve, float maxDistance) {
    for (size_t i = 0; i < size_t(count_); ++i) {
        const float dist = Vector3::distance(center, Vector3(cx_[i], cy_[i], cz_[i]));
        const float a = curve.evaluate(maxDistance > 0 ? clamp01(dist / maxDistance) : 1.0f);
        ox_[i] = offset.x * a, oy_[i] = offset.y * a, oz_[i] = offset.z * a;
    }
    leanPending_ = offsetXYZero_ = false;
}

void ElasticMesh::resetCustomOffset() {
    std::fill(ox_.begin(), ox_.end(), 0.0f);
    std::fill(oy_.begin(), oy_.end(), 0.0f);
    std::fill(oz_.begin(), oz_.end(), 0.0f);
    leanPending_ = false;
    offsetXYZero_ = true;
}

std::optional<ElasticVertex> ElasticMesh::getClosestVertex(Vector3 pos) {
    std::optional<ElasticVertex> best;
    float bestDistance = std::numeric_limits<float>::max();
    for (int i = 0; i < count_; ++i) {
        float d = Vector3::distance(pos, Vector3(wx_[size_t(i)], wy_[size_t(i)], wz_[size_t(i)]));
        if (d < bestDistance) {
            bestDistance = d;
            best = ElasticVertex(*this, i);
        }
    }
    return best;
}

std::optional<Vector3> ElasticMesh::raycastMesh(const rt::Ray& ray) {
    rt::MeshCollider* collider = _meshCollider.get();
    if (!collider || !currentMesh_) return std::nullopt;
    // The collision shape follows the current deformation.
    collider->setMesh(rt::CollisionMesh{currentMesh_->vertices(), currentMesh_->triangles()});
    rt::RaycastHit hit;
    if (!collider->raycast(ray, 1000.0f, hit)) return std::nullopt;
    return hit.point;
}

std::optional<Vector3> ElasticMesh::raycastMesh(Vector3 mousePosition) {
    rt::Camera* camera = rt::Camera::main();
    if (!camera) return std::nullopt;
    return raycastMesh(camera->screenPointToRay(mousePosition));
}

rt::Bounds ElasticMesh::getMeshBounds() {
    if (!currentMesh_) return rt::Bounds();
    currentMesh_->recalculateBounds();
    return currentMesh_->bounds();
}

Vector2 ElasticMesh::positionToUV(Vector3 pos) const {
    return {inverseLerp(_minVertex.x, _maxVertex.x, pos.x), inverseLerp(_minVertex.z, _maxVertex.z, pos.z)};
}

std::shared_ptr<rt::Material> ElasticMesh::currentMaterial() const {
    rt::MeshRenderer* r = _meshRenderer.get();
    return r ? r->sharedMaterial() : nullptr;
}

ElasticVertex ElasticMesh::vertex(int index) {
    if (index < 0 || index >= count_)
        throw std::out_of_range("[ElasticMesh::vertex] index " + std::to_string(index) + " of " + std::to_string(count_));
    return ElasticVertex(*this, index);
}

std::vector<ElasticVertex> ElasticMesh::vertices() {
    std::vector<ElasticVertex> out;
    out.reserve(size_t(count_));
    for (int i = 0; i < count_; ++i) out.emplace_back(*this, i);
    return out;
}
