// Image files (PNG only; everything else must be refused before decoding).
#include "fuzz_support.h"
#include "platform/image/image_io.h"
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        rt::ImageData img = rt::decodeImage(data, size, "fuzz.png");
        if (img.rgba.size() != size_t(img.width) * size_t(img.height) * 4) std::abort();
    } catch (const std::runtime_error&) {
    }
    return 0;
}
