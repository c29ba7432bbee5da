// The terrain generator's grid and heights, its run-time collision refresh, the
// content tool's height maps and stored meshes, and the scenery around a track.
#include "game/race/color_palette.h"
#include "game/tools/terrain_content.h"
#include "game/tools/terrain_generator.h"
#include "game/tools/terrain_scenery.h"
#include "platform/assets/assets.h"
#include "platform/assets/document.h"
#include "platform/image/image_io.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/game_object.h"
#include "temp_dir.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

using rt::Vector3;
namespace fs = std::filesystem;

namespace {

// Tests the generator with TerrainGenerator::designTime on by default; tests of stored meshes
// switch it off first. The flag is static and outlives a test, so TearDown puts it back to false.
class TerrainTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt::Log::setStderrEnabled(false);
        rt::Runtime::create({.fixedStep = true});
        TerrainGenerator::designTime = true;
    }
    // Only some tests make a folder; in the others dir stays empty and nothing is deleted.
    void TearDown() override {
        TerrainGenerator::designTime = false;
        rt::Runtime::shutdown();
        if (!dir.empty()) fs::remove_all(dir);
    }
    // The MeshFilter goes on first, so it is already present when the generator is added.
    TerrainGenerator& generator() {
        auto& go = rt::GameObject::create("Terrain");
        go.addComponent<rt::MeshFilter>();
        return go.addComponent<TerrainGenerator>();
    }
    // A greyscale map whose texel (x, y) has grey value f(x, y) in 0..255.
    template <class F>
    static std::shared_ptr<rt::Texture2D> map(int w, int h, F f) {
        // Filling with 255 makes the map opaque; the loop then overwrites only red, green and
        // blue.
        std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4, 255);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Texels are stored row by row, four bytes each: in a map 256 wide, texel (232, 0)
                // starts at byte 928.
                uint8_t* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
                p[0] = p[1] = p[2] = uint8_t(f(x, y));
            }
        return rt::Texture2D::fromRGBA8(w, h, rgba.data());
    }
    std::string dir;
};

TEST_F(TerrainTest, DefaultGridIsFlatWithItsCornerAtTheOrigin) {
    auto& t = generator();
    t.applyHeightmap();
    const rt::Mesh& m = *t.mesh();
    // Ten tiles a side need 11 points a side, hence 121 vertices. The 100 cells have two triangles
    // of three indices each, hence 600.
    ASSERT_EQ(m.vertexCount(), 121);
    EXPECT_EQ(m.triangles().size(), 600u);
    EXPECT_EQ(m.vertices().front(), Vector3(0, 0, 0));
    EXPECT_EQ(m.vertices()[1], Vector3(10, 0, 0));
    // Vertices run along x first, so index 11 starts the second row, one tile further in z.
    EXPECT_EQ(m.vertices()[11], Vector3(0, 0, 10));
    EXPECT_EQ(m.vertices().back(), Vector3(100, 0, 100));
    EXPECT_EQ(m.uv().back(), rt::Vector2(1, 1));
    EXPECT_FLOAT_EQ(t.xTileSize(), 10);
    // First cell: (0, 11, 1) and (1, 11, 12).
    EXPECT_EQ(std::vector<uint32_t>(m.triangles().begin(), m.triangles().begin() + 6),
              (std::vector<uint32_t>{0, 11, 1, 1, 11, 12}));
    EXPECT_EQ(t.mesh()->name, "RuntimeGenerated_Mesh");
}

TEST_F(TerrainTest, HeightsAtCornersAndPivotSampleShortOfTheFarEdge) {
    auto& t = generator();
    // Distinct greys at the texels the grid samples: column 116 and 232, row 232.
    t.setHeightmap(map(256, 256, [](int x, int y) { return y == 232 ? 250 : (x == 232 ? 200 : x == 116 ? 100 : 0); }));
    // A pivot of 0.5 shifts the 100 x 100 grid by half its size, so its corner lands at -50 on
    // both axes.
    t.setPivotPoint({0.5f, 0.5f});
    // With 5.1 the painted greys give round heights: 100 becomes 2, 200 becomes 4 and 250 becomes
    // 5.
    t.setAmplitude(5.1f);
    t.applyHeightmap();
    const rt::Mesh& m = *t.mesh();
    EXPECT_EQ(m.vertices().front(), Vector3(-50, 0, -50));  // texel (0, 0)
    // A grid point's texel is the map size times its index over the point count, truncated: 256 *
    // 10 / 11 is 232.7, so 232.
    EXPECT_NEAR(m.vertices()[10].y, 200 / 255.0f * 5.1f, 1e-4f);   // column 10 reads texel 232, not 255
    EXPECT_NEAR(m.vertices()[110].y, 250 / 255.0f * 5.1f, 1e-4f);  // row 10 reads texel row 232
    // Row 5, column 5 of an 11-point row is index 60, the middle of the grid.
    const Vector3 pivot = m.vertices()[5 * 11 + 5];
    // The height is replaced by 0 so that this compares the position in plan only.
    EXPECT_EQ(Vector3(pivot.x, 0, pivot.z), Vector3(0, 0, 0));
    EXPECT_NEAR(pivot.y, 100 / 255.0f * 5.1f, 1e-4f);  // texel 116 = truncate(256 * 5 / 11)
    // 256 * 9 / 11 is 209.5, truncated to 209, a column left black. A neighbour's grey leaking in
    // would lift this point.
    EXPECT_NEAR(m.vertices()[9].y, 0, 1e-6f);            // column 9 reads texel 209
}

TEST_F(TerrainTest, GeneratingAgainReusesTheMesh) {
    auto& t = generator();
    t.applyHeightmap();
    auto first = t.mesh();
    // 4 x 2 tiles over 40 x 20 units give 5 x 3 points, the 15 vertices expected below.
    t.setGrid(40, 20, 4, 2);
    t.applyHeightmap();
    // Compares pointers: the same mesh object is refilled, so whoever already holds it sees the
    // new grid.
    EXPECT_EQ(t.mesh(), first);
    EXPECT_EQ(first->vertexCount(), 15);
    EXPECT_EQ(first->vertices().back(), Vector3(40, 0, 20));
}

TEST_F(TerrainTest, BadGridsAreRefusedByName) {
    auto& t = generator();
    t.setGrid(100, 100, 0, 10);
    // Caught by hand rather than with EXPECT_THROW because the message text, with the offending
    // counts in it, is part of the check.
    try {
        t.applyHeightmap();
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "[TerrainGenerator::generateMesh] the tile counts must be at least 1, found 0 x 10");
    }
    dir = jrtest::makeTempDir("terrain");
    EXPECT_THROW(loadHeightmap(dir + "/none.png"), rt::DocumentError);
}

TEST_F(TerrainTest, AColouredMapTakesItsHeightFromRedWithANote) {
    rt::LogCapture log;
    dir = jrtest::makeTempDir("terrain");
    // Texel (0, 0) is red 200 with other channels 10; (1, 1) grey 9.
    const uint8_t rgba[] = {200, 10, 10, 255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9, 255};
    rt::writePng(dir + "/colour.png", 2, 2, rgba);
    auto colour = loadHeightmap(dir + "/colour.png");
    ASSERT_EQ(log.texts(rt::LogLevel::Warning).size(), 1u);
    EXPECT_NE(log.texts(rt::LogLevel::Warning)[0].find("colour.png: the height map is not greyscale; its red channel is the height"),
              std::string::npos);
    auto& t = generator();
    // One tile a side gives two points a side, and 2 * 1 / 2 is 1, so each of the four vertices
    // reads its own texel.
    t.setGrid(2, 2, 1, 1);
    t.setHeightmap(colour);
    t.applyHeightmap();
    // Grid point (j, i) samples texel (j, i) here; the amplitude is 5.
    EXPECT_NEAR(t.mesh()->vertices()[0].y, 200 / 255.f * 5, 1e-5f);
    EXPECT_NEAR(t.mesh()->vertices()[1].y, 0, 1e-5f);
    EXPECT_NEAR(t.mesh()->vertices()[3].y, 9 / 255.f * 5, 1e-5f);
}

TEST_F(TerrainTest, RunningGameTakesTheStoredMeshAndRaysHitIt) {
    // Switched off before the template is instantiated, so the tile comes up as it does in the
    // running game.
    TerrainGenerator::designTime = false;
    auto source = rt::Assets::load<rt::Template>("templates/terrain/hills_a");
    rt::GameObject& tile = rt::instantiate(*source, Vector3(100, -4, 0), rt::Quaternion::identity());
    auto* collider = tile.getComponent<rt::MeshCollider>();
    ASSERT_TRUE(collider && collider->hasMesh());
    const rt::Mesh& m = *tile.getComponent<rt::MeshFilter>()->sharedMesh();
    // The vertex at the grid's middle (pivot 0.5, 0.5 puts it at the origin).
    int tiles = 0;
    // The tile count is looked up in the specs rather than written here, so the vertex index below
    // follows a change of resolution.
    for (const auto& spec : terrain::terrainSpecs())
        if (spec.name == "hills_a") tiles = spec.tiles;
    // Only an even count puts a vertex exactly at the middle; an odd one has a cell there.
    ASSERT_EQ(tiles % 2, 0);
    // c is the number of points in a row. With 4 tiles, c is 5 and half is 2, so the middle vertex
    // is 2 * 5 + 2 = 12 of 25.
    const int c = tiles + 1, half = tiles / 2;
    const Vector3 middle = m.vertices()[size_t(half * c + half)];
    ASSERT_NEAR(middle.x, 0, 1e-4f);
    rt::RaycastHit hit;
    // The tile stands at x 100, so a ray straight down from there meets the middle vertex. From y
    // 50 with length 100 it reaches -50, well past the tile's base at -4.
    ASSERT_TRUE(rt::Physics::raycast(rt::Ray({100, 50, 0}, {0, -1, 0}), hit, 100));
    EXPECT_NEAR(hit.point.y, -4 + middle.y, 1e-3f);
    EXPECT_EQ(hit.collider, collider);
    // Far away it draws every other grid point, then every fourth, ...; rays still hit every cell.
    ASSERT_GE(m.detailLevelCount(), 2);
    // The last argument is the step between grid points: the first coarser level uses every second
    // one.
    EXPECT_EQ(m.detailTriangles(1), TerrainGenerator::gridTriangles(tiles, tiles, 2));
}

TEST_F(TerrainTest, OnlyASquareGridGetsCoarserLevels) {
    auto& t = generator();
    t.applyHeightmap();  // 10 x 10 cells
    // Works on a copy, so the generator's own mesh keeps its single level of detail.
    rt::Mesh grid(*t.mesh());
    TerrainGenerator::addDetailLevels(grid, 24);
    EXPECT_EQ(grid.detailLevelCount(), 1) << "10 cells halve once, to 5";
    // 25 coarse cells of six indices make 150, a quarter of the full grid's 600.
    EXPECT_EQ(grid.detailRange(1).indexCount, 5 * 5 * 6);
    // A sphere is not a square grid, so it must come back with no added levels.
    auto other = rt::Mesh::createSphere(1, 8, 8);
    TerrainGenerator::addDetailLevels(*other, 24);
    EXPECT_EQ(other->detailLevelCount(), 0);
}

TEST_F(TerrainTest, HeightmapsAreSmoothSeededAndFallToZeroAtTheEdges) {
    terrain::HeightmapSpec spec;
    const auto a = terrain::makeHeightmap(spec);
    // The same spec must give identical bytes, or the stored files could not be compared with
    // freshly written ones.
    EXPECT_EQ(a, terrain::makeHeightmap(spec));
    spec.seed = 2;
    EXPECT_NE(a, terrain::makeHeightmap(spec));
    const int n = spec.size;
    int maxStep = 0, peak = 0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // p points at the red byte of texel (x, y), and p[-4] is the red byte of the texel to
            // its left. That read needs x > 0; in column 0 it would land in the previous row or
            // before the buffer.
            const uint8_t* p = &a[(size_t(y) * n + size_t(x)) * 4];
            ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]);
            peak = std::max(peak, int(p[0]));
            if (x > 0) maxStep = std::max(maxStep, std::abs(int(p[0]) - int(p[-4])));
            if (x == 0 || y == 0 || x == n - 1 || y == n - 1) EXPECT_EQ(p[0], 0) << x << "," << y;
        }
    // Rules out a flat black map, which would pass both the edge check and the step check.
    EXPECT_GT(peak, 150);
    EXPECT_LT(maxStep, 40);  // smooth: no cliffs between neighbouring texels
}

TEST_F(TerrainTest, StoredTerrainIsWhatTheToolWrites) {
    dir = jrtest::makeTempDir("terrain-content");
    std::ostringstream log;
    // The tool returns its file count: three for each terrain spec plus one for each palette
    // ground.
    EXPECT_EQ(terrain::writeTerrainContent(dir, log), int(terrain::terrainSpecs().size()) * 3 + int(terrain::paletteGrounds().size()));
    auto bytes = [](const fs::path& p) {
        // Binary mode keeps the bytes as they are on disk, with no line-end translation on any
        // platform.
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Counted so that an empty output folder, where the loop compares nothing, cannot pass.
    int compared = 0;
    for (auto& e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        const fs::path rel = fs::relative(e.path(), dir);
        SCOPED_TRACE(rel.string());
        // Each written file is matched with the one at the same relative path under the asset
        // root. Changing the generator or its specs therefore means writing the stored content
        // again.
        EXPECT_EQ(bytes(e.path()), bytes(fs::path(rt::Assets::root()) / rel)) << "run terrain-content";
        ++compared;
    }
    EXPECT_EQ(compared, 20);
}

TEST_F(TerrainTest, SceneryKeepsLowGroundUnderTheTrackAndHillsAway) {
    TerrainGenerator::designTime = false;
    auto load = [](const char* p) { return rt::Assets::load<rt::Template>(p); };
    auto& scenery = rt::GameObject::create("Scenery").addComponent<TerrainScenery>();
    scenery.setup(&scenery.transform(), {load("templates/terrain/lowland_a")}, {load("templates/terrain/hills_a")}, 96, 96,
                  10, -4);
    // Each box is a centre and a size: the first covers x -4..4 and z 0..100, the second x 0..80
    // and z 100..108.
    const std::vector<rt::Bounds> track = {rt::Bounds({0, 0, 50}, {8, 1, 100}), rt::Bounds({40, 0, 104}, {80, 1, 8})};
    auto material = std::make_shared<rt::Material>(rt::Shader::find("Lit"));
    scenery.place(track, 3, material);
    ASSERT_EQ(scenery.tiles().size(), 12u);  // 4 x 3 tiles over the plan and its margin
    int low = 0, hills = 0;
    for (const auto& tile : scenery.tiles()) {
        rt::Bounds b;
        ASSERT_TRUE(tile->getComponent<rt::MeshRenderer>()->worldBounds(b));
        EXPECT_EQ(tile->getComponent<rt::MeshRenderer>()->sharedMaterial(), material);
        // Overlap is tested in plan only, on x and z, since the ground lies below the road and the
        // boxes need not meet in height. Touching edges count as overlap.
        bool overTrack = false;
        for (const rt::Bounds& t : track)
            overTrack = overTrack || (b.min().x <= t.max().x && b.max().x >= t.min().x && b.min().z <= t.max().z && b.max().z >= t.min().z);
        if (overTrack) {
            EXPECT_LT(b.max().y, -2) << "low ground stays under the road";
        }
        // A tile is told apart by its top: below -2 counts as low ground, anything higher as
        // hills.
        if (b.max().y < -2) ++low;
        else ++hills;
    }
    // Both kinds must occur; laying low ground everywhere would satisfy the loop above.
    EXPECT_GT(low, 0);
    EXPECT_GT(hills, 0);
    // The grid sits centred on the track's plan (x -4..80, z 0..108).
    rt::Bounds all;
    // The union starts from the first tile's box, so it holds nothing but tiles.
    scenery.tiles().front()->getComponent<rt::MeshRenderer>()->worldBounds(all);
    for (const auto& tile : scenery.tiles()) {
        rt::Bounds b;
        tile->getComponent<rt::MeshRenderer>()->worldBounds(b);
        all.encapsulate(b);
    }
    // The middle of -4..80 is 38 and the middle of 0..108 is 54.
    EXPECT_NEAR(all.center.x, 38, 0.5f);
    EXPECT_NEAR(all.center.z, 54, 0.5f);
    scenery.place(track, 3, material);  // a new level replaces the tiles
    // Gives the old tiles a frame to go before the children are counted; if they stayed, there
    // would be 24.
    rt::Runtime::current().tick();
    EXPECT_EQ(scenery.transform().childCount(), 12);
}

TEST_F(TerrainTest, WithAPaletteTheSceneryLaysItsPlanAtStartAndTakesTheSky) {
    TerrainGenerator::designTime = false;
    auto palette = rt::Assets::load<ColorPalette>("data/palettes/meadow");
    auto& scenery = rt::GameObject::create("Scenery").addComponent<TerrainScenery>();
    scenery.setup(&scenery.transform(), {rt::Assets::load<rt::Template>("templates/terrain/lowland_a")},
                  {rt::Assets::load<rt::Template>("templates/terrain/hills_b")}, 96, 96, 10, -4);
    // Only stores the plan and palette here; no place call follows, so the tick below is what lays
    // the tiles.
    scenery.setPlan(palette, {0, 0, 40}, {8, 1, 120});
    rt::Runtime::current().tick();
    // At 96 units a tile, 200 needs 3 (2.08 rounded up) and 312 needs 4 (3.25 rounded up).
    EXPECT_EQ(scenery.tiles().size(), 12u);  // 3 x 4 over 200 x 312 units
    EXPECT_EQ(rt::RenderSettings::get().skybox, palette->skyboxMaterial());
    EXPECT_EQ(scenery.tiles()[0]->getComponent<rt::MeshRenderer>()->sharedMaterial(), palette->terrainMaterial());
    // The render settings are shared beyond this test, so the sky taken from the palette is put
    // back here.
    rt::RenderSettings::reset();
}

} // namespace
