// The renderer's only contact with a graphics API. platform/gl implements it
// over OpenGL ES 3.0 (also WebGL2); NullDevice records calls for logic tests and
// is the device whenever no GL context exists. Render-layer objects (meshes,
// textures, shaders) upload themselves lazily to whichever device is current.
#pragma once
#include "platform/math/math.h"
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rt {

using GpuHandle = uint32_t;  // 0 is "none"; for targets 0 is the back buffer

// Property names are interned once so per-draw lookups compare integers.
int propertyId(std::string_view name);
const std::string& propertyName(int id);

enum class TextureFormat { RGBA8, RGBA16F, RG16F, R16F, RGBA32F };
enum class FilterMode { Point, Bilinear };
enum class WrapMode { Repeat, Clamp };

struct TextureDesc {
    int width = 0, height = 0;
    TextureFormat format = TextureFormat::RGBA8;
    FilterMode filter = FilterMode::Bilinear;
    WrapMode wrap = WrapMode::Repeat;
};

enum class BlendMode { Off, Alpha, Additive, Premultiplied, Multiply };
enum class CullMode { Off, Back, Front };
enum class ZTest { Less, LEqual, Always, Greater, GEqual, Equal, NotEqual };

struct PassState {
    BlendMode blend = BlendMode::Off;
    bool zwrite = true;
    ZTest ztest = ZTest::LEqual;
    CullMode cull = CullMode::Back;
    bool colorMask = true;
};

enum class UniformType { Float, Int, Vector, Matrix, Texture };

class Texture;

// A value a shader reads. Vectors and colours are four floats; textures carry the
// device handle of the texture, refreshed by the render layer before each draw.
struct UniformValue {
    UniformType type = UniformType::Float;
    std::array<float, 16> v{};
    GpuHandle texture = 0;
    std::shared_ptr<Texture> textureRef;

    static UniformValue ofFloat(float f) { UniformValue u; u.v[0] = f; return u; }
    static UniformValue ofInt(int i) { UniformValue u; u.type = UniformType::Int; u.v[0] = float(i); return u; }
    static UniformValue ofVector(Vector4 x) {
        UniformValue u; u.type = UniformType::Vector; u.v[0] = x.x; u.v[1] = x.y; u.v[2] = x.z; u.v[3] = x.w; return u;
    }
    static UniformValue ofMatrix(const Matrix4x4& m) {
        UniformValue u; u.type = UniformType::Matrix;
        for (int i = 0; i < 16; ++i) u.v[i] = m.data()[i];
        return u;
    }
    Vector4 vector() const { return {v[0], v[1], v[2], v[3]}; }
    Matrix4x4 matrix() const { Matrix4x4 m; for (int i = 0; i < 16; ++i) (&m.m[0][0])[i] = v[i]; return m; }
};

// Small id-keyed property list: materials hold a handful of values, so a linear
// scan beats hashing.
class UniformTable {
public:
    const UniformValue* find(int id) const {
        for (const auto& [k, v] : entries_) if (k == id) return &v;
        return nullptr;
    }
    UniformValue* find(int id) {
        for (auto& [k, v] : entries_) if (k == id) return &v;
        return nullptr;
    }
    void set(int id, UniformValue value) {
        if (UniformValue* v = find(id)) *v = std::move(value);
        else entries_.emplace_back(id, std::move(value));
    }
    void erase(int id) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->first == id) { entries_.erase(it); return; }
    }
    auto begin() { return entries_.begin(); }
    auto end() { return entries_.end(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }
    size_t size() const { return entries_.size(); }
    void clear() { entries_.clear(); }

private:
    std::vector<std::pair<int, UniformValue>> entries_;
};

// A uniform the compiled program declares; `id` is the interned property name.
struct UniformInfo {
    int id = -1;
    std::string name;
    int location = -1;
    UniformType type = UniformType::Float;
    int textureUnit = -1;
    int components = 4;  // vectors: 2, 3 or 4
};

// Vertex streams of a mesh upload; absent streams are null. Only streams whose
// flag is set are sent, so the jelly's per-frame rewrite moves positions and normals only.
struct MeshUpload {
    int vertexCount = 0;
    const Vector3* positions = nullptr;
    const Vector3* normals = nullptr;
    const Vector2* uvs = nullptr;
    const Color* colors = nullptr;
    const uint32_t* indices = nullptr;
    int indexCount = 0;
    bool dynamic = false;
    bool sendPositions = true, sendNormals = true, sendUvs = true, sendColors = true, sendIndices = true;
};

struct DrawCommand {
    GpuHandle program = 0;
    GpuHandle mesh = 0;
    int firstIndex = 0;
    int indexCount = 0;
    PassState state;
    // Looked up in this order for every uniform the program declares.
    const UniformTable* tables[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    // For the call record of the null device.
    std::string label;
};

class RenderDevice {
public:
    RenderDevice();
    virtual ~RenderDevice() = default;
    virtual const char* name() const = 0;
    virtual bool isNull() const { return false; }
    // Unique per device instance: objects uploaded to an older device upload again.
    uint64_t id() const { return id_; }

    // Compiles and links; throws std::runtime_error with the compiler's log.
    virtual GpuHandle createProgram(const std::string& label, const std::string& vertex,
                                    const std::string& fragment) = 0;
    virtual std::vector<UniformInfo> programUniforms(GpuHandle program) = 0;
    virtual void destroyProgram(GpuHandle program) = 0;

    virtual GpuHandle createMesh() = 0;
    virtual void uploadMesh(GpuHandle mesh, const MeshUpload& data) = 0;
    virtual void destroyMesh(GpuHandle mesh) = 0;

    // `pixels` holds width*height RGBA8 bytes (format RGBA8) or RGBA floats
    // (float formats), rows from the bottom; null leaves the contents black.
    virtual GpuHandle createTexture(const TextureDesc& desc, const void* pixels) = 0;
    virtual void updateTexture(GpuHandle texture, const TextureDesc& desc, const void* pixels) = 0;
    virtual void setSampler(GpuHandle texture, FilterMode filter, WrapMode wrap) = 0;
    virtual void destroyTexture(GpuHandle texture) = 0;

    // A framebuffer drawing into `colorTexture`, with a depth buffer when depthBits > 0.
    virtual GpuHandle createRenderTarget(GpuHandle colorTexture, const TextureDesc& desc, int depthBits) = 0;
    virtual void destroyRenderTarget(GpuHandle target) = 0;

    virtual void bindTarget(GpuHandle target, const std::string& label) = 0;
    virtual void setViewport(int x, int y, int width, int height) = 0;
    virtual void clear(bool color, bool depth, Color value) = 0;
    // The bound target's colour is about to be drawn over everywhere: no clear
    // is needed, and a tiling GPU need not load it.
    virtual void discardColor() {}
    virtual void draw(const DrawCommand& command) = 0;
    // Reads RGBA8 bytes (or RGBA floats when `asFloat`) from the bound target, rows from the bottom.
    virtual void readPixels(int x, int y, int width, int height, bool asFloat, void* out) = 0;
    virtual void flush() {}
    // Blocks until every command submitted so far has been carried out.
    virtual void finish() {}

private:
    uint64_t id_;
};

} // namespace rt
