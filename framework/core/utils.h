// General helpers: time stamps, colour text, capture locations, diagnostics.
#pragma once
#include "platform/math/color.h"
#include <ctime>
#include <string>

namespace rt {
class Camera;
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
    // Renders the camera into a 512x512 target and writes it as PNG to
    // OurTempSquareImageLocation(). Needs the renderer (see the definition).
    static void makeSquarePngFromOurVirtualThingy(rt::Camera& camera);
};

struct MemoryAddress {
    // "0x" and the address in upper-case hexadecimal.
    static std::string Get(const void* object);
};

} // namespace TolvarLib::Utility
