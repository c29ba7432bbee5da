// The OpenGL ES 3.0 device (the same calls run on WebGL2). Needs a current
// context (SdlBackend makes one). Half-float targets need EXT_color_buffer_float,
// checked when the device starts.
#pragma once
#include "platform/render/render_device.h"
#include <unordered_map>

namespace rt {

// Meshes and render targets get handles from counters kept here and are looked up in maps, because
// one such handle stands for several GL objects: a mesh is a vertex array with up to five buffers,
// a target a framebuffer with a depth object. A program has its uniform list stored under its
// handle, and textures have no record in this class.
class GlDevice : public RenderDevice {
public:
    // Throws std::runtime_error when no usable GLES 3 context is current.
    GlDevice();
    // The members hold GL names as plain integers, so destroying the maps frees nothing on the
    // GPU; deleting those objects takes GL calls, with the context still current.
    ~GlDevice() override;

    const char* name() const override { return "gles3"; }
    std::string rendererName() const { return renderer_; }
    bool floatTargets() const { return floatTargets_; }

    GpuHandle createProgram(const std::string& label, const std::string& vertex,
                            const std::string& fragment) override;
    std::vector<UniformInfo> programUniforms(GpuHandle program) override;
    void destroyProgram(GpuHandle program) override;

    GpuHandle createMesh() override;
    void uploadMesh(GpuHandle mesh, const MeshUpload& data) override;
    void destroyMesh(GpuHandle mesh) override;

    GpuHandle createTexture(const TextureDesc& desc, const void* pixels) override;
    void updateTexture(GpuHandle texture, const TextureDesc& desc, const void* pixels) override;
    void setSampler(GpuHandle texture, FilterMode filter, WrapMode wrap) override;
    void destroyTexture(GpuHandle texture) override;

    GpuHandle createRenderTarget(GpuHandle colorTexture, const TextureDesc& desc, int depthBits) override;
    void destroyRenderTarget(GpuHandle target) override;

    void bindTarget(GpuHandle target, const std::string& label) override;
    void setViewport(int x, int y, int width, int height) override;
    void clear(bool color, bool depth, Color value) override;
    void discardColor() override;
    void draw(const DrawCommand& command) override;
    void readPixels(int x, int y, int width, int height, bool asFloat, void* out) override;
    void finish() override;
    void flush() override;

private:
    // Zero is GL's name for no object, so a fresh record owns nothing. A buffer and its capacity
    // share an index: vbo[2] and capacity[2] both belong to uv.
    struct MeshBuffers {
        unsigned vao = 0;
        unsigned vbo[4] = {0, 0, 0, 0};  // position, normal, uv, colour
        unsigned ibo = 0;
        size_t capacity[4] = {0, 0, 0, 0};
        size_t indexCapacity = 0;
    };
    struct Target {
        unsigned fbo = 0;
        unsigned depth = 0;
        TextureFormat format = TextureFormat::RGBA8;
    };
    void applyState(const PassState& s);

    std::string renderer_;
    bool floatTargets_ = false;
    std::unordered_map<GpuHandle, MeshBuffers> meshes_;
    std::unordered_map<GpuHandle, Target> targets_;
    std::unordered_map<GpuHandle, std::vector<UniformInfo>> uniforms_;
    GpuHandle nextMesh_ = 0, nextTarget_ = 0;
    GpuHandle boundTarget_ = 0;
    PassState state_;
    // Starts false because a default-built state_ says nothing about how the context is really
    // set.
    bool stateKnown_ = false;
    unsigned currentProgram_ = 0;
};

} // namespace rt
