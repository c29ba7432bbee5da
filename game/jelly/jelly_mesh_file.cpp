/*
 * Converts meshes to and from a compact binary format and registers the loader that resolves
 * resource paths to such files. Reading goes from readMeshFile() to readMeshData(), which checks
 * the header and the declared size before allocating arrays, then the indices before handing them
 * to the mesh. Writing goes from writeMeshFile() to meshFileBytes(), which produces version 2
 * only. Reader and writer must agree on stream order, index width and the rule for leaving out
 * normals, since the file records none of the three beyond its counts and stream bits.
 */
#include "game/jelly/jelly_mesh_file.h"
#include "platform/assets/assets.h"
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <iterator>

namespace jelly {

namespace {

// Seven bytes including the zero; the eighth byte of the header is the version.
constexpr char kMagic[7] = {'J', 'R', 'M', 'E', 'S', 'H', 0};
constexpr char kVersion = 2;
enum Streams : uint32_t { Normals = 1, Uvs = 2, Colors = 4, ComputedNormals = 8 };

// Holds references, so both strings must outlive it. `at` never passes the end of the data, which
// keeps the subtraction in read() from wrapping.
struct Reader {
    const std::string& data;
    const std::string& shown;
    size_t at = 0;
    void read(void* out, size_t bytes) {
        if (bytes == 0) return;
        // Compares with the bytes left instead of adding to `at`, so a huge request cannot
        // overflow the sum.
        if (data.size() - at < bytes)
            throw rt::DocumentError(shown + ": mesh file is truncated at byte " + std::to_string(at));
        std::memcpy(out, data.data() + at, bytes);
        at += bytes;
    }
    template <class T>
    std::vector<T> array(size_t count) {
        // Allocates before read() checks the length, so callers must bound the count first, as
        // readMeshData() does.
        std::vector<T> v(count);
        read(v.data(), count * sizeof(T));
        return v;
    }
    // Version 2 indices: differences from the previous index, wrapping at the width.
    template <class T>
    std::vector<uint32_t> deltas(size_t count) {
        // Stored 16-bit values 0, 1, 1, 0, 65535, 2 decode to 0, 1, 2, 2, 1, 3: adding 65535 to 2
        // wraps to 1. The local `at` is the running index, not the reader's offset.
        std::vector<T> d = array<T>(count);
        std::vector<uint32_t> out(count);
        T at = 0;
        for (size_t i = 0; i < count; ++i) out[i] = at = T(at + d[i]);
        return out;
    }
};

// Small meshes keep their indices in 16 bits.
bool shortIndices(size_t vertexCount) { return vertexCount <= 65536; }

} // namespace

std::shared_ptr<rt::Mesh> readMeshFile(const std::string& file) {
    const std::string shown = rt::Assets::displayPath(file);
    // The mesh is named after the file without folder or extension: "meshes/jelly/star.mesh" gives
    // "star".
    return readMeshData(rt::Assets::readText(file), shown, std::filesystem::path(file).stem().string());
}

std::shared_ptr<rt::Mesh> readMeshData(const std::string& data, const std::string& shown, const std::string& name) {
    Reader r{data, shown};
    char magic[8];
    r.read(magic, 8);
    if (std::memcmp(magic, kMagic, 7) != 0) throw rt::DocumentError(shown + ": not a jelly mesh file (bad header)");
    const int version = magic[7];
    if (version != 1 && version != kVersion)
        throw rt::DocumentError(shown + ": mesh file version " + std::to_string(version) + " is not one this game reads (1 or 2)");
    uint32_t vertexCount = 0, indexCount = 0, streams = 0;
    r.read(&vertexCount, 4);
    r.read(&indexCount, 4);
    r.read(&streams, 4);
    // Version 1 readers ignored stream bits they did not know; version 2 has no spare ones.
    if (version == 1) streams &= Normals | Uvs | Colors;
    // Stored and computed normals exclude each other, so a file with both bits is refused along
    // with one that has unknown bits.
    if (streams & ~uint32_t(Normals | Uvs | Colors | ComputedNormals) || (streams & Normals && streams & ComputedNormals))
        throw rt::DocumentError(shown + ": unknown mesh streams " + std::to_string(streams));
    // Nothing can be drawn, collided with or morphed without vertices and triangles.
    if (vertexCount == 0 || indexCount == 0)
        throw rt::DocumentError(shown + ": empty mesh (" + std::to_string(vertexCount) + " vertices, " +
                                std::to_string(indexCount) + " indices)");
    if (indexCount % 3 != 0) throw rt::DocumentError(shown + ": index count " + std::to_string(indexCount) + " is not a multiple of three");
    // Floats per vertex, from 3 for bare positions to 12 with every stored stream; computed
    // normals take no space.
    const size_t floats = 3 + (streams & Normals ? 3 : 0) + (streams & Uvs ? 2 : 0) + (streams & Colors ? 4 : 0);
    const size_t indexBytes = version == 2 && shortIndices(vertexCount) ? 2 : 4;
    // The 20 is the header: 8 bytes of magic and version plus three 4-byte fields. Four vertices
    // with uvs and six short indices need 20 + 80 + 12 = 112 bytes. Checking the total here keeps
    // a false count from causing a huge allocation.
    if (20 + size_t(vertexCount) * floats * 4 + size_t(indexCount) * indexBytes > data.size())
        throw rt::DocumentError(shown + ": mesh file is truncated (" + std::to_string(vertexCount) + " vertices, " +
                                std::to_string(indexCount) + " indices declared)");
    auto mesh = std::make_shared<rt::Mesh>(name);
    mesh->setVertices(r.array<rt::Vector3>(vertexCount));
    if (streams & Normals) mesh->setNormals(r.array<rt::Vector3>(vertexCount));
    if (streams & Uvs) mesh->setUVs(r.array<rt::Vector2>(vertexCount));
    if (streams & Colors) mesh->setColors(r.array<rt::Color>(vertexCount));
    std::vector<uint32_t> indices = version == 1        ? r.array<uint32_t>(indexCount)
                                    : indexBytes == 2 ? r.deltas<uint16_t>(indexCount)
                                                      : r.deltas<uint32_t>(indexCount);
    // Together with the size check above this demands an exact length, so leftover bytes are an
    // error.
    if (r.at != data.size()) throw rt::DocumentError(shown + ": " + std::to_string(data.size() - r.at) + " bytes after the mesh");
    // Checked before the mesh gets the triangles, because the normal calculation below looks
    // vertices up by index.
    for (uint32_t i : indices)
        if (i >= vertexCount)
            throw rt::DocumentError(shown + ": triangle index " + std::to_string(i) + " past " + std::to_string(vertexCount) + " vertices");
    mesh->setTriangles(std::move(indices));
    // Has to follow setVertices() and setTriangles(), as the normals are derived from both.
    if (streams & ComputedNormals) mesh->recalculateNormals();
    mesh->recalculateBounds();
    return mesh;
}

// The header carries a single vertex count, so any normals, uvs and colours present must have one
// entry per vertex.
std::string meshFileBytes(const rt::Mesh& mesh) {
    std::ostringstream out(std::ios::binary);
    const uint32_t vertexCount = uint32_t(mesh.vertexCount()), indexCount = uint32_t(mesh.triangles().size());
    uint32_t streams = 0;
    if (!mesh.normals().empty()) {
        // Normals the reader would compute to the same bits need not be stored.
        rt::Mesh computed(mesh);
        computed.recalculateNormals();
        // The sizes are compared first so that memcmp stays within both arrays. The comparison is
        // by bits, so 0.0 against -0.0 counts as different and the normals are stored.
        const bool same = computed.normals().size() == mesh.normals().size() &&
                          std::memcmp(computed.normals().data(), mesh.normals().data(),
                                      mesh.normals().size() * sizeof(rt::Vector3)) == 0;
        streams |= same ? ComputedNormals : Normals;
    }
    if (!mesh.uv().empty()) streams |= Uvs;
    if (!mesh.colors().empty()) streams |= Colors;
    out.write(kMagic, 7);
    out.put(kVersion);
    out.write(reinterpret_cast<const char*>(&vertexCount), 4);
    out.write(reinterpret_cast<const char*>(&indexCount), 4);
    out.write(reinterpret_cast<const char*>(&streams), 4);
    // Copies memory as it lies, so the little-endian format relies on a little-endian machine and
    // on vector and colour types made of tightly packed floats.
    auto put = [&](const auto& v) {
        out.write(reinterpret_cast<const char*>(v.data()), std::streamsize(v.size() * sizeof(v[0])));
    };
    // The order from here to the colours must match the order in which readMeshData() fills its
    // arrays.
    put(mesh.vertices());
    if (streams & Normals) put(mesh.normals());
    if (streams & Uvs) put(mesh.uv());
    if (streams & Colors) put(mesh.colors());
    // Neighbouring triangles share vertices: small differences compress well.
    auto putDeltas = [&](auto width) {
        using T = decltype(width);
        std::vector<T> d(indexCount);
        T prev = 0;
        // Outer cast wraps a negative difference to the index width: 1 after 2 is stored as 65535
        // in 16 bits.
        for (size_t i = 0; i < indexCount; ++i) d[i] = T(T(mesh.triangles()[i]) - prev), prev = T(mesh.triangles()[i]);
        put(d);
    };
    // The width is not written to the file; the reader derives it from the vertex count by this
    // same test. With 65536 vertices the highest index is 65535, which still fits.
    if (shortIndices(vertexCount)) putDeltas(uint16_t{});
    else putDeltas(uint32_t{});
    return out.str();
}

void writeMeshFile(const std::string& file, const rt::Mesh& mesh) {
    // Binary mode prevents newline translation from altering bytes, and an existing file is
    // replaced.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error(file + ": cannot write the mesh file");
    out << meshFileBytes(mesh);
    if (!out) throw std::runtime_error(file + ": writing the mesh file failed");
}

namespace {
// Meshes named by resource path load from "<path>.mesh".
const bool meshLoaderRegistered = [] {
    // Runs while the constant is initialised, so no explicit call is needed, but this object file
    // must be linked into the program for the loader to exist.
    rt::Assets::registerLoader<rt::Mesh>(
        [](const std::string& path) { return readMeshFile(rt::Assets::resolve(path + ".mesh")); });
    return true;
}();
} // namespace

} // namespace jelly
