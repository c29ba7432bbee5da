#include "platform/image/image_io.h"
#include <cstring>
#include <fstream>
#include <stdexcept>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
// The game ships PNG only; the other decoders are not even compiled in.
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 16384
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image.h>
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace rt {
namespace {

void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* p = static_cast<const uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Walks the chunk list after the signature: every chunk inside the file, and no
// empty image-data chunk (the decoder copies those from a null buffer).
std::string chunkError(const uint8_t* data, size_t size) {
    size_t at = 8;
    while (at < size) {
        if (size - at < 12) return "truncated chunk at byte " + std::to_string(at);
        uint32_t length = be32(data + at);
        if (length > size - at - 12) return "chunk at byte " + std::to_string(at) + " runs past the end of the file";
        if (std::memcmp(data + at + 4, "IDAT", 4) == 0 && length == 0) return "empty IDAT chunk at byte " + std::to_string(at);
        if (std::memcmp(data + at + 4, "IEND", 4) == 0) return {};
        at += 12 + size_t(length);
    }
    return "no IEND chunk";
}

// stb_image fails some corrupt streams without naming why (a deflate block of the
// reserved type), and the reason it keeps may be left from an earlier call: each
// call starts with none, and none becomes a reason of ours.
void clearDecodeFailure() { stbi__g_failure_reason = nullptr; }

const char* decodeFailure() {
    const char* reason = stbi_failure_reason();
    return reason ? reason : "corrupt image data";
}

} // namespace

std::vector<uint8_t> encodePng(int width, int height, const uint8_t* rgba) {
    std::vector<uint8_t> out;
    // A negative stride walks the bottom-up rows from the top.
    const uint8_t* last = rgba + size_t(height - 1) * size_t(width) * 4;
    if (!stbi_write_png_to_func(appendBytes, &out, width, height, 4, last, -width * 4))
        throw std::runtime_error("PNG encoding failed for a " + std::to_string(width) + "x" +
                                 std::to_string(height) + " image");
    return out;
}

void writePng(const std::string& path, int width, int height, const uint8_t* rgba) {
    std::vector<uint8_t> png = encodePng(width, height, rgba);
    std::ofstream f(path, std::ios::binary);
    if (!f) throw std::runtime_error("cannot write PNG file '" + path + "'");
    f.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    if (!f) throw std::runtime_error("cannot write PNG file '" + path + "'");
}

ImageData decodeImage(const uint8_t* data, size_t size, const std::string& what) {
    static constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < sizeof kPngSignature || std::memcmp(data, kPngSignature, sizeof kPngSignature) != 0)
        throw std::runtime_error("cannot decode image '" + what + "': not a PNG file (the only image format read)");
    if (size > size_t(INT32_MAX)) throw std::runtime_error("cannot decode image '" + what + "': file too large");
    if (std::string bad = chunkError(data, size); !bad.empty())
        throw std::runtime_error("cannot decode image '" + what + "': " + bad);
    int w = 0, h = 0, c = 0;
    // The header's size is checked before anything is inflated: a small file can claim gigabytes.
    clearDecodeFailure();
    if (!stbi_info_from_memory(data, int(size), &w, &h, &c))
        throw std::runtime_error("cannot decode image '" + what + "': " + decodeFailure());
    if (w > kMaxImageSide || h > kMaxImageSide || int64_t(w) * h > kMaxImagePixels)
        throw std::runtime_error("cannot decode image '" + what + "': " + std::to_string(w) + "x" + std::to_string(h) +
                                 " is larger than " + std::to_string(kMaxImageSide) + " pixels a side or " +
                                 std::to_string(kMaxImagePixels) + " pixels in all");
    stbi_set_flip_vertically_on_load_thread(1);
    clearDecodeFailure();
    uint8_t* px = stbi_load_from_memory(data, int(size), &w, &h, &c, 4);
    if (!px) throw std::runtime_error("cannot decode image '" + what + "': " + decodeFailure());
    ImageData img;
    img.width = w;
    img.height = h;
    img.rgba.assign(px, px + size_t(w) * size_t(h) * 4);
    stbi_image_free(px);
    return img;
}

ImageData loadImage(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) throw std::runtime_error("cannot open image '" + path + "'");
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return decodeImage(bytes.data(), bytes.size(), path);
}

} // namespace rt
