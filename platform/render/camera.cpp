/*
 * Computes a camera's view, projection and pixel viewport from its fields and its object's
 * placement, and converts points between world, viewport and screen space. Nothing is cached, so a
 * moved object or changed field shows in the next call. Enabling puts the camera in the list kept
 * by Graphics, which main and allCameras filter. Pre-render callbacks belong to the current run,
 * and Graphics calls notifyPreRender before it reads the camera's settings.
 */
#include "platform/render/camera.h"
#include "platform/assets/type_registry.h"
#include "platform/render/graphics.h"
#include "platform/scene/game_object.h"
#include <algorithm>

namespace rt {
namespace {

// The pre-render callbacks of the run that added them.
struct Callbacks final : FrameSystem {
    // Ids count up from 1 and are not reused within a run, so a stale id cannot remove a later
    // callback.
    int next = 1;
    std::vector<std::pair<int, std::function<void(Camera&)>>> list;
};
Callbacks& callbacks() { return Runtime::current().system<Callbacks>(); }

} // namespace

RT_REGISTER_COMPONENT(Camera)

Camera::Camera() = default;

Camera::~Camera() {
    // Graphics holds plain pointers, so a camera destroyed while still registered has to leave the
    // list here.
    if (registered_) Graphics::unregisterCamera(this);
}

void Camera::onEnable() {
    Graphics::registerCamera(this);
    registered_ = true;
}

void Camera::onDisable() {
    Graphics::unregisterCamera(this);
    registered_ = false;
}

int Camera::targetWidth() const { return target_ ? target_->width() : Graphics::screenWidth(); }
int Camera::targetHeight() const { return target_ ? target_->height() : Graphics::screenHeight(); }

Vector4 Camera::pixelRect() const {
    float w = float(targetWidth()), h = float(targetHeight());
    // Viewports are clipped to the target like GL does.
    float x0 = mathf::clamp(rect_.x, 0.0f, 1.0f), y0 = mathf::clamp(rect_.y, 0.0f, 1.0f);
    float x1 = mathf::clamp(rect_.x + rect_.width, 0.0f, 1.0f), y1 = mathf::clamp(rect_.y + rect_.height, 0.0f, 1.0f);
    // Edges are rounded, not sizes, so neighbouring viewports share a border. On a target 101
    // wide, halves split at 0.5 become 0 to 51 and 51 to 101.
    float px = std::round(x0 * w), py = std::round(y0 * h);
    // The minimum of one pixel keeps aspect and screenToViewportPoint from dividing by zero.
    return {px, py, std::max(1.0f, std::round(x1 * w) - px), std::max(1.0f, std::round(y1 * h) - py)};
}

int Camera::pixelWidth() const { return int(pixelRect().z); }
int Camera::pixelHeight() const { return int(pixelRect().w); }

float Camera::aspect() const {
    if (aspect_) return *aspect_;
    Vector4 r = pixelRect();
    return r.z / r.w;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    const Transform& t = transform();
    // Unit scale is used so that a scaled object does not stretch the view.
    Matrix4x4 world = Matrix4x4::TRS(t.position(), t.rotation(), Vector3::one());
    return Matrix4x4::scale({1, 1, -1}) * world.inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
    float a = aspect();
    if (orthographic_) return Matrix4x4::ortho(-orthoSize_ * a, orthoSize_ * a, -orthoSize_, orthoSize_, near_, far_);
    return Matrix4x4::perspective(fieldOfView_, a, near_, far_);
}

Matrix4x4 Camera::cullingMatrix() const {
    if (customCulling_) return *customCulling_;
    return projectionMatrix() * worldToCameraMatrix();
}

Vector3 Camera::worldToViewportPoint(Vector3 world) const {
    Vector4 view = worldToCameraMatrix() * Vector4(world, 1);
    Vector4 clip = projectionMatrix() * view;
    // A w of zero is replaced by a tiny value to keep the division finite.
    float w = clip.w != 0 ? clip.w : 1e-6f;
    // The view looks along -z, so negating gives a positive depth in front; callers can tell
    // points behind the camera by a negative z.
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, -view.z};
}

Vector3 Camera::viewportToScreenPoint(Vector3 v) const {
    Vector4 r = pixelRect();
    return {r.x + v.x * r.z, r.y + v.y * r.w, v.z};
}

Vector3 Camera::screenToViewportPoint(Vector3 s) const {
    Vector4 r = pixelRect();
    return {(s.x - r.x) / r.z, (s.y - r.y) / r.w, s.z};
}

Vector3 Camera::worldToScreenPoint(Vector3 world) const { return viewportToScreenPoint(worldToViewportPoint(world)); }

Vector3 Camera::viewportToWorldPoint(Vector3 v) const {
    Matrix4x4 inv = (projectionMatrix() * worldToCameraMatrix()).inverse();
    float nx = v.x * 2 - 1, ny = v.y * 2 - 1;
    Vector3 nearP = inv.multiplyPoint(Vector3(nx, ny, -1)), farP = inv.multiplyPoint(Vector3(nx, ny, 1));
    Vector3 pos = transform().position(), fwd = transform().forward();
    // Depth along the forward axis changes linearly along the line.
    float dn = Vector3::dot(nearP - pos, fwd), df = Vector3::dot(farP - pos, fwd);
    // With depths of 0.3 and 1000 at the two ends, a wanted depth of 10.3 gives t = 10 / 999.7,
    // about 0.01. The unclamped lerp also reaches depths outside the clip planes.
    float t = df != dn ? (v.z - dn) / (df - dn) : 0.0f;
    return Vector3::lerpUnclamped(nearP, farP, t);
}

Vector3 Camera::screenToWorldPoint(Vector3 s) const { return viewportToWorldPoint(screenToViewportPoint(s)); }

Ray Camera::viewportPointToRay(Vector3 v) const {
    Matrix4x4 inv = (projectionMatrix() * worldToCameraMatrix()).inverse();
    float nx = v.x * 2 - 1, ny = v.y * 2 - 1;
    Vector3 nearP = inv.multiplyPoint(Vector3(nx, ny, -1)), farP = inv.multiplyPoint(Vector3(nx, ny, 1));
    // The ray starts on the near plane, not at the camera, so hit distances count from there. The
    // point's z is ignored.
    return Ray(nearP, farP - nearP);
}

Ray Camera::screenPointToRay(Vector3 s) const { return viewportPointToRay(screenToViewportPoint(s)); }

void Camera::render() { Graphics::renderCamera(*this); }

Camera* Camera::main() {
    // The search follows registration order; depth plays no part.
    for (Camera* c : Graphics::cameras())
        if (c->isActiveAndEnabled() && c->compareTag("MainCamera")) return c;
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (Camera* c : Graphics::cameras())
        if (c->isActiveAndEnabled()) out.push_back(c);
    // Cameras of equal depth keep their registration order.
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth() < b->depth(); });
    return out;
}

int Camera::addPreRenderCallback(std::function<void(Camera&)> fn) {
    Callbacks& c = callbacks();
    c.list.emplace_back(c.next, std::move(fn));
    return c.next++;
}

void Camera::removePreRenderCallback(int id) {
    Callbacks* c = Runtime::existingSystem<Callbacks>();
    if (!c) return;
    auto& l = c->list;
    l.erase(std::remove_if(l.begin(), l.end(), [&](const auto& p) { return p.first == id; }), l.end());
}

void Camera::notifyPreRender(Camera& camera) {
    // Working on a copy also means that a callback removed by an earlier one still runs this time,
    // and one added now waits for the next camera.
    auto list = callbacks().list;  // callbacks may remove themselves
    for (auto& [id, fn] : list) fn(camera);
}

} // namespace rt
