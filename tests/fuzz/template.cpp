// Templates: parsed, checked and built into a scene. Components' own callbacks may
// refuse bad designer data with an exception, which the game reports and exits on.
#include "fuzz_support.h"
#include "platform/assets/document.h"
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    jrfuzz::RuntimeScope runtime;
    try {
        auto tmpl = rt::Template::fromText(text, "fuzz.json");
        rt::instantiate(*tmpl);
        rt::Runtime::current().tick();
    } catch (const std::exception&) {
    }
    return 0;
}
