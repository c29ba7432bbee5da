/*
 * Keeps textures on the CPU side and creates or updates their GPU counterparts on demand. Setters
 * and pixel edits change only local state; gpuTexture() and gpuTarget() bring the device up to
 * date when a handle is requested. A handle counts only together with device_, the id of the
 * device that made it, so after a device change Texture2D uploads its pixels again and
 * RenderTexture starts over with cleared contents. The active target is shared state that drawing
 * and readPixels() follow, and code here that binds another target for its own work binds the
 * active one again afterwards.
 */
#include "platform/render/texture.h"
#include "platform/image/image_io.h"
#include "platform/render/graphics.h"
#include <stdexcept>

namespace rt {
namespace {

// The target the immediate helpers draw into; each run starts on the back buffer.
struct ActiveTarget final : FrameSystem {
    std::shared_ptr<RenderTexture> target;
};

std::shared_ptr<RenderTexture>& activeTarget() { return Runtime::current().system<ActiveTarget>().target; }

// Adding 0.5 before the cast rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128. Clamping first
// keeps the result within a byte.
uint8_t toByte(float v) { return uint8_t(mathf::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

std::shared_ptr<Texture2D> solid(Color c, const char* name) {
    auto t = std::make_shared<Texture2D>(4, 4);
    // Sixteen colours for 4x4 texels; setPixels() throws on any other count.
    t->setPixels(std::vector<Color>(16, c));
    t->name = name;
    return t;
}

// Accepts 1 to 16384 per side. Running it before allocation matters because a negative size cast
// to size_t would become enormous.
void checkSize(int w, int h, const char* what) {
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384)
        throw std::invalid_argument(std::string(what) + ": bad size " + std::to_string(w) + "x" + std::to_string(h));
}

} // namespace

void Texture::setFilterMode(FilterMode f) {
    // Only marks the sampler; the change reaches the device at the next gpuTexture() call, and
    // setting the same value costs nothing.
    if (desc_.filter != f) { desc_.filter = f; samplerDirty_ = true; }
}
void Texture::setWrapMode(WrapMode w) {
    if (desc_.wrap != w) { desc_.wrap = w; samplerDirty_ = true; }
}
Vector4 Texture::texelSize() const {
    return {1.0f / float(desc_.width), 1.0f / float(desc_.height), float(desc_.width), float(desc_.height)};
}
void Texture::releaseTexture() {
    RenderDevice& dev = Graphics::device();
    // A handle made by another device is forgotten rather than destroyed, as it means nothing to
    // the current one.
    if (handle_ && device_ == dev.id()) dev.destroyTexture(handle_);
    handle_ = 0;
    device_ = 0;
}

// --- Texture2D ---

Texture2D::Texture2D(int width, int height, TextureFormat format) {
    checkSize(width, height, "Texture2D");
    desc_ = {width, height, format, FilterMode::Bilinear, WrapMode::Repeat};
    // Starts opaque black. dirty_ is initially true, so the first gpuTexture() uploads even
    // without apply().
    pixels_.assign(size_t(width) * size_t(height), Color(0, 0, 0, 1));
}

// The base destructor does not free the GPU texture, so each derived class has to.
Texture2D::~Texture2D() { releaseTexture(); }

// Needs width * height * 4 readable bytes. Rows are kept in the order given, so the first one
// becomes y = 0, the bottom.
std::shared_ptr<Texture2D> Texture2D::fromRGBA8(int width, int height, const uint8_t* rgba) {
    auto t = std::make_shared<Texture2D>(width, height);
    for (size_t i = 0; i < t->pixels_.size(); ++i)
        t->pixels_[i] = Color::from8(rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2], rgba[i * 4 + 3]);
    return t;
}

std::shared_ptr<Texture2D> Texture2D::load(const std::string& path) {
    ImageData img = loadImage(path);
    auto t = fromRGBA8(img.width, img.height, img.rgba.data());
    t->name = path;
    return t;
}

const std::shared_ptr<Texture2D>& Texture2D::white() {
    // Created once and shared. Shader::variantFor() recognises it by address, and edits to it
    // would show wherever it is bound.
    static auto t = solid(Color::white(), "white");
    return t;
}
const std::shared_ptr<Texture2D>& Texture2D::black() {
    static auto t = solid(Color::black(), "black");
    return t;
}
const std::shared_ptr<Texture2D>& Texture2D::gray() {
    static auto t = solid(Color(0.5f, 0.5f, 0.5f, 1), "gray");
    return t;
}

Color Texture2D::getPixel(int x, int y) const {
    x = mathf::clamp(x, 0, desc_.width - 1);
    y = mathf::clamp(y, 0, desc_.height - 1);
    return pixels_[size_t(y) * size_t(desc_.width) + size_t(x)];
}

void Texture2D::setPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= desc_.width || y >= desc_.height) return;
    pixels_[size_t(y) * size_t(desc_.width) + size_t(x)] = c;
}

Color Texture2D::getPixelBilinear(float u, float v) const {
    // Texel centres lie at half positions, hence the 0.5. With width 4, u = 0.5 gives fx = 1.5, an
    // even mix of columns 1 and 2. At u = 0, fx is -0.5 and floor gives -1, which getPixel()
    // clamps to column 0.
    float fx = u * float(desc_.width) - 0.5f, fy = v * float(desc_.height) - 0.5f;
    int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    float tx = fx - float(x0), ty = fy - float(y0);
    Color a = Color::lerpUnclamped(getPixel(x0, y0), getPixel(x0 + 1, y0), tx);
    Color b = Color::lerpUnclamped(getPixel(x0, y0 + 1), getPixel(x0 + 1, y0 + 1), tx);
    return Color::lerpUnclamped(a, b, ty);
}

void Texture2D::setPixels(const std::vector<Color>& pixels) {
    if (pixels.size() != pixels_.size())
        throw std::invalid_argument("Texture2D '" + name + "': setPixels got " + std::to_string(pixels.size()) +
                                    " pixels for " + std::to_string(pixels_.size()));
    pixels_ = pixels;
}

std::vector<uint8_t> Texture2D::getPixels32() const {
    std::vector<uint8_t> out(pixels_.size() * 4);
    for (size_t i = 0; i < pixels_.size(); ++i) {
        out[i * 4] = toByte(pixels_[i].r);
        out[i * 4 + 1] = toByte(pixels_[i].g);
        out[i * 4 + 2] = toByte(pixels_[i].b);
        out[i * 4 + 3] = toByte(pixels_[i].a);
    }
    return out;
}

void Texture2D::resize(int width, int height) {
    checkSize(width, height, "Texture2D::resize");
    desc_.width = width;
    desc_.height = height;
    pixels_.assign(size_t(width) * size_t(height), Color(0, 0, 0, 1));
    // Dropping the old texture leaves handle_ at 0, so the next gpuTexture() creates one of the
    // new size instead of updating the old. Format, filter and wrap are kept, the pixels are not.
    releaseTexture();
    dirty_ = true;
}

void Texture2D::readPixels(int x, int y, int width, int height, int destX, int destY) {
    if (width <= 0 || height <= 0) return;
    const std::shared_ptr<RenderTexture>& source = RenderTexture::active();
    Graphics::bindTarget(source);
    // GLES reads an 8-bit target (and the back buffer) only as bytes, a float one as floats.
    const bool asFloat = source && source->format() != TextureFormat::RGBA8;
    const size_t n = size_t(width) * size_t(height) * 4;
    // Just one of the two buffers gets a size; the other stays empty.
    std::vector<float> px(asFloat ? n : 0);
    std::vector<uint8_t> bytes(asFloat ? 0 : n);
    Graphics::device().readPixels(x, y, width, height, asFloat, asFloat ? static_cast<void*>(px.data()) : bytes.data());
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) {
            // Start of a texel's four channels: with width 3, row 1 and column 2 give (3 + 2) * 4
            // = 20.
            size_t i = (size_t(row) * size_t(width) + size_t(col)) * 4;
            Color c = asFloat ? Color(px[i], px[i + 1], px[i + 2], px[i + 3])
                              : Color::from8(bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]);
            // setPixel() ignores positions outside the texture, so a rectangle that overhangs the
            // destination is cut off.
            setPixel(destX + col, destY + row, c);
        }
}

std::vector<uint8_t> Texture2D::encodeToPNG() const {
    std::vector<uint8_t> bytes = getPixels32();
    return encodePng(desc_.width, desc_.height, bytes.data());
}

GpuHandle Texture2D::gpuTexture() {
    RenderDevice& dev = Graphics::device();
    if (device_ != dev.id()) {
        // The old handle belongs to another device, so it is dropped without destroying it, and
        // the CPU pixels are uploaded afresh.
        handle_ = 0;
        dirty_ = true;
    }
    if (dirty_) {
        const void* data;
        // Declared outside the branch because data points into it until the upload call is done.
        std::vector<uint8_t> bytes;
        if (desc_.format == TextureFormat::RGBA8) {
            bytes = getPixels32();
            data = bytes.data();
        } else {
            data = pixels_.data();
        }
        if (!handle_) handle_ = dev.createTexture(desc_, data);
        else dev.updateTexture(handle_, desc_, data);
        device_ = dev.id();
        dirty_ = false;
        samplerDirty_ = false;
    }
    if (samplerDirty_) {
        dev.setSampler(handle_, desc_.filter, desc_.wrap);
        samplerDirty_ = false;
    }
    return handle_;
}

// --- RenderTexture ---

RenderTexture::RenderTexture(int width, int height, int depthBits, TextureFormat format) : depthBits_(depthBits) {
    checkSize(width, height, "RenderTexture");
    // No GPU work happens here; gpuTarget() allocates on first use. Unlike Texture2D, the default
    // wrap is Clamp.
    desc_ = {width, height, format, FilterMode::Bilinear, WrapMode::Clamp};
}

RenderTexture::~RenderTexture() { release(); }

void RenderTexture::create() { gpuTarget(); }

void RenderTexture::release() {
    RenderDevice& dev = Graphics::device();
    // Must come before releaseTexture(), which resets device_ and would make this check fail.
    if (target_ && device_ == dev.id()) dev.destroyRenderTarget(target_);
    target_ = 0;
    releaseTexture();
}

bool RenderTexture::isCreated() const { return target_ != 0 && device_ == Graphics::device().id(); }

GpuHandle RenderTexture::gpuTexture() {
    gpuTarget();
    if (samplerDirty_) {
        Graphics::device().setSampler(handle_, desc_.filter, desc_.wrap);
        samplerDirty_ = false;
    }
    return handle_;
}

GpuHandle RenderTexture::gpuTarget() {
    RenderDevice& dev = Graphics::device();
    if (device_ != dev.id() || !target_) {
        handle_ = dev.createTexture(desc_, nullptr);
        target_ = dev.createRenderTarget(handle_, desc_, depthBits_);
        // Set along with target_ before anything is bound, so a nested gpuTarget() call on this
        // object would return at once instead of allocating again.
        device_ = dev.id();
        samplerDirty_ = false;
        // New targets start black (and at the far depth).
        dev.bindTarget(target_, name);
        dev.setViewport(0, 0, desc_.width, desc_.height);
        dev.clear(true, depthBits_ > 0, Color(0, 0, 0, 0));
        // The clear needed this target bound, so the active one is bound again for the caller's
        // next draw.
        Graphics::bindTarget(active());
    }
    return target_;
}

const std::shared_ptr<RenderTexture>& RenderTexture::active() { return activeTarget(); }

void RenderTexture::setActive(std::shared_ptr<RenderTexture> target) {
    activeTarget() = std::move(target);
    // Reads the stored pointer, because target has been moved from and is empty.
    Graphics::bindTarget(activeTarget());
}

std::vector<Color> RenderTexture::readPixelsFloat() {
    // Creates the target if needed, in which case the result is all zeros from the initial clear.
    GpuHandle t = gpuTarget();
    RenderDevice& dev = Graphics::device();
    dev.bindTarget(t, name);
    std::vector<Color> out(size_t(desc_.width) * size_t(desc_.height));
    dev.readPixels(0, 0, desc_.width, desc_.height, true, out.data());
    Graphics::bindTarget(active());
    return out;
}

} // namespace rt
