/*
 * Gathers clock, colour and pixel helpers. Reading from a render target follows one path: the
 * caller makes the target active, readActive() copies from it into a new texture, and the caller
 * then sets the active target again. Both colour directions share one pattern check, so text that
 * fails it is read as black, and a result that fails it is replaced by black.
 */
#include "framework/core/utils.h"
#include "platform/render/camera.h"
#include "platform/render/graphics.h"
#include "platform/render/texture.h"
#include "platform/storage/storage.h"
#include "platform/ui/sprite.h"
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <regex>
#include <stdexcept>

namespace TolvarLib::Utility {

namespace {
const std::regex& hexPattern() {
    // Built once, on first use, since compiling a regex is costly. There is no end anchor, so
    // "#FF8000FF" passes and its last two digits are ignored.
    static const std::regex pattern("^#[A-Fa-f0-9]{6}");
    return pattern;
}
bool startsWithHexColor(const std::string& text) {
    return std::regex_search(text, hexPattern(), std::regex_constants::match_continuous);
}
} // namespace

long long Utils::timestamp() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::tm Utils::UnixTimeStampToDateTime(double unixTimeStamp) {
    // Rounds down rather than toward zero, so -0.5 falls in second -1, before the epoch, and not
    // in second 0.
    std::time_t t = static_cast<std::time_t>(std::floor(unixTimeStamp));
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

int Utils::getMinutesFrom(long long stamp) {
    // Local-time offsets cancel out: the difference of two instants is the same in any zone.
    long long elapsed = timestamp() - stamp;
    // Drops the remainder: 179 seconds give 2 minutes. A stamp less than a minute in the future
    // gives 0, and one further ahead a negative count.
    return static_cast<int>(elapsed / 60);
}

rt::Color Utils::hexToColor(const std::string& hex) {
    if (!startsWithHexColor(hex)) return rt::Color::black();
    // The pattern has already proved six hex digits, so stoi cannot throw here. "#FF8000" gives
    // 255, 128 and 0, hence about 1, 0.502 and 0.
    auto byte = [&](size_t at) { return static_cast<float>(std::stoi(hex.substr(at, 2), nullptr, 16)); };
    return rt::Color(byte(1) / 255.0f, byte(3) / 255.0f, byte(5) / 255.0f, 1.0f);
}

std::string Utils::colorToHex(rt::Color color) {
    std::string text = "#";
    for (float channel : {color.r, color.g, color.b}) {
        char buf[16];
        // Out-of-range channels give longer (or two's-complement) digits; the pattern check catches the rest.
        std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned>(static_cast<int>(channel * 255.0f)));
        text += buf;
    }
    return startsWithHexColor(text) ? text : "#000000";
}

std::string Utils::OurTempSquareImageLocation() { return rt::Storage::dataPath() + "/p.png"; }

namespace {

// Pixels of the active target (the back buffer when none) into a new texture.
std::shared_ptr<rt::Texture2D> readActive(int x, int y, int width, int height) {
    // Reads whatever target is active at the call, so callers must set it first.
    auto texture = std::make_shared<rt::Texture2D>(width, height, rt::TextureFormat::RGBA8);
    texture->readPixels(x, y, width, height);
    texture->apply();
    return texture;
}

} // namespace

void Utils::makeSquarePngFromOurVirtualThingy(rt::Camera& camera) {
    constexpr int kSide = 512;
    // The target is square, so the camera's aspect has to match before it renders or the picture
    // would be stretched.
    camera.setAspect(1);
    auto target = std::make_shared<rt::RenderTexture>(kSide, kSide, 24);
    camera.setTargetTexture(target);
    camera.render();
    rt::RenderTexture::setActive(target);
    auto texture = readActive(0, 0, kSide, kSide);
    camera.setTargetTexture(nullptr);
    rt::RenderTexture::setActive(nullptr);
    // The capture has no alpha: every pixel is opaque.
    std::vector<rt::Color> pixels = texture->getPixels();
    for (rt::Color& c : pixels) c.a = 1;
    texture->setPixels(pixels);
    rt::Storage::writeAllBytes(OurTempSquareImageLocation(), texture->encodeToPNG());
}

std::shared_ptr<rt::Texture2D> Utils::getScreenshot(rt::Camera& camera) {
    const std::shared_ptr<rt::RenderTexture>& target = camera.targetTexture();
    int width = target ? target->width() : rt::Graphics::screenWidth();
    int height = target ? target->height() : rt::Graphics::screenHeight();
    // Kept so that a capture taken in the middle of other rendering does not redirect what is
    // drawn afterwards.
    std::shared_ptr<rt::RenderTexture> previous = rt::RenderTexture::active();
    rt::RenderTexture::setActive(target);
    auto texture = readActive(0, 0, width, height);
    rt::RenderTexture::setActive(previous);
    return texture;
}

std::shared_ptr<rt::Texture2D> Utils::textureFromSprite(const rt::Sprite& sprite) {
    const std::shared_ptr<rt::Texture>& source = sprite.texture();
    if (!source) throw std::invalid_argument("[Utils::textureFromSprite] the sprite has no texture");
    const rt::Rect& r = sprite.rect();
    auto whole = std::dynamic_pointer_cast<rt::Texture2D>(source);
    // Hands back the shared texture itself, not a copy, so edits to the result would change the
    // sprite's source as well. Only the width is compared.
    if (whole && r.width == float(source->width())) return whole;
    int x = int(r.x), y = int(r.y), width = int(r.width), height = int(r.height);
    if (whole) {
        auto texture = std::make_shared<rt::Texture2D>(width, height, rt::TextureFormat::RGBA8);
        std::vector<rt::Color> pixels;
        pixels.reserve(size_t(width) * size_t(height));
        // Fills row by row from the rectangle's origin, so the pixel at (col, row) lands at index
        // row * width + col.
        for (int row = 0; row < height; ++row)
            for (int col = 0; col < width; ++col) pixels.push_back(whole->getPixel(x + col, y + row));
        texture->setPixels(pixels);
        texture->apply();
        return texture;
    }
    // A render target's pixels live on the device: read them back.
    auto renderTarget = std::dynamic_pointer_cast<rt::RenderTexture>(source);
    if (!renderTarget) throw std::invalid_argument("[Utils::textureFromSprite] unsupported texture kind");
    std::shared_ptr<rt::RenderTexture> previous = rt::RenderTexture::active();
    // Makes the sprite's own target the source, and the rectangle then picks its part of it.
    rt::RenderTexture::setActive(renderTarget);
    auto texture = readActive(x, y, width, height);
    rt::RenderTexture::setActive(previous);
    return texture;
}

std::string MemoryAddress::Get(const void* object) {
    char buf[32];
    // The widening cast matches %llX on platforms where uintptr_t is a shorter type. Sixteen
    // digits, the prefix and the terminator take 19 characters, so the buffer is ample.
    std::snprintf(buf, sizeof buf, "0x%llX", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(object)));
    return buf;
}

} // namespace TolvarLib::Utility
