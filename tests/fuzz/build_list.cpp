// The scene build list (assets/scenes/build.json), read from an asset root of its own.
#include "fuzz_support.h"
#include "platform/scene_loading/scene_loader.h"
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The static initializer runs once per process. The folder must exist before the write below,
    // since opening a file stream does not create missing parent folders.
    static const bool made = std::filesystem::create_directories(jrfuzz::tempDir() + "/assets/scenes");
    (void)made;
    jrfuzz::writeFile("assets/scenes/build.json", data, size);
    rt::Assets::setRoot(jrfuzz::tempDir() + "/assets");
    jrfuzz::RuntimeScope runtime;
    try {
        auto& loader = rt::SceneLoader::get();
        for (const std::string& name : loader.buildList())
            loader.buildIndexOf(name);
    } catch (const rt::DocumentError&) {
    }
    // The root outlives this call, so it is reset after a refused list too.
    rt::Assets::setRoot({});
    return 0;
}
