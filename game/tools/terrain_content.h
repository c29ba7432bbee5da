// The terrain scenery's design-time content: greyscale height maps made from
// seeded smooth noise, and the terrain meshes, templates and per-palette
// materials generated from them. The same seed gives the same bytes.
#pragma once
#include "platform/render/mesh.h"
#include "platform/render/texture.h"
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace terrain {

struct HeightmapSpec {
    int size = 129;          // texels per side
    uint32_t seed = 1;
    float features = 4;      // noise cells across the map
    int octaves = 4;
    float edgeFade = 0.18f;  // share of each side that falls to height 0, so tiles meet
    float floor = 0;         // heights below this share of the range are cut to 0 (flat ground)
};

// RGBA8 rows from the bottom, red = green = blue.
std::vector<uint8_t> makeHeightmap(const HeightmapSpec& spec);

struct TerrainSpec {
    std::string name;
    HeightmapSpec heightmap;
    int extent = 96;      // world units per side
    int tiles = 32;       // grid cells per side
    float amplitude = 10;
};

// The variants the scenery uses: low ground for under the track, hills beside it.
const std::vector<TerrainSpec>& terrainSpecs();
// Heights below this stay under the road; the scenery reads it from the template.
inline constexpr float kLowAmplitude = 1.5f;

// Runs a TerrainGenerator on the height map as the editor would and returns its
// mesh, with vertex colours shading valleys darker than peaks. Needs a runtime.
std::shared_ptr<rt::Mesh> generateTerrainMesh(const TerrainSpec& spec, std::shared_ptr<rt::Texture2D> heightmap);

struct PaletteGround {
    const char* palette;
    double color[3];
};
const std::vector<PaletteGround>& paletteGrounds();

// Writes under assetRoot: terrain/heightmaps/*.png, meshes/terrain/*.mesh,
// templates/terrain/*.json, materials/terrain/*.json. Returns the file count.
int writeTerrainContent(const std::string& assetRoot, std::ostream& log);

} // namespace terrain
