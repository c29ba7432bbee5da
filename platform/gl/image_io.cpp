/*
 * Converts between encoded images and RGBA pixels in memory, using stb for both directions. Pixel
 * rows run from the bottom on both sides, so a decoded image can go straight back to the encoder.
 * The file functions only add reading and writing whole files around the memory ones, and failures
 * surface as std::runtime_error.
 */
#include "platform/gl/image_io.h"
#include <cstring>
#include <fstream>
#include <stdexcept>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image.h>
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace rt {
namespace {

// The context is the vector encodePng passes in; the bytes are copied because stb frees its own
// buffer after the callback.
void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* p = static_cast<const uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}

} // namespace

std::vector<uint8_t> encodePng(int width, int height, const uint8_t* rgba) {
    std::vector<uint8_t> out;
    // A negative stride walks the bottom-up rows from the top.
    const uint8_t* last = rgba + size_t(height - 1) * size_t(width) * 4;
    // For a 2x3 image the top row starts at rgba + 16, and the stride of -8 steps to rgba + 8,
    // then rgba.
    if (!stbi_write_png_to_func(appendBytes, &out, width, height, 4, last, -width * 4))
        throw std::runtime_error("PNG encoding failed for a " + std::to_string(width) + "x" +
                                 std::to_string(height) + " image");
    return out;
}

void writePng(const std::string& path, int width, int height, const uint8_t* rgba) {
    // Encoding comes first, so a failed encode throws before an existing file is truncated.
    std::vector<uint8_t> png = encodePng(width, height, rgba);
    std::ofstream f(path, std::ios::binary);
    if (!f) throw std::runtime_error("cannot write PNG file '" + path + "'");
    f.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    if (!f) throw std::runtime_error("cannot write PNG file '" + path + "'");
}

ImageData decodeImage(const uint8_t* data, size_t size, const std::string& what) {
    int w = 0, h = 0, c = 0;
    stbi_set_flip_vertically_on_load_thread(1);
    // The last argument makes stb return four channels whatever the file holds; c receives the
    // file's own count, so the copy below multiplies by 4 instead.
    uint8_t* px = stbi_load_from_memory(data, int(size), &w, &h, &c, 4);
    if (!px) throw std::runtime_error("cannot decode image '" + what + "': " + stbi_failure_reason());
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
