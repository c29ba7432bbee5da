#include "game/jelly/elastic_mesh.h"
#include "platform/assets/type_registry.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/game_object.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

RT_REGISTER_COMPONENT(ElasticMesh)

using rt::Vector2;
using rt::Vector3;

namespace {

constexpr float kMaxFrameTime = 0.032f;

float clamp01(float t) { return t < 0 ? 0 : (t > 1 ? 1 : t); }
float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
float inverseLerp(float a, float b, float v) { return a == b ? 0.0f : clamp01((v - a) / (b - a)); }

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
Vector3 ElasticVertex::customOffset() const { return {mesh_->ox_[index_], mesh_->oy_[index_], mesh_->oz_[index_]}; }
float ElasticVertex::stateIndex() const { return mesh_->stateIndex_[index_]; }
int ElasticVertex::stateCount() const { return mesh_->stateCount_; }

ElasticVertexStateData ElasticVertex::getStateData(float index) const {
    const ElasticMesh& m = *mesh_;
    if (!(index >= 0)) throw std::out_of_range("[ElasticVertex::getStateData] shape index " + std::to_string(index) + " is negative");
    size_t s = size_t(static_cast<long long>(index) % m.stateCount_);
    size_t k = s * size_t(m.count_) + size_t(index_);
    return {{m.sx_[k], m.sy_[k], m.sz_[k]}, m.stateNormals_[k]};
}

Vector3 ElasticVertex::calculateWantedPosition() const {
    const ElasticMesh& m = *mesh_;
    Blend bl = blendOf(m.stateIndex_[index_], m.stateCount_);
    size_t ka = size_t(bl.a) * size_t(m.count_) + size_t(index_);
    size_t kb = size_t(bl.b) * size_t(m.count_) + size_t(index_);
    return {m.sx_[ka] + (m.sx_[kb] - m.sx_[ka]) * bl.t + m.ox_[index_],
            m.sy_[ka] + (m.sy_[kb] - m.sy_[ka]) * bl.t + m.oy_[index_],
            m.sz_[ka] + (m.sz_[kb] - m.sz_[ka]) * bl.t + m.oz_[index_]};
}

void ElasticVertex::update(Vector3 pullForce, float pullStrength, float deltaTime) {
    ElasticMesh& m = *mesh_;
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
    mesh_->ox_[index_] = o.x, mesh_->oy_[index_] = o.y, mesh_->oz_[index_] = o.z;
}
void ElasticVertex::setState(float stateIndex) { mesh_->setVertexState(index_, stateIndex); }

void ElasticVertex::finalizeAnimation() {
    Vector3 p = calculateWantedPosition();
    ElasticMesh& m = *mesh_;
    m.cx_[index_] = p.x, m.cy_[index_] = p.y, m.cz_[index_] = p.z;
    setSpeed(Vector3::zero());
}

// --- ElasticMesh -----------------------------------------------------------

ElasticMesh::ElasticMesh() = default;
ElasticMesh::~ElasticMesh() = default;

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
    if (states.empty()) throw std::invalid_argument("[ElasticMesh::init] '" + name() + "': the shape list is empty");
    for (size_t j = 0; j < states.size(); ++j)
        if (!states[j] || !states[j]->mesh())
            throw std::invalid_argument("[ElasticMesh::init] '" + name() + "': shape " + std::to_string(j) +
                                        (states[j] ? " ('" + states[j]->name() + "') has no mesh" : " is missing"));
    const JellyParametersSO& p = params();

    // 1. Mesh holder and collision shape.
    rt::MeshFilter* filter = getComponent<rt::MeshFilter>();
    if (!filter) filter = &gameObject().addComponent<rt::MeshFilter>();
    _meshFilter = rt::Ref<rt::MeshFilter>(filter);
    rt::MeshCollider* collider = _meshCollider.get();
    if (!collider) collider = &gameObject().addComponent<rt::MeshCollider>();
    _meshCollider = rt::Ref<rt::MeshCollider>(collider);
    rt::Mesh& base = *states[0]->mesh();
    collider->setMesh(rt::CollisionMesh{base.vertices(), base.triangles()});

    // 2. Base data.
    const int n = base.vertexCount();
    const int shapes = int(states.size());
    base.recalculateBounds();
    count_ = n;
    stateCount_ = shapes;
    auto sized = [n](std::vector<float>& v, float value = 0) { v.assign(size_t(n), value); };
    for (auto* v : {&cx_, &cy_, &cz_, &wx_, &wy_, &wz_, &vx_, &vy_, &vz_, &ox_, &oy_, &oz_, &spring_, &damp_,
                    &stateIndex_, &error_, &k_, &c_})
        sized(*v);
    sx_.assign(size_t(n) * size_t(shapes), 0);
    sy_.assign(size_t(n) * size_t(shapes), 0);
    sz_.assign(size_t(n) * size_t(shapes), 0);
    stateNormals_.assign(size_t(n) * size_t(shapes), Vector3::zero());
    uniformState_ = true;

    // 3. Shapes, per-vertex factors.
    for (int j = 0; j < shapes; ++j) {
        const rt::Mesh& m = *states[size_t(j)]->mesh();
        if (m.vertexCount() != n)
            throw std::out_of_range("[ElasticMesh::init] '" + name() + "': shape " + std::to_string(j) + " ('" +
                                    states[size_t(j)]->name() + "') has " + std::to_string(m.vertexCount()) +
                                    " vertices, the first shape has " + std::to_string(n));
        std::vector<Vector3> normals = m.normals();
        if (int(normals.size()) != n) {
            rt::Mesh copy(m);
            copy.recalculateNormals();
            normals = copy.normals();
        }
        const auto& pos = m.vertices();
        for (int i = 0; i < n; ++i) {
            size_t k = size_t(j) * size_t(n) + size_t(i);
            sx_[k] = pos[size_t(i)].x, sy_[k] = pos[size_t(i)].y, sz_[k] = pos[size_t(i)].z;
            stateNormals_[k] = normals[size_t(i)];
        }
    }
    const auto& basePos = base.vertices();
    const float f = p.randomPerlinFactor();
    for (int i = 0; i < n; ++i) {
        const Vector3& b = basePos[size_t(i)];
        float s = rt::perlinNoise(b.x * f, b.y * f);
        spring_[size_t(i)] = lerp(p.springRandomValues().x, p.springRandomValues().y, s);
        damp_[size_t(i)] = lerp(p.dampRandomValues().x, p.dampRandomValues().y, s);
        cx_[size_t(i)] = b.x, cy_[size_t(i)] = b.y, cz_[size_t(i)] = b.z;
    }

    // 4, 5. Bounds and planar texture coordinates.
    _minVertex = base.bounds().min();
    _maxVertex = base.bounds().max();
    std::vector<Vector2> uvs(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) uvs[size_t(i)] = positionToUV(basePos[size_t(i)]);

    // 6. The live mesh.
    auto live = std::make_shared<rt::Mesh>(base.name.empty() ? name() : base.name + " (elastic)");
    live->markDynamic();
    live->setVertices(basePos);
    live->setNormals(base.normals());
    live->setTriangles(base.triangles());
    live->setUVs(std::move(uvs));
    live->setColors(base.colors());
    live->recalculateBounds();
    currentMesh_ = live;
    filter->setMesh(live);

    positions_ = basePos;
    normals_.assign(size_t(n), Vector3::zero());
    triangles_ = base.triangles();

    // Faces around each vertex, padded to one width with a face that stays zero.
    const size_t faces = triangles_.size() / 3;
    std::vector<std::vector<uint32_t>> around(static_cast<size_t>(n));
    for (size_t f = 0; f < faces; ++f)
        for (int c = 0; c < 3; ++c) around[triangles_[3 * f + size_t(c)]].push_back(uint32_t(f));
    facesPerVertex_ = 0;
    for (auto& a : around) facesPerVertex_ = std::max(facesPerVertex_, int(a.size()));
    vertexFaces_.assign(size_t(n) * size_t(facesPerVertex_), uint32_t(faces));
    for (size_t i = 0; i < size_t(n); ++i)
        std::copy(around[i].begin(), around[i].end(), vertexFaces_.begin() + std::ptrdiff_t(i * size_t(facesPerVertex_)));
    faceX_.assign(faces + 1, 0);
    faceY_.assign(faces + 1, 0);
    faceZ_.assign(faces + 1, 0);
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

// The frame step is the jelly's hot path: its loops are written to vectorise.
#pragma GCC push_options
#pragma GCC optimize("O3")

template <bool Uniform>
void ElasticMesh::stepVertices(float dt) {
    const int n = count_;
    const float* __restrict cx = cx_.data();
    const float* __restrict cy = cy_.data();
    const float* __restrict cz = cz_.data();
    const float* __restrict ox = ox_.data();
    const float* __restrict oy = oy_.data();
    const float* __restrict oz = oz_.data();
    float* __restrict wx = wx_.data();
    float* __restrict wy = wy_.data();
    float* __restrict wz = wz_.data();
    float* __restrict err = error_.data();

    // Targets and their distances; branch-free, so it vectorises.
    if constexpr (Uniform) {
        Blend bl = blendOf(n > 0 ? stateIndex_[0] : 0.0f, stateCount_);
        const size_t a = size_t(bl.a) * size_t(n), b = size_t(bl.b) * size_t(n);
        const float t = bl.t;
        const float* __restrict ax = sx_.data() + a;
        const float* __restrict ay = sy_.data() + a;
        const float* __restrict az = sz_.data() + a;
        const float* __restrict bx = sx_.data() + b;
        const float* __restrict by = sy_.data() + b;
        const float* __restrict bz = sz_.data() + b;
        for (int i = 0; i < n; ++i) {
            float tx = ax[i] + (bx[i] - ax[i]) * t + ox[i];
            float ty = ay[i] + (by[i] - ay[i]) * t + oy[i];
            float tz = az[i] + (bz[i] - az[i]) * t + oz[i];
            wx[i] = tx, wy[i] = ty, wz[i] = tz;
            float dx = tx - cx[i], dy = ty - cy[i], dz = tz - cz[i];
            err[i] = std::sqrt(dx * dx + dy * dy + dz * dz);
        }
    } else {
        for (int i = 0; i < n; ++i) {
            Vector3 w = ElasticVertex(*this, i).calculateWantedPosition();
            wx[i] = w.x, wy[i] = w.y, wz[i] = w.z;
            float dx = w.x - cx[i], dy = w.y - cy[i], dz = w.z - cz[i];
            err[i] = std::sqrt(dx * dx + dy * dy + dz * dz);
        }
    }

    // The two curves, read live from the shared tuning record.
    const JellyParametersSO& p = params();
    const rt::AnimationCurve& springCurve = p.springCurve();
    const rt::AnimationCurve& dampingCurve = p.dampingCurve();
    const float springScale = p.springFactor(), dampScale = p.dampingFactor();
    const float* __restrict spring = spring_.data();
    const float* __restrict damp = damp_.data();
    float* __restrict k = k_.data();
    float* __restrict c = c_.data();
    for (int i = 0; i < n; ++i) {
        float e = err[i];
        k[i] = springCurve.evaluate(e) * springScale * spring[i] * dt;
        c[i] = dampingCurve.evaluate(e) * dampScale * damp[i];
    }

    // Integrate: speed += d k dt; speed -= speed c; position += speed dt.
    float* __restrict px = cx_.data();
    float* __restrict py = cy_.data();
    float* __restrict pz = cz_.data();
    float* __restrict vx = vx_.data();
    float* __restrict vy = vy_.data();
    float* __restrict vz = vz_.data();
    Vector3* __restrict out = positions_.data();
    for (int i = 0; i < n; ++i) {
        float sx = vx[i] + (wx[i] - px[i]) * k[i];
        float sy = vy[i] + (wy[i] - py[i]) * k[i];
        float sz = vz[i] + (wz[i] - pz[i]) * k[i];
        sx -= sx * c[i], sy -= sy * c[i], sz -= sz * c[i];
        vx[i] = sx, vy[i] = sy, vz[i] = sz;
        float qx = px[i] + sx * dt, qy = py[i] + sy * dt, qz = pz[i] + sz * dt;
        px[i] = qx, py[i] = qy, pz[i] = qz;
        out[i] = Vector3(qx, qy, qz);
    }
}

void ElasticMesh::recalculateNormals() {
    // Area-weighted face normals, then each vertex sums the faces around it (a
    // gather through the precomputed adjacency, no scattered writes). Clockwise
    // triangles seen from outside, so (b - a) x (c - a) points out.
    const float* __restrict px = cx_.data();
    const float* __restrict py = cy_.data();
    const float* __restrict pz = cz_.data();
    const uint32_t* __restrict tri = triangles_.data();
    float* __restrict fx = faceX_.data();
    float* __restrict fy = faceY_.data();
    float* __restrict fz = faceZ_.data();
    const size_t faces = triangles_.size() / 3;
    for (size_t f = 0; f < faces; ++f) {
        const uint32_t a = tri[3 * f], b = tri[3 * f + 1], c = tri[3 * f + 2];
        const float ux = px[b] - px[a], uy = py[b] - py[a], uz = pz[b] - pz[a];
        const float vx = px[c] - px[a], vy = py[c] - py[a], vz = pz[c] - pz[a];
        fx[f] = uy * vz - uz * vy;
        fy[f] = uz * vx - ux * vz;
        fz[f] = ux * vy - uy * vx;
    }
    const uint32_t* __restrict around = vertexFaces_.data();
    const size_t width = size_t(facesPerVertex_);
    Vector3* __restrict nrm = normals_.data();
    for (size_t i = 0, n = size_t(count_); i < n; ++i) {
        float x = 0, y = 0, z = 0;
        const uint32_t* list = around + i * width;
        for (size_t k = 0; k < width; ++k) x += fx[list[k]], y += fy[list[k]], z += fz[list[k]];
        const float l2 = x * x + y * y + z * z;
        const float s = l2 > 1e-20f ? 1.0f / std::sqrt(l2) : 0.0f;
        nrm[i] = Vector3(x * s, y * s, z * s);
    }
}

#pragma GCC pop_options

void ElasticMesh::simulate(float frameTime) {
    if (count_ == 0) return;
    const float dt = std::min(frameTime, kMaxFrameTime);
    if (uniformState_) stepVertices<true>(dt);
    else stepVertices<false>(dt);
    recalculateNormals();
    currentMesh_->setVertices(positions_.data(), count_);
    currentMesh_->setNormals(normals_.data(), count_);
}

void ElasticMesh::update() {
    if (count_ > 0) simulate(rt::Time::deltaTime());
}

void ElasticMesh::speedEffect(float speed) {
    const JellyParametersSO& p = params();
    const float amplitude = lerp(p.speedEffectAmplitude().x, p.speedEffectAmplitude().y, speed);
    const float wave = std::sin(rt::Time::time() * p.speedEffectFrequency()) + 1.0f;
    const float scale = amplitude * wave, factor = p.speedEffectCurveFactor();
    const rt::AnimationCurve& curve = p.speedEffectCurve();
    for (int i = 0; i < count_; ++i) {
        ox_[size_t(i)] = 0;
        oy_[size_t(i)] = 0;
        oz_[size_t(i)] = curve.evaluate(cy_[size_t(i)] * factor) * scale;
    }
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
    for (int i = 0; i < count_; ++i) ElasticVertex(*this, i).finalizeAnimation();
}

void ElasticMesh::setCustomOffset(Vector3 center, Vector3 offset, const rt::AnimationCurve& curve, float maxDistance) {
    for (size_t i = 0; i < size_t(count_); ++i) {
        const float dist = Vector3::distance(center, Vector3(cx_[i], cy_[i], cz_[i]));
        const float a = curve.evaluate(maxDistance > 0 ? clamp01(dist / maxDistance) : 1.0f);
        ox_[i] = offset.x * a, oy_[i] = offset.y * a, oz_[i] = offset.z * a;
    }
}

void ElasticMesh::resetCustomOffset() {
    std::fill(ox_.begin(), ox_.end(), 0.0f);
    std::fill(oy_.begin(), oy_.end(), 0.0f);
    std::fill(oz_.begin(), oz_.end(), 0.0f);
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
