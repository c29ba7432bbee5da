/*
 * Draws a frame: each enabled camera in depth order, then the overlay passes on the back buffer,
 * then a requested screenshot. The device and screen size last for the whole process, while
 * registries, queued draws, globals and statistics belong to the current run. Cameras, immediate
 * draws and blits all end in submitWith, which hands the device one command with five uniform
 * tables. Binding a target resets the viewport, so setViewport has to come after bindTarget, and
 * drawMeshNow relies on the matrices and target set before it.
 */
#include "platform/render/graphics.h"
#include "platform/image/image_io.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/null_device.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"
#include "platform/scene/game_object.h"
#include <algorithm>
#include <map>
#include <stdexcept>
#include <chrono>

namespace rt {
namespace {

struct Overlay {
    int id;
    // Lower orders run first; equal orders run in the order they were added.
    int order;
    std::function<void()> fn;
};

struct QueuedDraw {
    // Shared ownership keeps the mesh and material alive until the frame has drawn them, even if
    // the caller drops them at once.
    std::shared_ptr<Mesh> mesh;
    Matrix4x4 matrix;
    std::shared_ptr<Material> material;
    // Null means that any camera draws it. The pointer is compared but never followed.
    Camera* camera;
    int submesh;
};

// The device the backend installed and its back buffer's size: one per GL
// context, which the application opens before its runtime and closes after it.
// Never destroyed: resources that process-wide caches (shaders, fonts, the plain
// textures) free during static destruction still find a device.
struct DeviceSlot {
    // Starting with a null device means callers of device() need no null check; setDevice keeps
    // this true by refusing an empty pointer.
    RenderDevice* device = new NullDevice();
    int screenW = 540, screenH = 960;
    std::shared_ptr<Mesh> fullScreen;  // constant geometry, uploaded again for a new device
};

DeviceSlot& slot() {
    static DeviceSlot* s = new DeviceSlot();
    return *s;
}

// What one run draws: its registries, overlays, queued draws, globals and the
// immediate helpers' view and target. A new runtime starts from none of it.
struct GraphicsRun final : FrameSystem {
    FrameStats stats;
    std::vector<Overlay> overlays;
    int nextOverlay = 1;
    std::vector<QueuedDraw> queued;
    UniformTable globals;
    // Neither registry owns its entries. An object has to unregister before it dies, or the next
    // frame follows a dangling pointer.
    std::vector<Camera*> cameras;
    std::vector<Renderer*> renderers;
    std::string screenshotPath;
    Matrix4x4 immediateView, immediateProj;
    // Size of the target last bound through Graphics::bindTarget, read by drawMeshNow and blit.
    // renderCamera binds the device directly and leaves these alone until its closing bindTarget.
    int targetW = 540, targetH = 960;
    // While false, immediate draws report the whole target as their size instead of the viewport
    // below.
    bool viewportSet = false;
    RectInt viewport;
    bool enabled = true;
    // While set, draws use the shader's counting program and add up in the target, so a pixel's
    // value grows with each layer drawn on it.
    bool counting = false;
    std::shared_ptr<Material> blitMaterial;  // keeps the last blit's source alive: it goes with the run
};

GraphicsRun& run() { return Runtime::current().system<GraphicsRun>(); }

// Built-in uniform ids, interned once.
struct Ids {
    int objectToWorld = propertyId("rt_ObjectToWorld");
    int worldToObject = propertyId("rt_WorldToObject");
    int v = propertyId("rt_MatrixV");
    int p = propertyId("rt_MatrixP");
    int vp = propertyId("rt_MatrixVP");
    int invVp = propertyId("rt_MatrixInvVP");
    int cameraPos = propertyId("rt_CameraPosition");
    int lightDir = propertyId("rt_LightDirection");
    int lightColor = propertyId("rt_LightColor");
    int ambient = propertyId("rt_AmbientColor");
    int skyLight = propertyId("rt_SkyLightColor");
    int fogColor = propertyId("rt_FogColor");
    int fogParams = propertyId("rt_FogParams");
    int time = propertyId("rt_Time");
    int screen = propertyId("rt_ScreenParams");
    int mainTex = propertyId("_MainTex");
    int mainTexTexel = propertyId("_MainTex_TexelSize");
};
const Ids& ids() {
    static Ids i;
    return i;
}

Mesh& fullScreenTriangle() {
    DeviceSlot& s = slot();
    if (!s.fullScreen) {
        s.fullScreen = std::make_shared<Mesh>("FullScreenTriangle");
        // Clip-space corners covering the screen; clockwise like every front face here.
        s.fullScreen->setVertices({{-1, -1, 0}, {-1, 3, 0}, {3, -1, 0}});
        // The corners reach to 3 in clip space and 2 in UV, twice the visible span, so the part on
        // screen runs exactly from 0 to 1. At x = 1, halfway from -1 to 3, u is 1.
        s.fullScreen->setUVs({{0, 0}, {0, 2}, {2, 0}});
        s.fullScreen->setTriangles({0, 1, 2});
    }
    return *s.fullScreen;
}

// Camera- and scene-wide values: the table every draw of a camera shares.
UniformTable cameraTable(const Graphics::DrawContext& ctx) {
    const Ids& id = ids();
    UniformTable t;
    Matrix4x4 vp = ctx.projection * ctx.view;
    t.set(id.v, UniformValue::ofMatrix(ctx.view));
    t.set(id.p, UniformValue::ofMatrix(ctx.projection));
    t.set(id.vp, UniformValue::ofMatrix(vp));
    t.set(id.invVp, UniformValue::ofMatrix(vp.inverse()));
    t.set(id.cameraPos, UniformValue::ofVector(Vector4(ctx.cameraPosition, 1)));
    Light* sun = Light::sun();
    if (sun) {
        // Direction towards the light: against the way it shines.
        Vector3 toLight = -sun->transform().forward();
        // Intensity is folded into the colour, so shaders need no separate factor.
        Color c = sun->color() * sun->intensity();
        t.set(id.lightDir, UniformValue::ofVector(Vector4(toLight, 0)));
        t.set(id.lightColor, UniformValue::ofVector({c.r, c.g, c.b, 1}));
    } else {
        // Without a sun the direction is still a valid unit vector, and the black colour removes
        // its contribution.
        t.set(id.lightDir, UniformValue::ofVector({0, 1, 0, 0}));
        t.set(id.lightColor, UniformValue::ofVector({0, 0, 0, 0}));
    }
    t.set(id.ambient, UniformValue::ofVector(RenderSettings::get().ambientLight.toVector4()));
    t.set(id.skyLight, UniformValue::ofVector(RenderSettings::get().skyLight.toVector4()));
    t.set(id.fogColor, UniformValue::ofVector(RenderSettings::get().fogColor.toVector4()));
    // x carries both switch and mode: 0 when fog is off, otherwise the mode's number. The rest are
    // density, start and end.
    t.set(id.fogParams, UniformValue::ofVector({RenderSettings::get().fog ? float(int(RenderSettings::get().fogMode)) : 0.0f,
                                                RenderSettings::get().fogDensity, RenderSettings::get().fogStartDistance,
                                                RenderSettings::get().fogEndDistance}));
    float time = Runtime::exists() ? Runtime::current().time() : 0.0f;
    float dt = Runtime::exists() ? Runtime::current().deltaTime() : 0.0f;
    t.set(id.time, UniformValue::ofVector({time, std::sin(time), std::cos(time), dt}));
    // At least 1 each way, so that the reciprocals below stay finite. A size of 500 by 1000 gives
    // (500, 1000, 0.002, 0.001).
    float w = float(std::max(1, ctx.targetWidth)), h = float(std::max(1, ctx.targetHeight));
    t.set(id.screen, UniformValue::ofVector({w, h, 1.0f / w, 1.0f / h}));
    return t;
}

// Draws one submesh with one material pass. The camera table comes from the caller, so that the
// many draws of one camera share it, while the object's table is built anew each time. It sets
// neither target nor viewport: both must already be bound.
void submitWith(Mesh& mesh, int submesh, const Matrix4x4& model, Material& material, int pass,
                const UniformTable& camera) {
    GraphicsRun& s = run();
    RenderDevice& device = *slot().device;
    Shader& shader = *material.shader();
    // The whole mesh is the default; a submesh index out of range, such as the -1 used for the
    // full-screen triangle, keeps it.
    int first = 0, count = int(mesh.triangles().size());
    if (submesh >= 0 && submesh < mesh.subMeshCount()) {
        first = mesh.subMesh(submesh).firstIndex;
        count = mesh.subMesh(submesh).indexCount;
    }
    // An empty range reaches neither the device nor the draw call count.
    if (count == 0) return;
    const Ids& id = ids();
    UniformTable object;
    object.set(id.objectToWorld, UniformValue::ofMatrix(model));
    object.set(id.worldToObject, UniformValue::ofMatrix(model.inverse()));
    if (auto tex = material.getTexture("_MainTex")) object.set(id.mainTexTexel, UniformValue::ofVector(tex->texelSize()));
    // Globals may hold textures too.
    for (auto& [k, v] : s.globals)
        if (v.type == UniformType::Texture) v.texture = v.textureRef ? v.textureRef->gpuTexture() : 0;

    UniformTable& properties = material.propertiesForDraw();
    DrawCommand c;
    // The variant depends on both the material's properties and the globals, so changing a global
    // can switch programs from one draw to the next.
    c.program = s.counting ? shader.countingProgram(pass) : shader.program(pass, shader.variantFor(properties, s.globals));
    c.mesh = mesh.gpuMesh();
    c.firstIndex = first;
    c.indexCount = count;
    c.state = shader.pass(pass).state;
    if (s.counting) {
        // Only blending and the colour mask are overridden. Passes that normally write no colour
        // are counted too, and the remaining state stays the pass's own.
        c.state.blend = BlendMode::Additive;
        c.state.colorMask = true;
    }
    // The tables go from the narrowest scope to the shader's defaults, and the device tells them
    // apart by index alone. Some live on this stack frame, so the pointers hold only for the
    // duration of the draw call.
    c.tables[0] = &object;
    c.tables[1] = &camera;
    c.tables[2] = &properties;
    c.tables[3] = &s.globals;
    c.tables[4] = &shader.defaultsForDraw();
    // The label is built for the null device alone, which spares real drawing the string work on
    // each call.
    if (device.isNull()) c.label = shader.name() + "/" + shader.pass(pass).name + " " + mesh.name;
    device.draw(c);
    ++s.stats.drawCalls;
}

// Frustum planes of a clip matrix (GL convention), as (normal, d) with inside >= 0.
std::array<Vector4, 6> frustumPlanes(const Matrix4x4& m) {
    auto row = [&](int r) { return Vector4(m.at(r, 0), m.at(r, 1), m.at(r, 2), m.at(r, 3)); };
    Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    // A point is inside when -w <= x <= w, and likewise for y and z. So x + w >= 0 gives row 3
    // plus row 0, and w - x >= 0 gives row 3 minus row 0. The planes are not normalised, which is
    // enough for a test of sign.
    return {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
}

// Tests the box corner farthest along each plane's normal. For the plane x + 5 >= 0, a box centred
// at x = -7 with extent 1 gives d = -2 and r = 1, so it is culled; with extent 2 the sum is 0 and
// it stays. A box outside near a frustum corner may pass, which costs a draw but loses nothing
// visible.
bool boundsVisible(const std::array<Vector4, 6>& planes, const Bounds& b) {
    Vector3 c = b.center, e = b.extents;
    for (const Vector4& p : planes) {
        float d = p.x * c.x + p.y * c.y + p.z * c.z + p.w;
        float r = std::fabs(p.x) * e.x + std::fabs(p.y) * e.y + std::fabs(p.z) * e.z;
        if (d + r < 0) return false;
    }
    return true;
}

} // namespace

RenderDevice& Graphics::device() { return *slot().device; }

// Takes ownership and deletes the previous device, so references obtained from device() earlier
// become invalid.
void Graphics::setDevice(std::unique_ptr<RenderDevice> device) {
    if (!device) throw std::invalid_argument("Graphics::setDevice: no device");
    DeviceSlot& s = slot();
    delete s.device;
    s.device = device.release();
    // The cached triangle was made for the old device; fullScreenTriangle builds another on its
    // next use.
    s.fullScreen.reset();
    if (Runtime::exists()) {
        RenderTexture::setActive(nullptr);
    } else {
        // No run to tell: the new device starts on the back buffer.
        s.device->bindTarget(0, "screen");
        s.device->setViewport(0, 0, s.screenW, s.screenH);
    }
}

void Graphics::useNullDevice() { setDevice(std::make_unique<NullDevice>()); }

int Graphics::screenWidth() { return slot().screenW; }
int Graphics::screenHeight() { return slot().screenH; }
void Graphics::setScreenSize(int width, int height) {
    // Checked before anything is stored, so a bad size leaves the old one in place. A new size
    // alone does not touch the viewport: that follows at the next bind of the back buffer.
    if (width <= 0 || height <= 0)
        throw std::invalid_argument("Graphics::setScreenSize: bad size " + std::to_string(width) + "x" +
                                    std::to_string(height));
    slot().screenW = width;
    slot().screenH = height;
}

const FrameStats& Graphics::lastFrameStats() { return run().stats; }
void Graphics::setRenderingEnabled(bool on) { run().enabled = on; }
void Graphics::setOverdrawCounting(bool on) { run().counting = on; }
bool Graphics::overdrawCounting() { return run().counting; }
bool Graphics::renderingEnabled() { return run().enabled; }

void Graphics::renderFrame() {
    GraphicsRun& s = run();
    if (!s.enabled) {
        // Queued draws are dropped even while rendering is off, or they would pile up and appear
        // together later. A pending screenshot stays pending.
        s.queued.clear();
        s.stats = {};
        return;
    }
    const auto started = std::chrono::steady_clock::now();
    s.stats = {};
    for (Camera* cam : Camera::allCameras()) renderCamera(*cam);
    // Cleared after the last camera, so each one could draw the queue. A mesh queued later, from
    // an overlay for example, waits for the next frame.
    s.queued.clear();

    bindTarget(nullptr);
    // A copy, so an overlay may add or remove passes while running; the change counts from the
    // next frame.
    std::vector<Overlay> overlays = s.overlays;
    std::stable_sort(overlays.begin(), overlays.end(), [](const Overlay& a, const Overlay& b) { return a.order < b.order; });
    for (const Overlay& o : overlays) {
        // Bound again for each overlay, since the one before may have left another target or
        // viewport.
        bindTarget(nullptr);
        o.fn();
    }
    RenderTexture::setActive(nullptr);
    // Taken after the overlays, so they are in the picture. The path is swapped out first, which
    // makes the request good for one attempt even if saving throws.
    if (!s.screenshotPath.empty()) {
        std::string path;
        path.swap(s.screenshotPath);
        saveScreenshot(path);
    }
    // The frame is not drawn until the rasteriser has drawn it: waiting here
    // makes the time true and keeps the driver from queueing frame after frame
    // (an offscreen swap never waits for anything).
    device().finish();
    // Includes the time spent writing a screenshot, if there was one.
    s.stats.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

void Graphics::renderCamera(Camera& cam) {
    GraphicsRun& s = run();
    RenderDevice& device = Graphics::device();
    // Runs before any setting is read, so a callback can still move the camera or change its
    // target, viewport or clear flags for this render.
    Camera::notifyPreRender(cam);
    ++s.stats.cameras;
    const std::shared_ptr<RenderTexture>& target = cam.targetTexture();
    device.bindTarget(target ? target->gpuTarget() : 0, target ? target->name : "screen");
    Vector4 pr = cam.pixelRect();
    int vx = int(pr.x), vy = int(pr.y), vw = int(pr.z), vh = int(pr.w);
    device.setViewport(vx, vy, vw, vh);

    CameraClearFlags flags = cam.clearFlags();
    // The shortcut needs a sky to cover the leftover pixels. Without a skybox material the
    // background colour is used, and overdraw counting needs a real clear to zero to start its
    // sums.
    if (flags == CameraClearFlags::Skybox && RenderSettings::get().skybox && !s.counting) {
        // Every pixel ends up the opaque pass's or the sky's: clearing the colour first
        // would write the whole target once more for nothing.
        device.discardColor();
        device.clear(false, true, Color());
    } else if (flags == CameraClearFlags::Skybox || flags == CameraClearFlags::SolidColor)
        device.clear(true, true, s.counting ? Color(0, 0, 0, 0) : cam.backgroundColor());
    else if (flags == CameraClearFlags::Depth)
        device.clear(false, true, Color());

    DrawContext ctx;
    ctx.view = cam.worldToCameraMatrix();
    ctx.projection = cam.projectionMatrix();
    ctx.cameraPosition = cam.transform().position();
    // Shaders receive the viewport's size in rt_ScreenParams, not the full target's.
    ctx.targetWidth = vw;
    ctx.targetHeight = vh;
    UniformTable camTable = cameraTable(ctx);

    RenderView view;
    view.camera = &cam;
    view.position = ctx.cameraPosition;
    Quaternion rot = cam.transform().rotation();
    view.forward = rot * Vector3::forward();
    view.right = rot * Vector3::right();
    view.up = rot * Vector3::up();
    view.view = ctx.view;
    view.projection = ctx.projection;

    // Culling may use a matrix of its own, while drawing keeps the camera's view and projection.
    auto planes = frustumPlanes(cam.cullingMatrix());
    std::vector<DrawItem> items;
    // A copy, so that a renderer registering or unregistering during collect does not upset the
    // loop.
    std::vector<Renderer*> renderers = s.renderers;
    for (Renderer* r : renderers) {
        if (!r->isActiveAndEnabled()) continue;
        int layer = r->gameObject().layer();
        // The mask keeps the shift between 0 and 31. Layer 3 tests bit value 8, and layer 35 would
        // test the same bit.
        if (!(cam.cullingMask() & (1 << (layer & 31)))) continue;
        Bounds b;
        // A renderer without bounds is skipped and not counted as culled.
        if (!r->worldBounds(b)) continue;
        if (!boundsVisible(planes, b)) {
            ++s.stats.culled;
            continue;
        }
        // Set when any camera sees the renderer; being culled by another camera does not reset it
        // here.
        r->setVisible(true);
        r->collect(view, items);
    }
    // Queued meshes skip the layer mask and the frustum test, so they are submitted even when out
    // of view.
    for (const QueuedDraw& q : s.queued) {
        if (q.camera && q.camera != &cam) continue;
        DrawItem it;
        it.mesh = q.mesh.get();
        it.submesh = q.submesh;
        it.model = q.matrix;
        it.material = q.material.get();
        it.queue = q.material->renderQueue();
        items.push_back(it);
    }
    for (DrawItem& it : items) {
        Vector3 c = it.model.multiplyPoint3x4(it.mesh->bounds().center);
        // Depth is measured along the view axis to the centre of the mesh's bounds. Zero stands
        // for not set, so a distance filled in by collect is kept.
        if (it.distance == 0) it.distance = Vector3::dot(c - view.position, view.forward);
    }
    std::vector<DrawItem*> opaque, transparent;
    // The lists point into items, which must not grow from here on. Queue 2499 still counts as
    // opaque, 2500 as transparent.
    for (DrawItem& it : items) (it.queue >= 2500 ? transparent : opaque).push_back(&it);
    // Within a queue, nearer items go first, so that the depth test can reject hidden pixels
    // behind them. Ties keep collection order.
    std::stable_sort(opaque.begin(), opaque.end(), [](const DrawItem* a, const DrawItem* b) {
        return a->queue != b->queue ? a->queue < b->queue : a->distance < b->distance;
    });
    // Within a queue, farther items go first, because blending needs what lies behind to be drawn
    // already: distance 9 comes before distance 4.
    std::stable_sort(transparent.begin(), transparent.end(), [](const DrawItem* a, const DrawItem* b) {
        return a->queue != b->queue ? a->queue < b->queue : a->distance > b->distance;
    });
    auto drawItem = [&](DrawItem* it) {
        Material& m = *it->material;
        // An item finishes all its passes before the next one starts.
        for (int p = 0; p < m.passCount(); ++p) submitWith(*it->mesh, it->submesh, it->model, m, p, camTable);
    };
    for (DrawItem* it : opaque) drawItem(it);
    // The sky fills what the opaque pass left at the far plane.
    if (flags == CameraClearFlags::Skybox && RenderSettings::get().skybox)
        submitWith(fullScreenTriangle(), -1, Matrix4x4::identity(), *RenderSettings::get().skybox, 0, camTable);
    for (DrawItem* it : transparent) drawItem(it);
    // Returns to the active texture, or the back buffer, and brings the tracked target size and
    // viewport back in line with the device.
    bindTarget(RenderTexture::active());
}

int Graphics::addOverlayPass(std::function<void()> pass, int order) {
    GraphicsRun& s = run();
    int id = s.nextOverlay++;
    s.overlays.push_back({id, order, std::move(pass)});
    // Makes sure the system that calls renderFrame exists; otherwise the pass would be stored but
    // might never run.
    RenderSystem::ensure();
    return id;
}

void Graphics::removeOverlayPass(int id) {
    // Looks the run's state up without creating it, so a late removal does no harm when there is
    // none. An unknown id changes nothing.
    GraphicsRun* s = Runtime::existingSystem<GraphicsRun>();
    if (!s) return;
    auto& o = s->overlays;
    o.erase(std::remove_if(o.begin(), o.end(), [&](const Overlay& x) { return x.id == id; }), o.end());
}

// Null selects the back buffer. The viewport goes back to the full target each time.
// RenderTexture::active() is not updated here, which lets blit and renderCamera bind freely and
// then return to it.
void Graphics::bindTarget(const std::shared_ptr<RenderTexture>& target) {
    GraphicsRun& s = run();
    if (target) {
        device().bindTarget(target->gpuTarget(), target->name);
        s.targetW = target->width();
        s.targetH = target->height();
    } else {
        device().bindTarget(0, "screen");
        s.targetW = screenWidth();
        s.targetH = screenHeight();
    }
    s.viewportSet = false;
    device().setViewport(0, 0, s.targetW, s.targetH);
}

void Graphics::setViewport(RectInt v) {
    GraphicsRun& s = run();
    s.viewport = v;
    s.viewportSet = true;
    device().setViewport(v.x, v.y, v.width, v.height);
}

void Graphics::clear(bool color, bool depth, Color value) {
    // While counting overdraw the clear must be zero, since any other colour would be added to the
    // sums.
    device().clear(color, depth, run().counting ? Color(0, 0, 0, 0) : value);
}

void Graphics::setViewProjection(const Matrix4x4& view, const Matrix4x4& projection) {
    GraphicsRun& s = run();
    s.immediateView = view;
    s.immediateProj = projection;
}

void Graphics::submit(Mesh& mesh, int submesh, const Matrix4x4& model, Material& material, int pass,
                      const DrawContext& ctx) {
    // Builds the camera table on each call, sun and fog included; renderCamera avoids this by
    // building it once for all its draws.
    UniformTable t = cameraTable(ctx);
    submitWith(mesh, submesh, model, material, pass, t);
}

void Graphics::drawMeshNow(Mesh& mesh, const Matrix4x4& matrix, Material& material, int pass, int submesh) {
    GraphicsRun& s = run();
    DrawContext ctx;
    ctx.view = s.immediateView;
    ctx.projection = s.immediateProj;
    // The translation of the inverse view is the camera's position; the z flip in a camera's view
    // matrix does not affect it.
    ctx.cameraPosition = s.immediateView.inverse().getPosition();
    ctx.targetWidth = s.viewportSet ? s.viewport.width : s.targetW;
    ctx.targetHeight = s.viewportSet ? s.viewport.height : s.targetH;
    submit(mesh, submesh, matrix, material, pass, ctx);
}

void Graphics::drawMesh(std::shared_ptr<Mesh> mesh, const Matrix4x4& matrix, std::shared_ptr<Material> material,
                        Camera* camera, int submesh) {
    // Rejected here, in the caller's own stack, because renderCamera follows both pointers later
    // without checking.
    if (!mesh || !material) throw std::invalid_argument("Graphics::drawMesh: needs a mesh and a material");
    run().queued.push_back({std::move(mesh), matrix, std::move(material), camera, submesh});
}

void Graphics::blit(const std::shared_ptr<Texture>& source, const std::shared_ptr<RenderTexture>& target,
                    Material* material, int pass) {
    GraphicsRun& s = run();
    if (!material) {
        if (!s.blitMaterial) s.blitMaterial = Material::create("Blit");
        material = s.blitMaterial.get();
    }
    // This changes the material itself: one passed in by the caller still holds the source after
    // the blit.
    if (source) material->setTexture("_MainTex", source);
    std::shared_ptr<RenderTexture> previous = RenderTexture::active();
    bindTarget(target);
    DrawContext ctx;
    ctx.targetWidth = s.targetW;
    ctx.targetHeight = s.targetH;
    UniformTable t = cameraTable(ctx);
    if (source) t.set(ids().mainTexTexel, UniformValue::ofVector(source->texelSize()));
    // A negative pass runs the material's passes in order, all onto the same target; a later pass
    // does not read the earlier one's result through the source.
    if (pass < 0) {
        for (int p = 0; p < material->passCount(); ++p)
            submitWith(fullScreenTriangle(), -1, Matrix4x4::identity(), *material, p, t);
    } else {
        submitWith(fullScreenTriangle(), -1, Matrix4x4::identity(), *material, pass, t);
    }
    // Puts back the active texture, not whatever was last bound directly with bindTarget, and
    // clears any custom viewport.
    bindTarget(previous);
}

void Graphics::setGlobalFloat(std::string_view n, float v) { run().globals.set(propertyId(n), UniformValue::ofFloat(v)); }
void Graphics::setGlobalVector(std::string_view n, Vector4 v) {
    run().globals.set(propertyId(n), UniformValue::ofVector(v));
}
void Graphics::setGlobalColor(std::string_view n, Color c) { setGlobalVector(n, c.toVector4()); }
void Graphics::setGlobalMatrix(std::string_view n, const Matrix4x4& m) {
    run().globals.set(propertyId(n), UniformValue::ofMatrix(m));
}
void Graphics::setGlobalTexture(std::string_view n, std::shared_ptr<Texture> t) {
    UniformValue v;
    v.type = UniformType::Texture;
    // Only the reference is stored; submitWith fills in the GPU handle before each draw, so it
    // follows the texture's current one.
    v.textureRef = std::move(t);
    run().globals.set(propertyId(n), std::move(v));
}
const UniformTable& Graphics::globals() { return run().globals; }

std::vector<uint8_t> Graphics::readScreen() {
    const DeviceSlot& s = slot();
    // Four bytes per pixel, so 540 by 960 needs 2,073,600. Widening before multiplying keeps large
    // sizes from overflowing int.
    std::vector<uint8_t> px(size_t(s.screenW) * size_t(s.screenH) * 4);
    s.device->bindTarget(0, "screen");
    s.device->readPixels(0, 0, s.screenW, s.screenH, false, px.data());
    // Reading bound the back buffer behind the run's back, so the active target is bound again.
    bindTarget(RenderTexture::active());
    // The back buffer's alpha is not the picture's: keep the PNG opaque.
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    return px;
}

void Graphics::saveScreenshot(const std::string& path) {
    std::vector<uint8_t> px = readScreen();
    writePng(path, screenWidth(), screenHeight(), px.data());
}

// One request is held at a time: a second before the frame ends replaces the first.
void Graphics::requestScreenshot(const std::string& path) { run().screenshotPath = path; }

void Graphics::registerCamera(Camera* c) {
    auto& v = run().cameras;
    // Registering twice leaves one entry, so a camera is not rendered twice per frame. The order
    // here decides ties in depth.
    if (std::find(v.begin(), v.end(), c) == v.end()) v.push_back(c);
    RenderSystem::ensure();
}
void Graphics::unregisterCamera(Camera* c) {
    // Does not create the run's state, since a camera may be destroyed when that is already gone.
    GraphicsRun* s = Runtime::existingSystem<GraphicsRun>();
    if (!s) return;
    auto& v = s->cameras;
    v.erase(std::remove(v.begin(), v.end(), c), v.end());
}
void Graphics::registerRenderer(Renderer* r) {
    auto& v = run().renderers;
    if (std::find(v.begin(), v.end(), r) == v.end()) v.push_back(r);
    RenderSystem::ensure();
}
void Graphics::unregisterRenderer(Renderer* r) {
    GraphicsRun* s = Runtime::existingSystem<GraphicsRun>();
    if (!s) return;
    auto& v = s->renderers;
    v.erase(std::remove(v.begin(), v.end(), r), v.end());
}
// A reference to the live list: registering or unregistering while looping over it invalidates the
// iterators.
const std::vector<Camera*>& Graphics::cameras() { return run().cameras; }
const std::vector<Renderer*>& Graphics::renderers() { return run().renderers; }

void RenderSystem::frameStage(FrameStage stage) {
    if (stage == FrameStage::Render) Graphics::renderFrame();
}

void RenderSystem::ensure() {
    // Asking for the system is enough to have it in the run; without a runtime there is nothing to
    // attach it to.
    if (Runtime::exists()) Runtime::current().system<RenderSystem>();
}

} // namespace rt
