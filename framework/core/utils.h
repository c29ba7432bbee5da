// General helpers: time stamps, colour text, capture locations, diagnostics.
#pragma once
#include "platform/math/color.h"
#include <ctime>
#include <memory>
#include <string>

namespace rt {
class Camera;
class Sprite;
class Texture2D;
}

namespace TolvarLib::Utility {

class Utils {
public:
    // Whole seconds since 1970-01-01 00:00 UTC.
    static long long timestamp();
    // The moment unixTimeStamp seconds after the epoch, in local time.
    static std::tm UnixTimeStampToDateTime(double unixTimeStamp);
    // Whole minutes elapsed from the time stamp to now (all of them, not the minutes part).
    static int getMinutesFrom(long long timestamp);

    // "#RRGGBB" (only the start is checked) to an opaque colour; anything else is black.
    static rt::Color hexToColor(const std::string& hex);
    // "#RRGGBB" from red, green and blue times 255, truncated; alpha ignored.
    static std::string colorToHex(rt::Color color);

    // Where the square capture is written: the data folder followed by "/p.png".
    static std::string OurTempSquareImageLocation();
    // Sets the camera's aspect to 1, renders it into a new 512x512 target with a
    // 24-bit depth buffer and writes the opaque pixels as PNG to
    // OurTempSquareImageLocation(); the camera's target and the active target
    // are reset to none afterwards.
    static void makeSquarePngFromOurVirtualThingy(rt::Camera& camera);
    // A new RGBA texture of the pixels of the camera's target (the back buffer
    // when it has none), read with that target active; the active target is restored.
    static std::shared_ptr<rt::Texture2D> getScreenshot(rt::Camera& camera);
    // The sprite's own texture when the sprite is as wide as it; otherwise a new
    // texture of the sprite's rectangle with those pixels.
    static std::shared_ptr<rt::Texture2D> textureFromSprite(const rt::Sprite& sprite);
};

struct MemoryAddress {
    // "0x" and the address in upper-case hexadecimal.
    static std::string Get(const void* object);
};

} // namespace TolvarLib::Utility
