// Scene documents: built into a fresh scene, then one frame runs.
#include "fuzz_support.h"
#include "platform/assets/document.h"
#include "platform/scene/scene.h"
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    jrfuzz::RuntimeScope runtime;
    try {
        rt::Json doc = rt::Assets::parseJson(text, "fuzz.json");
        rt::Runtime& rt = rt::Runtime::current();
        rt::Scene& scene = rt.createScene("Fuzz");
        rt.setActiveScene(scene);
        std::vector<rt::Ref<rt::GameObject>> roots;
        for (rt::GameObject* g : rt::buildSceneObjects(doc, "fuzz.json", scene)) roots.emplace_back(g);
        // Activated as the scene loader does it.
        rt.beginConstruction();
        for (auto& r : roots)
            if (r) rt.deferActivation(*r);
        rt.endConstruction();
        rt.tick();
    } catch (const std::exception&) {
    }
    return 0;
}
