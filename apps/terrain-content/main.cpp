// terrain-content: the terrain scenery's design-time tool, the same bytes every run.
//
//   terrain-content [--out ASSET_DIR]
//       makes the height maps from seeded noise and writes, under ASSET_DIR
//       (default: the repository's assets/), terrain/heightmaps/*.png,
//       meshes/terrain/*.mesh, templates/terrain/*.json, materials/terrain/*.json
//   terrain-content --heightmap FILE.png --mesh OUT.mesh [--size UNITS] [--tiles N] [--amplitude A]
//       one height map in, one stored mesh out
#include "game/jelly/jelly_mesh_file.h"
#include "game/tools/terrain_content.h"
#include "game/tools/terrain_generator.h"
#include "platform/log/log.h"
#include "platform/runtime/runtime.h"
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>

namespace {

// stoi stops at the first character it can't use, so the whole text counts only if `used` lands on
// the terminating zero. "12x" gives 12 with used = 2, finds 'x' there and falls through to the
// throw. Empty or out-of-range text makes stoi throw, and the empty catch leads to the same
// message.
int number(const char* option, const char* text) {
    try {
        size_t used = 0;
        const int v = std::stoi(text, &used);
        if (text[used] == 0) return v;
    } catch (const std::exception&) {
    }
    throw std::invalid_argument(std::string(option) + " expects a whole number, found '" + text + "'");
}

// Works like number(), but stof also takes fractions and exponents: "2.5" and "1e1" (10) pass,
// "2.5m" doesn't.
float decimal(const char* option, const char* text) {
    try {
        size_t used = 0;
        const float v = std::stof(text, &used);
        if (text[used] == 0) return v;
    } catch (const std::exception&) {
    }
    throw std::invalid_argument(std::string(option) + " expects a number, found '" + text + "'");
}

} // namespace

int main(int argc, char** argv) {
    std::string out = std::string(JR_SOURCE_DIR) + "/assets", heightmap, meshOut;
    terrain::TerrainSpec one{"terrain", {}, 96, 32, 10};
    try {
        for (int i = 1; i < argc; ++i) {
            // An option given last has no value to take, so it matches no branch and ends in the
            // error below; this also keeps ++i inside argv.
            const bool more = i + 1 < argc;
            if (!std::strcmp(argv[i], "--out") && more) out = argv[++i];
            else if (!std::strcmp(argv[i], "--heightmap") && more) heightmap = argv[++i];
            else if (!std::strcmp(argv[i], "--mesh") && more) meshOut = argv[++i];
            else if (!std::strcmp(argv[i], "--size") && more) one.extent = number("--size", argv[++i]);
            else if (!std::strcmp(argv[i], "--tiles") && more) one.tiles = number("--tiles", argv[++i]);
            else if (!std::strcmp(argv[i], "--amplitude") && more) one.amplitude = decimal("--amplitude", argv[++i]);
            else
                throw std::invalid_argument(std::string("unknown option '") + argv[i] +
                                            "' (use --out DIR, or --heightmap FILE --mesh FILE [--size N] [--tiles N] [--amplitude A])");
        }
        // Exactly one of the two being empty is an error. Past this check, testing heightmap alone
        // is enough to pick the mode.
        if (heightmap.empty() != meshOut.empty()) throw std::invalid_argument("--heightmap and --mesh go together");
        if (one.extent < 1) throw std::invalid_argument("--size must be at least 1");
    } catch (const std::exception& e) {
        std::cerr << "terrain-content: " << e.what() << "\n";
        // Exit code 2 means bad arguments, found before the runtime starts or a file is written;
        // failures in the work itself return 1.
        return 2;
    }
    try {
        rt::Log::setStderrEnabled(false);
        rt::Runtime::create({.fixedStep = true});
        if (!heightmap.empty()) {
            // Only this mode uses `one`, so --size, --tiles and --amplitude don't affect the full
            // run, and --out has no effect here.
            auto mesh = terrain::generateTerrainMesh(one, loadHeightmap(heightmap));
            jelly::writeMeshFile(meshOut, *mesh);
            std::cout << "terrain-content: wrote " << meshOut << " (" << mesh->vertexCount() << " vertices)\n";
        } else {
            std::cout << "terrain-content:\n";
            const int files = terrain::writeTerrainContent(out, std::cout);
            std::cout << "terrain-content: wrote " << files << " files under " << out << "\n";
        }
        // `mesh` is local to the branch above, so it goes out of scope before the runtime shuts
        // down.
        rt::Runtime::shutdown();
    } catch (const std::exception& e) {
        std::cerr << "terrain-content: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
