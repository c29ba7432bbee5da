// Asset records ("type" plus fields) and materials: the same JSON file is read as both.
#include "fuzz_support.h"
#include "platform/render/material.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = jrfuzz::writeFile("record.json", data, size);
    const std::string path = file.substr(0, file.size() - 5);
    jrfuzz::RuntimeScope runtime;
    // Records may name other records and templates: those resolve in the real assets.
    try {
        rt::Assets::loadRecord(path);
    } catch (const rt::DocumentError&) {
    }
    try {
        rt::Assets::load<rt::Material>(path);
    } catch (const rt::DocumentError&) {
    }
    return 0;
}
