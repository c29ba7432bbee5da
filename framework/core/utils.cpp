#include "framework/core/utils.h"
#include "platform/storage/storage.h"
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <regex>
#include <stdexcept>

namespace TolvarLib::Utility {

namespace {
const std::regex& hexPattern() {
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
    std::time_t t = static_cast<std::time_t>(std::floor(unixTimeStamp));
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

int Utils::getMinutesFrom(long long stamp) {
    // Local-time offsets cancel out: the difference of two instants is the same in any zone.
    long long elapsed = timestamp() - stamp;
    return static_cast<int>(elapsed / 60);
}

rt::Color Utils::hexToColor(const std::string& hex) {
    if (!startsWithHexColor(hex)) return rt::Color::black();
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

void Utils::makeSquarePngFromOurVirtualThingy(rt::Camera&) {
    // RENDERER PENDING: the capture needs render targets and PNG encoding from
    // platform/render, which is not part of this build yet. Once it is: set the
    // camera's aspect to 1, render into a 512x512 target with 24-bit depth, read
    // RGB pixels, restore the active and target render textures, write the PNG
    // to OurTempSquareImageLocation().
    throw std::logic_error("[Utils::makeSquarePngFromOurVirtualThingy] the renderer is not available in this build");
}

std::string MemoryAddress::Get(const void* object) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%llX", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(object)));
    return buf;
}

} // namespace TolvarLib::Utility
