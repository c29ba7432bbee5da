// Writes the jelly's shape meshes and shape records, deterministically:
//   assets/meshes/jelly/base.mesh        the sphere-topology base (icosphere)
//   assets/meshes/jelly/<shape>.mesh     one per JellyState, same vertices and order
//   assets/data/jelly/states/<shape>.json  JellyStateSO records naming them
//   assets/meshes/jelly/injection_splat.mesh  the unit square that injects ink into a jelly
//
//   jelly-shapes [--assets DIR] [--subdivisions N]   (defaults: the asset root, 4)
#include "game/jelly/jelly_mesh_file.h"
#include "game/jelly/jelly_shape_builder.h"
#include "game/jelly/jelly_state.h"
#include "platform/assets/assets.h"
#include "platform/render/mesh.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// The result names both the mesh file and the record, so the two always match. The lambda takes
// unsigned char because tolower is undefined for negative char values.
std::string lowerName(JellyState s) {
    std::string n = jellyStateName(s);
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return n;
}

// Reads every option before touching the disk, so a bad one throws without creating or replacing
// anything. Failures leave as exceptions for main to report; a return means success or --help.
int run(int argc, char** argv) {
    std::string assets = rt::Assets::root();
    int subdivisions = 4;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option given last, without its value, fails this test and ends up in the unknown
        // option branch.
        if (a == "--assets" && i + 1 < argc) {
            assets = argv[++i];
        } else if (a == "--subdivisions" && i + 1 < argc) {
            char* end = nullptr;
            long n = std::strtol(argv[++i], &end, 10);
            // *end rejects trailing characters such as "4x". An empty value parses as 0 and an
            // overflowing one as the largest or smallest long, so the range check catches both.
            if (!end || *end || n < 1 || n > 6) throw std::invalid_argument("--subdivisions must be 1..6, not '" + std::string(argv[i]) + "'");
            subdivisions = int(n);
        } else if (a == "--help" || a == "-h") {
            std::printf("usage: jelly-shapes [--assets DIR] [--subdivisions 1..6]\n");
            return 0;
        } else {
            throw std::invalid_argument("unknown option '" + a + "' (try --help)");
        }
    }
    const fs::path meshDir = fs::path(assets) / "meshes" / "jelly";
    const fs::path recordDir = fs::path(assets) / "data" / "jelly" / "states";
    fs::create_directories(meshDir);
    fs::create_directories(recordDir);

    // All shapes are built from this one sphere, which is what keeps their vertices in step.
    // Building a sphere per shape would tie that to the builder giving the same order each time.
    auto sphere = jelly::buildIcosphere(subdivisions);
    auto base = jelly::buildShapeMesh(*sphere, JellyState::SPHERE);
    base->name = "base";
    jelly::writeMeshFile((meshDir / "base.mesh").string(), *base);
    // The cast relies on JellyState's values running from 0 to kJellyStateCount - 1 without gaps.
    for (int i = 0; i < kJellyStateCount; ++i) {
        JellyState state = JellyState(i);
        const std::string name = lowerName(state);
        auto mesh = jelly::buildShapeMesh(*sphere, state);
        jelly::writeMeshFile((meshDir / (name + ".mesh")).string(), *mesh);
        std::ofstream record(recordDir / (name + ".json"), std::ios::trunc);
        // The mesh path is relative to the asset root and has no extension, while _jellyState
        // keeps the name's original case. Names go in unescaped, so they must not hold quotes or
        // backslashes.
        record << "{\n  \"type\": \"JellyStateSO\",\n  \"_mesh\": \"meshes/jelly/" << name << "\",\n  \"_jellyState\": \""
               << jellyStateName(state) << "\"\n}\n";
        // A file that could not be opened leaves the stream failed and the write without effect,
        // so that case is caught here too.
        if (!record) throw std::runtime_error((recordDir / (name + ".json")).string() + ": cannot write the record");
    }
    // Lies in the injection plane (x, z); its UVs carry the splat's round falloff.
    auto splat = rt::Mesh::createPlane(1, 1);
    splat->name = "injection_splat";
    jelly::writeMeshFile((meshDir / "injection_splat.mesh").string(), *splat);
    // The base's vertex count stands for every shape, since they share its topology.
    std::printf("jelly-shapes: %d shapes of %d vertices in %s\n", kJellyStateCount, base->vertexCount(),
                meshDir.string().c_str());
    return 0;
}

} // namespace

// Turns any standard exception, a bad option included, into one line on stderr and exit code 1.
int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "jelly-shapes: %s\n", e.what());
        return 1;
    }
}
