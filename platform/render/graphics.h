// The renderer's front door. The runtime calls Graphics::renderFrame() once per
// frame (step 9): cameras by depth (each: sky, opaque front to back, translucent
// back to front), then the overlay passes (interface canvases) in order.
// Immediate helpers draw meshes and full-screen passes into render targets.
// Without a GL context the device is a NullDevice that records calls.
// The device and the screen size are the GL context's (the application sets
// them, before and after its runtime); what is drawn (cameras, renderers,
// overlays, queued draws, globals, the active target) is the current runtime's.
#pragma once
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/render_device.h"
#include "platform/render/texture.h"
#include "platform/runtime/runtime.h"
#include <functional>
#include <memory>
#include <string>

namespace rt {

class Camera;
class Renderer;

struct RectInt {
    int x = 0, y = 0, width = 0, height = 0;
};

struct FrameStats {
    int cameras = 0;
    int drawCalls = 0;
    int culled = 0;
    double milliseconds = 0;  // wall time of the last renderFrame, the device's work included
};

class Graphics {
public:
    static RenderDevice& device();
    // Takes over a device (GlDevice once a context exists). Objects uploaded to
    // the previous device upload again on first use.
    static void setDevice(std::unique_ptr<RenderDevice> device);
    // Back to a fresh NullDevice (tests, shut-down before the context goes).
    static void useNullDevice();

    // The back buffer's size in pixels; the backend reports it (and resizes).
    static int screenWidth();
    static int screenHeight();
    static void setScreenSize(int width, int height);

    // Renders every enabled camera, then the overlays. Called by the runtime.
    static void renderFrame();
    static const FrameStats& lastFrameStats();

    // Overdraw measurement: while on, every draw adds 1/255 to its target's red
    // instead of shading (depth test, depth writes and culling stay the pass's
    // own) and clears go black, so the back buffer's red is how many fragments
    // each pixel was shaded with.
    static void setOverdrawCounting(bool on);
    static bool overdrawCounting();

    // Interface canvases and debug layers draw here after the cameras, onto the
    // back buffer, lower `order` first. Returns an id for removeOverlayPass.
    static int addOverlayPass(std::function<void()> pass, int order = 0);
    static void removeOverlayPass(int id);

    // Full-screen pass: `material` (or a plain copy) reads `source` as "_MainTex"
    // and writes `target` (null: the back buffer). Pass -1 runs every pass in order.
    static void blit(const std::shared_ptr<Texture>& source, const std::shared_ptr<RenderTexture>& target,
                     Material* material = nullptr, int pass = 0);
    static void blit(const std::shared_ptr<Texture>& source, const std::shared_ptr<RenderTexture>& target,
                     const std::shared_ptr<Material>& material, int pass = 0) {
        blit(source, target, material.get(), pass);
    }
    // Draws at once into RenderTexture::active() with the current view and
    // projection (identity unless set by setViewProjection).
    static void drawMeshNow(Mesh& mesh, const Matrix4x4& matrix, Material& material, int pass = 0,
                            int submesh = -1);
    // Queues a draw for every camera this frame (or only `camera`).
    static void drawMesh(std::shared_ptr<Mesh> mesh, const Matrix4x4& matrix, std::shared_ptr<Material> material,
                         Camera* camera = nullptr, int submesh = -1);
    static void setViewProjection(const Matrix4x4& view, const Matrix4x4& projection);
    static void setViewport(RectInt viewport);
    // Clears the active target (the whole of it, or the viewport when one is set).
    static void clear(bool color, bool depth, Color value = Color::clear());
    // GL draws into targets unflipped, so the projection is used as it is.
    static Matrix4x4 gpuProjectionMatrix(const Matrix4x4& projection, bool renderIntoTexture) { return projection; }

    // Values every shader may read after its material's own.
    static void setGlobalFloat(std::string_view name, float value);
    static void setGlobalVector(std::string_view name, Vector4 value);
    static void setGlobalColor(std::string_view name, Color value);
    static void setGlobalMatrix(std::string_view name, const Matrix4x4& value);
    static void setGlobalTexture(std::string_view name, std::shared_ptr<Texture> texture);
    static const UniformTable& globals();

    // The back buffer as RGBA8, rows from the bottom; read it before the swap.
    static std::vector<uint8_t> readScreen();
    static void saveScreenshot(const std::string& path);
    // Writes the PNG at the end of the next renderFrame (after the overlays).
    static void requestScreenshot(const std::string& path);

    // Registries the components keep while enabled.
    static void registerCamera(Camera* camera);
    static void unregisterCamera(Camera* camera);
    static void registerRenderer(Renderer* renderer);
    static void unregisterRenderer(Renderer* renderer);
    static const std::vector<Camera*>& cameras();
    static const std::vector<Renderer*>& renderers();

    // Low level: one draw of a mesh with a material pass and given matrices.
    struct DrawContext {
        Matrix4x4 view, projection;
        Vector3 cameraPosition;
        int targetWidth = 0, targetHeight = 0;
    };
    static void submit(Mesh& mesh, int submesh, const Matrix4x4& model, Material& material, int pass,
                       const DrawContext& ctx);
    static void bindTarget(const std::shared_ptr<RenderTexture>& target);
    static void renderCamera(Camera& camera);

    // --no-render: renderFrame does nothing (overlays included).
    static void setRenderingEnabled(bool on);
    static bool renderingEnabled();
};

// Hooks Graphics::renderFrame() into the runtime's rendering stage. Cameras,
// renderers and overlay passes make it exist; an application may ask for it too.
class RenderSystem : public FrameSystem {
public:
    void frameStage(FrameStage stage) override;
    // Makes the current runtime's render system exist (no-op without a runtime).
    static void ensure();
};

} // namespace rt
