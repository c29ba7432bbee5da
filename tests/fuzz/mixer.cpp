// Audio mixer files (groups, nested groups, exposed parameters).
#include "fuzz_support.h"
#include "platform/audio/audio_mixer.h"
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        rt::AudioMixer::fromText(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json");
    } catch (const std::runtime_error&) {
    }
    return 0;
}
