#include "game/tools/terrain_content.h"

#include "game/jelly/jelly_mesh_file.h"
#include "game/tools/terrain_generator.h"
#include "platform/image/image_io.h"
#include "platform/math/mathf.h"
#include "platform/math/noise.h"
#include "platform/physics/collider.h"
#include "platform/scene/game_object.h"
#include "platform/runtime/runtime.h"
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace terrain {

namespace {

// Offsets into the noise's 256-unit period from the seed (splitmix32-style).
float seedOffset(uint32_t seed, uint32_t salt) {
    uint32_t z = seed * 0x9E3779B9u + salt * 0x85EBCA6Bu;
    z = (z ^ (z >> 16)) * 0x7FEB352Du;
    z = (z ^ (z >> 15)) * 0x846CA68Bu;
    z ^= z >> 16;
    return float(z % 25600u) / 100.0f;
}

float smoothstep(float e0, float e1, float x) {
    const float t = rt::mathf::clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

} // namespace

std::vector<uint8_t> makeHeightmap(const HeightmapSpec& spec) {
    const int n = std::max(spec.size, 2);
    const float ox = seedOffset(spec.seed, 1), oy = seedOffset(spec.seed, 2);
    std::vector<float> h(size_t(n) * size_t(n));
    float lo = 1e9f, hi = -1e9f;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float sum = 0, weight = 0, amp = 1, freq = spec.features / float(n - 1);
            for (int o = 0; o < std::max(spec.octaves, 1); ++o) {
                sum += amp * rt::perlinNoise(ox + float(x) * freq, oy + float(y) * freq);
                weight += amp;
                amp *= 0.5f;
                freq *= 2;
            }
            const float v = sum / weight;
            h[size_t(y) * size_t(n) + size_t(x)] = v;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    std::vector<uint8_t> rgba(h.size() * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float v = hi > lo ? (h[size_t(y) * size_t(n) + size_t(x)] - lo) / (hi - lo) : 0;
            v = spec.floor > 0 ? rt::mathf::clamp01((v - spec.floor) / (1 - spec.floor)) : v;
            // Fade to 0 towards every side, so neighbouring tiles meet at one height; the
            // margin covers the grid's last row and column, which sample short of the far side.
            const float u = float(x) / float(n - 1), w = float(y) / float(n - 1), m = 0.05f, f = spec.edgeFade;
            if (f > 0) v *= smoothstep(m, m + f, u) * smoothstep(m, m + f, 1 - u) * smoothstep(m, m + f, w) * smoothstep(m, m + f, 1 - w);
            const uint8_t g = uint8_t(std::lround(rt::mathf::clamp01(v) * 255));
            uint8_t* p = &rgba[(size_t(y) * size_t(n) + size_t(x)) * 4];
            p[0] = p[1] = p[2] = g;
            p[3] = 255;
        }
    return rgba;
}

const std::vector<TerrainSpec>& terrainSpecs() {
    static const std::vector<TerrainSpec> specs = {
        {"lowland_a", {129, 11, 3, 3, 0.2f, 0.35f}, 96, 12, kLowAmplitude},
        {"lowland_b", {129, 12, 4, 3, 0.2f, 0.35f}, 96, 12, kLowAmplitude},
        {"hills_a", {129, 21, 3, 4, 0.22f, 0.1f}, 96, 24, 16},
        {"hills_b", {129, 22, 4, 4, 0.22f, 0.1f}, 96, 24, 12},
        {"hills_c", {129, 23, 2.5f, 4, 0.22f, 0.2f}, 96, 24, 20},
    };
    return specs;
}

const std::vector<PaletteGround>& paletteGrounds() {
    static const std::vector<PaletteGround> grounds = {
        {"meadow", {0.47, 0.74, 0.4}}, {"sunset", {0.86, 0.55, 0.42}}, {"candy", {0.62, 0.88, 0.8}},
        {"ocean", {0.9, 0.84, 0.62}}, {"night", {0.3, 0.28, 0.5}},
    };
    return grounds;
}

std::shared_ptr<rt::Mesh> generateTerrainMesh(const TerrainSpec& spec, std::shared_ptr<rt::Texture2D> heightmap) {
    const bool wasDesignTime = TerrainGenerator::designTime;
    TerrainGenerator::designTime = true;
    auto& go = rt::GameObject::create(spec.name);
    go.setActive(false);
    go.addComponent<rt::MeshFilter>();
    auto& generator = go.addComponent<TerrainGenerator>();
    generator.setHeightmap(std::move(heightmap));
    generator.setGrid(spec.extent, spec.extent, spec.tiles, spec.tiles);
    generator.setPivotPoint({0.5f, 0.5f});
    generator.setAmplitude(spec.amplitude);
    go.setActive(true);
    std::shared_ptr<rt::Mesh> mesh;
    try {
        generator.applyHeightmap();
        mesh = generator.mesh();
    } catch (...) {
        TerrainGenerator::designTime = wasDesignTime;
        rt::destroyImmediate(go);
        throw;
    }
    TerrainGenerator::designTime = wasDesignTime;
    rt::destroyImmediate(go);
    mesh->name = spec.name;
    // Valleys darker than peaks: reads as depth under the palette's one colour.
    std::vector<rt::Color> colors;
    colors.reserve(mesh->vertices().size());
    for (const rt::Vector3& v : mesh->vertices()) {
        const float t = spec.amplitude > 0 ? rt::mathf::clamp01(v.y / spec.amplitude) : 0;
        const float shade = 0.72f + 0.28f * t;
        colors.emplace_back(shade, shade, shade, 1);
    }
    mesh->setColors(std::move(colors));
    return mesh;
}

namespace {

void writeText(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error(file.string() + ": cannot write");
}

std::string round4(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4g", double(v));
    return buf;
}

} // namespace

int writeTerrainContent(const std::string& assetRoot, std::ostream& log) {
    using Json = nlohmann::ordered_json;
    const fs::path root(assetRoot);
    int files = 0;
    for (const TerrainSpec& spec : terrainSpecs()) {
        const fs::path png = root / "terrain/heightmaps" / (spec.name + ".png");
        fs::create_directories(png.parent_path());
        const std::vector<uint8_t> rgba = makeHeightmap(spec.heightmap);
        rt::writePng(png.string(), spec.heightmap.size, spec.heightmap.size, rgba.data());
        ++files;
        // Read back as the game would: the stored mesh comes from the stored map.
        std::shared_ptr<rt::Mesh> mesh = generateTerrainMesh(spec, loadHeightmap(png.string()));
        const fs::path meshFile = root / "meshes/terrain" / (spec.name + ".mesh");
        fs::create_directories(meshFile.parent_path());
        jelly::writeMeshFile(meshFile.string(), *mesh);
        ++files;
        Json doc = {{"$generated", "by terrain-content; do not edit"},
                    {"objects",
                     Json::array({Json{{"name", spec.name},
                                       {"components",
                                        Json::array({Json{{"type", "MeshFilter"}, {"fields", {{"_mesh", "meshes/terrain/" + spec.name}}}},
                                                     Json{{"type", "MeshRenderer"},
                                                          {"fields", {{"_materials", Json::array({"materials/terrain/meadow"})}}}},
                                                     Json{{"type", "MeshCollider"}},
                                                     Json{{"type", "TerrainGenerator"},
                                                          {"fields",
                                                           {{"_heightmap", "terrain/heightmaps/" + spec.name},
                                                            {"_mapWidth", spec.extent},
                                                            {"_mapHeight", spec.extent},
                                                            {"_xTileCount", spec.tiles},
                                                            {"_yTileCount", spec.tiles},
                                                            {"_pivotPoint", Json::array({0.5, 0.5})},
                                                            {"_amplitude", spec.amplitude}}}}})}}})}};
        writeText(root / "templates/terrain" / (spec.name + ".json"), doc.dump(2) + "\n");
        ++files;
        log << "  " << spec.name << ": " << spec.heightmap.size << "x" << spec.heightmap.size << " map, " << spec.tiles
            << "x" << spec.tiles << " cells over " << spec.extent << " units, amplitude " << round4(spec.amplitude) << "\n";
    }
    for (const PaletteGround& g : paletteGrounds()) {
        // Drawn after the other opaque things: most of the ground under the track is
        // hidden by the road, and depth testing then skips it.
        Json doc = {{"shader", "Lit"},
                    {"renderQueue", 2400},
                    {"properties", {{"_Color", Json::array({g.color[0], g.color[1], g.color[2], 1.0})}}}};
        writeText(root / "materials/terrain" / (std::string(g.palette) + ".json"), doc.dump(2) + "\n");
        ++files;
    }
    return files;
}

} // namespace terrain
