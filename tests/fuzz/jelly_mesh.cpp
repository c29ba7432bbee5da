// Jelly and track mesh files ("JRMESH"); a mesh that reads is also measured and shaded.
#include "fuzz_support.h"
#include "game/jelly/jelly_mesh_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::shared_ptr<rt::Mesh> mesh;
    try {
        mesh = jelly::readMeshData(std::string(reinterpret_cast<const char*>(data), size), "fuzz.mesh", "fuzz");
    } catch (const rt::DocumentError&) {
        return 0;
    }
    mesh->recalculateNormals();
    mesh->recalculateBounds();
    return 0;
}
