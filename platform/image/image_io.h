// PNG encoding and image decoding (stb, compiled privately here so other modules
// may use their own stb copies without clashing symbols).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace rt {

struct ImageData {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows from the bottom, like GL
};

// `rgba` rows run from the bottom (as read back from GL); the PNG is upright.
std::vector<uint8_t> encodePng(int width, int height, const uint8_t* rgba);
// Throws std::runtime_error naming the path when it cannot be written.
void writePng(const std::string& path, int width, int height, const uint8_t* rgba);
// Images larger than this are refused before decoding.
constexpr int kMaxImageSide = 8192;
constexpr int64_t kMaxImagePixels = 4096 * 4096;
// PNG only (the format the game ships); anything else, a damaged file or one over the
// size caps throws std::runtime_error naming the path and the reason.
ImageData loadImage(const std::string& path);
ImageData decodeImage(const uint8_t* data, size_t size, const std::string& what);

} // namespace rt
