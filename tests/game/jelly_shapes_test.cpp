/*
 * Follows the jelly's shapes from flat outline to stored mesh. The outlines must suit a radial
 * projection, the icosphere must keep a fixed vertex layout, and the shipped meshes must match
 * both. Further tests undo subdivisions by index pattern alone, run the shipped tuning through
 * real ticks, and pass meshes through the file format, damaged and older files included. Vertex
 * order is what ties these together: blending, coarser levels and the shared triangle list depend
 * on vertex i being the same lattice point in each shape.
 */
#include "game/jelly/elastic_mesh.h"
#include "game/jelly/jelly_mesh_file.h"
#include "game/jelly/jelly_shape_builder.h"
#include "game/jelly/shape_outlines.h"
#include "platform/assets/assets.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/game_object.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using rt::Vector2;
using rt::Vector3;

namespace {

// Turns a state's name into the file name of its record. The cast matters because tolower is
// undefined for negative char values.
std::string lower(JellyState s) {
    std::string n = jellyStateName(s);
    for (char& c : n) c = char(std::tolower(static_cast<unsigned char>(c)));
    return n;
}

class JellyShapesTest : public ::testing::Test {
protected:
    void SetUp() override { rt::Runtime::create({.fixedStep = true}); }
    void TearDown() override { rt::Runtime::shutdown(); }
};

TEST_F(JellyShapesTest, OutlinesAreUnitSizedStarShapedPolygons) {
    for (int i = 0; i < kJellyStateCount; ++i) {
        JellyState s = JellyState(i);
        SCOPED_TRACE(jellyStateName(s));
        const auto& poly = shapeOutline(s);
        ASSERT_GE(poly.size(), 3u);
        // Starts above the 0.5 that a point may reach, so the first point replaces it.
        float minY = 1, maxExtent = 0;
        for (Vector2 p : poly) {
            minY = std::min(minY, p.y);
            maxExtent = std::max({maxExtent, std::fabs(p.x), std::fabs(p.y)});
        }
        EXPECT_NEAR(minY, -0.5f, 1e-4f);
        EXPECT_LE(maxExtent, 0.5f + 1e-4f);
        // The area is signed and the unit square has area 1, so a clockwise outline would come out
        // negative and fail as well.
        EXPECT_GT(outlineArea(poly), 0.15f);  // counter-clockwise and not a sliver
        // Every edge turns counter-clockwise around the centre: the radial projection is one to one.
        Vector2 c = shapeOutlineCentre(s);
        ASSERT_TRUE(outlineContains(poly, c));
        for (size_t k = 0; k < poly.size(); ++k) {
            Vector2 a = poly[k] - c, b = poly[(k + 1) % poly.size()] - c;
            // A positive cross product means that the centre sees the edge run counter-clockwise.
            // If one edge turned back, a ray from the centre would cross the outline more than
            // once and the projection would have no single answer.
            EXPECT_GT(a.x * b.y - a.y * b.x, 0) << "edge " << k;
        }
    }
    EXPECT_THROW(shapeOutline(JellyState(13)), std::out_of_range);
}

TEST_F(JellyShapesTest, OutlinesTellTheShapesApart) {
    // No two outlines cover nearly the same area of the unit square.
    auto coverage = [](JellyState s) {
        // Samples the centres of a 40 by 40 grid over the unit square; the first is at 0.5 / 40 -
        // 0.5 = -0.4875 on both axes.
        std::vector<bool> in;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) in.push_back(outlineContains(shapeOutline(s), {(x + 0.5f) / 40 - 0.5f, (y + 0.5f) / 40 - 0.5f}));
        return in;
    };
    std::vector<std::vector<bool>> all;
    for (int i = 0; i < kJellyStateCount; ++i) all.push_back(coverage(JellyState(i)));
    for (int a = 0; a < kJellyStateCount; ++a)
        for (int b = a + 1; b < kJellyStateCount; ++b) {
            int differ = 0;
            for (size_t k = 0; k < all[size_t(a)].size(); ++k) differ += all[size_t(a)][k] != all[size_t(b)][k];
            // 60 of the 1600 cells is 3.75 percent of the square.
            EXPECT_GT(differ, 60) << jellyStateName(JellyState(a)) << " and " << jellyStateName(JellyState(b));
        }
}

TEST_F(JellyShapesTest, IcosphereLiesInFiveLatticeStripsWithThePolesLast) {
    for (int sub : {0, 1, 3}) {
        SCOPED_TRACE(sub);
        auto sphere = jelly::buildIcosphere(sub);
        // m is the number of lattice steps along an icosahedron edge. The vertex count is 10 * m *
        // m + 2: subdivision 3 gives m = 8 and 642 vertices, of which the last two are the poles.
        const int m = 1 << sub, n = sphere->vertexCount();
        ASSERT_EQ(n, jelly::icosphereVertexCount(sub));
        // The golden ratio, which gives the corners of an icosahedron from 1 and t. The poles are
        // compared exactly, so they must be computed from the same expression.
        const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
        EXPECT_EQ(sphere->vertices()[size_t(n - 2)], Vector3(-1, t, 0).normalized());
        EXPECT_EQ(sphere->vertices()[size_t(n - 1)], Vector3(1, -t, 0).normalized());
        std::vector<std::vector<int>> around(static_cast<size_t>(n));
        const auto& tris = sphere->triangles();
        for (size_t k = 0; k < tris.size(); k += 3) {
            const Vector3 a = sphere->vertices()[tris[k]], b = sphere->vertices()[tris[k + 1]], c = sphere->vertices()[tris[k + 2]];
            // The corner sum points from the origin to the triangle's middle, so a positive dot
            // product means that the winding faces outwards.
            EXPECT_GT(Vector3::dot(Vector3::cross(b - a, c - a), a + b + c), 0) << "triangle " << k / 3;
            // Only the next corner is recorded. Around a vertex of a closed surface each neighbour
            // follows it in exactly one triangle, so the list has no duplicates.
            for (size_t c0 = 0; c0 < 3; ++c0) around[tris[k + c0]].push_back(int(tris[k + (c0 + 1) % 3]));
        }
        // Inside a strip (rows 2 .. m - 1, points 1 .. 2m - 2) the neighbours are the same offsets.
        const std::vector<int> inner = {-2 * m, -2 * m + 1, -1, 1, 2 * m - 1, 2 * m};
        // Only subdivision 3 has such inner points; with m of 1 or 2 the row loop is empty.
        for (int k = 0; k < 5; ++k)
            for (int i = 2; i < m; ++i)
                for (int j = 1; j < 2 * m - 1; ++j) {
                    // Strips hold 2 * m * m vertices in rows of 2 * m, with rows counted from 1.
                    // For m = 8, strip 1, row 2, point 3 is 128 + 16 + 3 = 147, and its neighbours
                    // are 131, 132, 146, 148, 162 and 163.
                    const int v = k * 2 * m * m + (i - 1) * 2 * m + j;
                    std::vector<int> offsets;
                    for (int w : around[size_t(v)]) offsets.push_back(w - v);
                    std::sort(offsets.begin(), offsets.end());
                    EXPECT_EQ(offsets, inner) << "strip " << k << " row " << i << " point " << j;
                }
    }
}

TEST_F(JellyShapesTest, UndoingASubdivisionGivesTheCoarserIcosphereOverTheSameVertices) {
    // Lattice place (strip k, row i, column j) of subdivision s is place (k, 2i, 2j) of s + 1.
    auto finer = [](uint32_t v, int m) {
        const uint32_t poles = uint32_t(10 * m * m), n = uint32_t(2 * m * m);
        if (v >= poles) return v - poles + uint32_t(40 * m * m);
        const uint32_t k = v / n, i = (v % n) / uint32_t(2 * m) + 1, j = v % uint32_t(2 * m);
        return k * 4 * n + (2 * i - 1) * uint32_t(4 * m) + 2 * j;
    };
    // Triangles as a set, each starting at its least vertex so the winding counts.
    auto asSet = [](const std::vector<uint32_t>& t) {
        std::vector<std::array<uint32_t, 3>> out;
        for (size_t i = 0; i < t.size(); i += 3) {
            std::array<uint32_t, 3> tri{t[i], t[i + 1], t[i + 2]};
            std::rotate(tri.begin(), std::min_element(tri.begin(), tri.end()), tri.end());
            out.push_back(tri);
        }
        // Sorting makes the comparison independent of the order in which the triangles are listed.
        std::sort(out.begin(), out.end());
        return out;
    };
    auto fine = jelly::buildIcosphere(4);
    // Subdivision 4 has 5120 triangles and each level undone divides that by four. The list starts
    // below the input mesh and stops at the 80 passed here, so the bare icosahedron with 20 is
    // left out.
    auto levels = jelly::icosphereCoarserLevels(fine->triangles(), fine->vertexCount(), 80);
    ASSERT_EQ(levels.size(), 3u) << "1,280, 320 and 80 triangles";
    for (int s = 3; s >= 1; --s) {
        SCOPED_TRACE(s);
        std::vector<uint32_t> expect = jelly::buildIcosphere(s)->triangles();
        // Lifts the coarse indices one subdivision at a time until they name vertices of the fine
        // mesh. For s = 1 that takes three rounds, with m = 2, 4 and 8.
        for (int up = s; up < 4; ++up)
            for (uint32_t& v : expect) v = finer(v, 1 << up);
        EXPECT_EQ(asSet(levels[size_t(3 - s)]), asSet(expect));
    }
    auto notSphere = rt::Mesh::createSphere(1, 8, 8);
    // A sphere built another way lacks the lattice, and the answer is then an empty list rather
    // than a wrong level.
    EXPECT_TRUE(jelly::icosphereCoarserLevels(notSphere->triangles(), notSphere->vertexCount(), 80).empty());
    std::vector<uint32_t> shuffled = fine->triangles();
    // Swaps one corner between the first two triangles. The counts stay right, so only a check of
    // the indices themselves can notice.
    std::swap(shuffled[1], shuffled[4]);
    EXPECT_TRUE(jelly::icosphereCoarserLevels(shuffled, fine->vertexCount(), 80).empty());
}

TEST_F(JellyShapesTest, ShippedShapesShareOneVertexOrderAndShowTheirOutline) {
    // Subdivision 4 gives 10 * 16 * 16 + 2 = 2562 vertices.
    const int count = jelly::icosphereVertexCount(4);
    std::shared_ptr<rt::Mesh> first;
    for (int i = 0; i < kJellyStateCount; ++i) {
        JellyState s = JellyState(i);
        SCOPED_TRACE(jellyStateName(s));
        auto record = rt::Assets::load<JellyStateSO>("data/jelly/states/" + lower(s));
        ASSERT_EQ(record->jellyState(), s);
        ASSERT_TRUE(record->mesh());
        const rt::Mesh& mesh = *record->mesh();
        ASSERT_EQ(mesh.vertexCount(), count);
        ASSERT_EQ(mesh.normals().size(), size_t(count));
        if (!first) first = record->mesh();
        // One shared triangle list is what lets the jelly blend shapes vertex by vertex without
        // changing its faces.
        EXPECT_EQ(mesh.triangles(), first->triangles());
        // Seen from behind, the mesh fills its outline (lifted onto the ground) and no more.
        const auto& poly = shapeOutline(s);
        for (const Vector3& p : mesh.vertices()) {
            // Meshes stand on y = 0 while outlines have their lowest point at -0.5, so the mesh is
            // lowered by half a unit before the two are compared.
            Vector2 q(p.x, p.y - 0.5f);
            // Pulls the point 2 percent towards the centre so that rounding doesn't push rim
            // vertices outside. Vertices close to the z = 0 plane are let through below, because
            // they lie on the silhouette itself.
            Vector2 inward = q + (shapeOutlineCentre(s) - q) * 0.02f;
            EXPECT_TRUE(outlineContains(poly, inward) || std::fabs(p.z) < 0.05f) << p.x << "," << p.y;
        }
        EXPECT_NEAR(mesh.bounds().min().y, 0, 0.01f);
    }
}

TEST_F(JellyShapesTest, ShippedTuningWobblesOvershootsAndSettles) {
    auto params = rt::Assets::load<JellyParametersSO>("data/jelly/jelly_parameters");
    std::vector<std::shared_ptr<JellyStateSO>> states;
    for (const char* n : {"sphere", "cube"}) states.push_back(rt::Assets::load<JellyStateSO>(std::string("data/jelly/states/") + n));
    auto& jellyMesh = rt::GameObject::create("Jelly").addComponent<ElasticMesh>();
    jellyMesh.setJellyParams(params);
    jellyMesh.init(states);
    // Rests the jelly on the sphere first, so the swing measured below comes only from the change
    // to the cube.
    jellyMesh.finalizeAnimation();
    jellyMesh.setStateIndex(1);
    // A vertex on a cube corner: how far past its target it swings, then where it ends.
    int corner = 0;
    float best = 0;
    // Picks the vertex with the longest way from sphere to cube, where an overshoot shows best;
    // best keeps that distance.
    for (auto& v : jellyMesh.vertices())
        if (float d = (v.getStateData(1).position - v.getStateData(0).position).magnitude(); d > best) best = d, corner = v.index();
    float maxPast = 0;
    for (int f = 0; f < 180; ++f) {
        // Steps through the runtime instead of calling simulate, so the component is updated the
        // way the game does it.
        rt::Runtime::current().tick();
        ElasticVertex v = jellyMesh.vertex(corner);
        Vector3 from = v.getStateData(0).position, to = v.getStateData(1).position;
        // Projects the movement onto the straight line from start to target. With a distance of
        // 0.30, a projection of 0.33 means that the vertex is 0.03 past its target.
        float along = Vector3::dot(v.currentPosition() - from, (to - from).normalized());
        maxPast = std::max(maxPast, along - best);
    }
    EXPECT_GT(maxPast, 0.02f);  // overshoot
    for (auto& v : jellyMesh.vertices()) {
        EXPECT_LT((v.currentPosition() - v.getStateData(1).position).magnitude(), 0.01f);  // settled after 3 s
        EXPECT_LT(v.speed().magnitude(), 0.05f);
    }
}

TEST_F(JellyShapesTest, DamagedMeshFilesNameTheFile) {
    // The process id keeps test runs that happen at the same time out of each other's files.
    std::string dir = (fs::temp_directory_path() / ("jr-jellymesh-" + std::to_string(::getpid()))).string();
    fs::create_directories(dir);
    auto cube = rt::Mesh::createCube();
    jelly::writeMeshFile(dir + "/cube.mesh", *cube);
    auto back = jelly::readMeshFile(dir + "/cube.mesh");
    EXPECT_EQ(back->vertices(), cube->vertices());
    EXPECT_EQ(back->triangles(), cube->triangles());
    EXPECT_EQ(back->normals(), cube->normals());

    std::string bytes;
    {
        std::ifstream in(dir + "/cube.mesh", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Each case breaks one thing. The header is 8 bytes of mark and version followed by three
    // 4-byte values: vertex count, index count and stream flags. The flags therefore sit at bytes
    // 16 to 19, which the last case replaces with a bit that belongs to no stream.
    struct Case {
        std::string name, content, message;
    } cases[] = {{"short.mesh", bytes.substr(0, bytes.size() - 5), "truncated"},
                 {"text.mesh", "{\"not\": \"a mesh\"}", "bad header"},
                 // The last two indices are differences from the one before: 99 more is past the 24 vertices.
                 {"index.mesh", bytes.substr(0, bytes.size() - 4) + std::string("\x63\0\0\0", 4), "past 24 vertices"},
                 // Header only, no vertices: a null buffer once reached memcpy and the game crashed.
                 {"empty.mesh", std::string("JRMESH\0\1", 8) + std::string(12, '\0'), "empty mesh"},
                 {"newer.mesh", std::string("JRMESH\0\3", 8) + std::string(12, '\0'), "version 3"},
                 {"streams.mesh", bytes.substr(0, 16) + std::string("\x10\0\0\0", 4) + bytes.substr(20), "unknown mesh streams 16"}};
    for (const Case& c : cases) {
        // The temporary stream closes at the end of the statement, so the content is on disk
        // before it is read.
        std::ofstream(dir + "/" + c.name, std::ios::binary) << c.content;
        try {
            jelly::readMeshFile(dir + "/" + c.name);
            // Reached only if the reader accepted the damaged file.
            ADD_FAILURE() << c.name << " loaded";
        } catch (const rt::DocumentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.name), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(jelly::readMeshFile(dir + "/missing.mesh"), rt::DocumentError);
    fs::remove_all(dir);
}

// The old layout: plain floats and 32-bit indices, every normal stored.
std::string version1Bytes(const rt::Mesh& m) {
    // The length is given because the literal contains a zero byte, where a plain C string would
    // end.
    std::string out("JRMESH\0\1", 8);
    auto put = [&](const void* p, size_t n) { out.append(static_cast<const char*>(p), n); };
    // The third value is a set of bits: 1 for normals, 2 for uv, 4 for colours, so a mesh with all
    // three stores 7. A stream without its bit adds no bytes below.
    const uint32_t counts[3] = {uint32_t(m.vertexCount()), uint32_t(m.triangles().size()),
                                (m.normals().empty() ? 0u : 1u) | (m.uv().empty() ? 0u : 2u) | (m.colors().empty() ? 0u : 4u)};
    put(counts, sizeof counts);
    put(m.vertices().data(), m.vertices().size() * sizeof(Vector3));
    put(m.normals().data(), m.normals().size() * sizeof(Vector3));
    put(m.uv().data(), m.uv().size() * sizeof(Vector2));
    put(m.colors().data(), m.colors().size() * sizeof(rt::Color));
    put(m.triangles().data(), m.triangles().size() * 4);
    return out;
}

TEST_F(JellyShapesTest, MeshFilesKeepEveryValueAndLeaveOutComputableNormals) {
    // A jelly shape, whose normals are the computed ones, and a plane with normals of its own.
    auto star = jelly::buildShapeMesh(*jelly::buildIcosphere(2), JellyState::STAR);
    auto plane = rt::Mesh::createPlane(2, 1, 3);
    // Neither unit length nor what the faces would give, so these normals can't be recomputed and
    // have to be stored.
    std::vector<Vector3> tilted(size_t(plane->vertexCount()), Vector3(0.1f, 0.9f, 0.3f));
    plane->setNormals(tilted);
    plane->setColors(std::vector<rt::Color>(size_t(plane->vertexCount()), rt::Color(0.2f, 0.4f, 0.6f, 0.8f)));
    for (const auto& m : {star, plane}) {
        SCOPED_TRACE(m->name);
        const std::string now = jelly::meshFileBytes(*m);
        // Both layouts must read back to the same mesh, so older files keep loading.
        for (const std::string& bytes : {now, version1Bytes(*m)}) {
            auto back = jelly::readMeshData(bytes, "shape.mesh", "shape");
            EXPECT_EQ(back->vertices(), m->vertices());
            // For the star this compares normals that its current file doesn't contain, so the
            // reader must recompute them to exactly the same floats.
            EXPECT_EQ(back->normals(), m->normals());
            EXPECT_EQ(back->uv(), m->uv());
            EXPECT_EQ(back->colors(), m->colors());
            EXPECT_EQ(back->triangles(), m->triangles());
        }
        const size_t floats = 3 + (m->uv().empty() ? 0 : 2) + (m->colors().empty() ? 0 : 4) + (m == star ? 0 : 3);
        // Header, then 4 bytes per float and 2 per index. The star has 162 vertices and 320
        // triangles, so positions and indices alone come to 20 + 1944 + 1920 = 3884 bytes.
        EXPECT_EQ(now.size(), 20 + size_t(m->vertexCount()) * floats * 4 + m->triangles().size() * 2);
    }
}

} // namespace
