// Textures: Texture2D holds pixels on the CPU and uploads them on apply();
// RenderTexture is a GPU target (RGBA8, RGBA16F, RG16F, R16F) that cameras,
// blits and mesh draws write into and that materials sample.
#pragma once
#include "platform/render/render_device.h"
#include <memory>
#include <string>
#include <vector>

namespace rt {

class Texture {
public:
    virtual ~Texture() = default;
    int width() const { return desc_.width; }
    int height() const { return desc_.height; }
    TextureFormat format() const { return desc_.format; }
    FilterMode filterMode() const { return desc_.filter; }
    WrapMode wrapMode() const { return desc_.wrap; }
    void setFilterMode(FilterMode f);
    void setWrapMode(WrapMode w);
    // (1/width, 1/height, width, height)
    Vector4 texelSize() const;

    std::string name;

    // The texture on the current device, uploading or creating it when needed.
    virtual GpuHandle gpuTexture() = 0;

protected:
    TextureDesc desc_;
    GpuHandle handle_ = 0;
    uint64_t device_ = 0;
    bool samplerDirty_ = false;
    void releaseTexture();
};

class Texture2D : public Texture {
public:
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA8);
    ~Texture2D() override;
    // PNG, JPEG, TGA or BMP; throws naming the file when it cannot be read.
    static std::shared_ptr<Texture2D> load(const std::string& path);
    static std::shared_ptr<Texture2D> fromRGBA8(int width, int height, const uint8_t* rgba);
    // Shared 4x4 textures for unset texture properties.
    static const std::shared_ptr<Texture2D>& white();
    static const std::shared_ptr<Texture2D>& black();
    static const std::shared_ptr<Texture2D>& gray();

    // x to the right and y from the bottom; out of range coordinates clamp.
    Color getPixel(int x, int y) const;
    void setPixel(int x, int y, Color c);
    // Bilinear lookup at normalised coordinates, clamped to the edge.
    Color getPixelBilinear(float u, float v) const;
    const std::vector<Color>& getPixels() const { return pixels_; }
    void setPixels(const std::vector<Color>& pixels);
    // Bytes (RGBA8, rows from the bottom).
    std::vector<uint8_t> getPixels32() const;
    void resize(int width, int height);
    // Sends the pixels to the GPU on the next use.
    void apply() { dirty_ = true; }
    // Copies a rectangle of the active render target (or back buffer) into the
    // pixels at (destX, destY); call apply() to upload.
    void readPixels(int x, int y, int width, int height, int destX = 0, int destY = 0);
    std::vector<uint8_t> encodeToPNG() const;

    GpuHandle gpuTexture() override;

private:
    std::vector<Color> pixels_;
    bool dirty_ = true;
};

class RenderTexture : public Texture {
public:
    RenderTexture(int width, int height, int depthBits = 0, TextureFormat format = TextureFormat::RGBA8);
    ~RenderTexture() override;
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;

    int depth() const { return depthBits_; }
    // Allocates now (otherwise on first use); the contents start black.
    void create();
    void release();
    bool isCreated() const;
    GpuHandle gpuTexture() override;
    GpuHandle gpuTarget();

    // The target that draws and readPixels use; null is the back buffer.
    static const std::shared_ptr<RenderTexture>& active();
    static void setActive(std::shared_ptr<RenderTexture> target);

    // Every pixel as RGBA floats (rows from the bottom); a GL read-back.
    std::vector<Color> readPixelsFloat();

private:
    int depthBits_ = 0;
    GpuHandle target_ = 0;
};

} // namespace rt
