// Asset records ("type" plus fields) and materials: the same JSON file is read as both.
#include "fuzz_support.h"
#include "platform/render/material.h"

namespace {

// An asset root of its own holding the input, its folders linked to the real assets:
// records may name other records and templates, and asset paths stay inside the root.
const std::string& assetRoot() {
    static const std::string root = [] {
        std::string r = jrfuzz::tempDir() + "/assets";
        std::filesystem::create_directories(r);
        for (const auto& e : std::filesystem::directory_iterator(JR_SOURCE_DIR "/assets"))
            std::filesystem::create_symlink(e.path(), r + "/" + e.path().filename().string());
        rt::Assets::setRoot(r);
        return r;
    }();
    return root;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    assetRoot();
    jrfuzz::writeFile("assets/fuzz_record.json", data, size);
    jrfuzz::RuntimeScope runtime;
    try {
        rt::Assets::loadRecord("fuzz_record");
    } catch (const rt::DocumentError&) {
    }
    try {
        rt::Assets::load<rt::Material>("fuzz_record");
    } catch (const rt::DocumentError&) {
    }
    return 0;
}
