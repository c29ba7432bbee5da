// A camera renders the scene from its object's placement, looking along its +z.
// Its view matrix is scale(1, 1, -1) * inverse(camera world matrix), turning the
// left-handed world into GL's convention. Cameras render by `depth` (lower first)
// into their target texture or the back buffer, inside a normalised viewport.
#pragma once
#include "platform/render/texture.h"
#include "platform/scene/component.h"
#include <functional>
#include <memory>
#include <optional>

namespace rt {

class Material;

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

// Normalised viewport: (0, 0) bottom-left, (1, 1) top-right.
struct ViewportRect {
    float x = 0, y = 0, width = 1, height = 1;
    bool operator==(const ViewportRect&) const = default;
    Vector4 toVector4() const { return {x, y, width, height}; }
};

template <>
struct FieldCodec<ViewportRect> {
    static void read(const Json& j, ViewportRect& v, FieldIO& io, std::string_view n) {
        Vector4 x = v.toVector4();
        static const char* const keys[] = {"x", "y", "width", "height"};
        detail::readFloats<Vector4, 4>(j, x, io, n, keys);
        v = {x.x, x.y, x.z, x.w};
    }
    static void write(Json& j, const ViewportRect& v, FieldIO&, std::string_view) {
        j = Json{{"x", v.x}, {"y", v.y}, {"width", v.width}, {"height", v.height}};
    }
};

class Camera : public Component {
public:
    Camera();
    ~Camera() override;

    float fieldOfView() const { return fieldOfView_; }  // vertical, degrees
    void setFieldOfView(float degrees) { fieldOfView_ = degrees; }
    float nearClipPlane() const { return near_; }
    void setNearClipPlane(float d) { near_ = d; }
    float farClipPlane() const { return far_; }
    void setFarClipPlane(float d) { far_ = d; }
    bool orthographic() const { return orthographic_; }
    void setOrthographic(bool on) { orthographic_ = on; }
    float orthographicSize() const { return orthoSize_; }  // half the view's height
    void setOrthographicSize(float s) { orthoSize_ = s; }
    float depth() const { return depth_; }
    void setDepth(float d) { depth_ = d; }
    ViewportRect rect() const { return rect_; }
    void setRect(ViewportRect r) { rect_ = r; }
    int cullingMask() const { return cullingMask_; }
    void setCullingMask(int mask) { cullingMask_ = mask; }
    CameraClearFlags clearFlags() const { return clearFlags_; }
    void setClearFlags(CameraClearFlags f) { clearFlags_ = f; }
    Color backgroundColor() const { return background_; }
    void setBackgroundColor(Color c) { background_ = c; }
    const std::shared_ptr<RenderTexture>& targetTexture() const { return target_; }
    void setTargetTexture(std::shared_ptr<RenderTexture> t) { target_ = std::move(t); }

    // Width over height of the pixel rectangle, unless set.
    float aspect() const;
    void setAspect(float a) { aspect_ = a; }

    // Size of the target (texture or back buffer) and the viewport in pixels.
    int targetWidth() const;
    int targetHeight() const;
    int pixelWidth() const;
    int pixelHeight() const;
    // x, y, width, height in pixels of the target.
    Vector4 pixelRect() const;

    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 projectionMatrix() const;
    // The volume culling tests against; projection * worldToCamera unless set.
    Matrix4x4 cullingMatrix() const;
    void setCullingMatrix(const Matrix4x4& m) { customCulling_ = m; }

    // Screen points are pixels of the target with y from the bottom; z is the
    // distance in front of the camera along its forward axis.
    Vector3 worldToScreenPoint(Vector3 world) const;
    Vector3 screenToWorldPoint(Vector3 screen) const;
    Vector3 worldToViewportPoint(Vector3 world) const;
    Vector3 viewportToWorldPoint(Vector3 viewport) const;
    Vector3 screenToViewportPoint(Vector3 screen) const;
    Vector3 viewportToScreenPoint(Vector3 viewport) const;
    Ray screenPointToRay(Vector3 screen) const;
    Ray screenPointToRay(Vector2 screen) const { return screenPointToRay(Vector3(screen, 0)); }
    Ray viewportPointToRay(Vector3 viewport) const;

    // Renders this camera now, whatever its enabled state (onto its target).
    void render();

    // The first enabled camera tagged "MainCamera", or null.
    static Camera* main();
    // Enabled cameras in the order they render.
    static std::vector<Camera*> allCameras();
    // Called for every camera just before it renders. Returns an id to remove it.
    static int addPreRenderCallback(std::function<void(Camera&)> fn);
    static void removePreRenderCallback(int id);
    static void notifyPreRender(Camera& camera);

    void onEnable() override;
    void onDisable() override;

    FIELDS_AS("_fieldOfView, _near, _far, _orthographic, _orthoSize, _depth, _rect, _cullingMask, _clearFlags, "
              "_background",
              fieldOfView_, near_, far_, orthographic_, orthoSize_, depth_, rect_, cullingMask_, clearFlags_,
              background_)

private:
    float fieldOfView_ = 60.0f;
    float near_ = 0.3f;
    float far_ = 1000.0f;
    bool orthographic_ = false;
    float orthoSize_ = 5.0f;
    float depth_ = 0.0f;
    ViewportRect rect_;
    int cullingMask_ = -1;
    CameraClearFlags clearFlags_ = CameraClearFlags::Skybox;
    Color background_ = Color(0.19f, 0.3f, 0.47f, 1.0f);
    std::shared_ptr<RenderTexture> target_;
    std::optional<float> aspect_;
    std::optional<Matrix4x4> customCulling_;
    bool registered_ = false;
};

} // namespace rt

RT_ENUM_NAMES(rt::CameraClearFlags, "Skybox", "SolidColor", "Depth", "Nothing")
