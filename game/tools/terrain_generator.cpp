/*
 * Builds a grid mesh from a greyscale height map or, in a running game, takes over the mesh
 * already stored on the object. Waking branches on the static designTime flag: one path prepares
 * for applyHeightmap to generate, the other derives a collision shape and coarser triangle lists
 * from the stored mesh. Both read the map's size first, which height() needs to turn grid points
 * into texels. Generation and the detail levels share gridTriangles, so a stored mesh is
 * recognised by comparing its triangles with a newly computed list.
 */
#include "game/tools/terrain_generator.h"

#include "platform/assets/assets.h"
#include "platform/assets/type_registry.h"
#include "platform/image/image_io.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision_mesh.h"
#include "platform/scene/game_object.h"
#include <cmath>
#include <stdexcept>

RT_REGISTER_COMPONENT(TerrainGenerator)

bool TerrainGenerator::designTime = false;

namespace {

// The variable exists for its initialiser, which registers the loader during static
// initialisation, without any explicit call.
const bool heightmapLoaderRegistered = [] {
    rt::Assets::registerLoader<rt::Texture2D>(
        [](const std::string& path) { return loadHeightmap(rt::Assets::resolve(path + ".png")); });
    return true;
}();

// The comparison is exact: equal colour bytes give equal floats, so one differing texel is enough
// to make the map count as tinted.
bool greyscale(const rt::Texture2D& map) {
    for (const rt::Color& c : map.getPixels())
        if (c.r != c.g || c.g != c.b) return false;
    return true;
}

} // namespace

std::shared_ptr<rt::Texture2D> loadHeightmap(const std::string& file) {
    rt::ImageData image;
    try {
        image = rt::loadImage(file);
    } catch (const std::exception& e) {
        // Decoding errors are rethrown as DocumentError, so callers have one exception type to
        // handle for a bad map.
        throw rt::DocumentError(std::string("height map: ") + e.what());
    }
    auto map = rt::Texture2D::fromRGBA8(image.width, image.height, image.rgba.data());
    map->name = file;
    // The height is the red channel; a tinted map still works but was likely not meant.
    if (!greyscale(*map)) rt::Log::warning("[TerrainGenerator] " + file + ": the height map is not greyscale; its red channel is the height");
    return map;
}

void TerrainGenerator::awake() { initializeMeshOperation(); }

// The flag is read as the component wakes, so a tool must set it before activating the object, as
// generateTerrainMesh does.
void TerrainGenerator::initializeMeshOperation() {
    if (designTime) editorTime();
    else runtime();
}

void TerrainGenerator::runtime() {
    _meshFilter = getComponent<rt::MeshFilter>();
    _mesh = _meshFilter ? _meshFilter->mesh() : nullptr;
    readHeightmapSize();
    refreshCollision();
    if (_mesh && _detailEdgePixels > 0) addDetailLevels(*_mesh, _detailEdgePixels);
}

// Points are numbered row by row, columns + 1 to a row, and each cell gives two triangles. With 4
// columns and step 2, the first cell has corners 0, 10, 2 and 12, giving 0,10,2 and 2,10,12. A
// larger step only skips points, so each list indexes the same vertex array.
std::vector<uint32_t> TerrainGenerator::gridTriangles(int columns, int rows, int step) {
    std::vector<uint32_t> t;
    const int c = columns + 1;
    t.reserve(size_t(columns / step) * size_t(rows / step) * 6);
    for (int b = 0; b + step <= rows; b += step)
        for (int j = 0; j + step <= columns; j += step) {
            const uint32_t here = uint32_t(j + c * b), above = uint32_t(j + c * (b + step)), s = uint32_t(step);
            t.insert(t.end(), {here, above, here + s, here + s, above, above + s});
        }
    return t;
}

void TerrainGenerator::addDetailLevels(rt::Mesh& mesh, float edgePixels) {
    // A square grid as generateMesh makes it, cells of one size along both axes.
    const int c = int(std::lround(std::sqrt(double(mesh.vertexCount()))));
    const int cells = c - 1;
    // Comparing the whole triangle list guards against a mesh that merely has a square number of
    // vertices; coarser lists would connect the wrong points there.
    if (cells < 2 || c * c != mesh.vertexCount() || mesh.subMeshCount() != 1 || mesh.triangles() != gridTriangles(cells, cells, 1))
        return;
    std::vector<std::vector<uint32_t>> levels;
    // The step doubles while it divides the grid evenly and leaves at least 2 cells per side. 24
    // cells give steps 2, 4 and 8 (12, 6 and 3 cells) and stop at 16; an odd count gives none.
    for (int step = 2; cells % step == 0 && cells / step >= 2; step *= 2) levels.push_back(gridTriangles(cells, cells, step));
    if (levels.empty()) return;
    const auto& v = mesh.vertices();
    // The first two points are neighbours along x, so their distance, height difference included,
    // stands for the edge of a full-detail cell.
    const float edge = (v[1] - v[0]).magnitude();
    mesh.setDetailLevels(std::move(levels), edge, edgePixels);
}

void TerrainGenerator::editorTime() {
    _meshFilter = getComponent<rt::MeshFilter>();
    std::shared_ptr<rt::Mesh> shared = _meshFilter ? _meshFilter->sharedMesh() : nullptr;
    if (shared) {
        _vertices = shared->vertices();
        _UVs = shared->uv();
        _triangles = shared->triangles();
        _mesh = std::make_shared<rt::Mesh>(shared->name + "(Cloned)");
        _meshFilter->setMesh(_mesh);
    }
    readHeightmapSize();
    refreshCollision();
}

void TerrainGenerator::readHeightmapSize() {
    if (!_heightmap) return;
    _heightmapWidth = float(_heightmap->width());
    _heightmapHeight = float(_heightmap->height());
}

void TerrainGenerator::refreshCollision() {
    auto* collider = getComponent<rt::MeshCollider>();
    if (!collider) return;
    // Cleared before the checks, so an object without a usable mesh keeps no stale shape.
    collider->clearMesh();
    if (!_mesh || _mesh->triangles().empty()) return;
    collider->setMesh(rt::CollisionMesh{_mesh->vertices(), _mesh->triangles()});
}

void TerrainGenerator::applyHeightmap() { generateMesh(); }

float TerrainGenerator::height(int x, int y) const {
    if (!_heightmap) return 0;
    // Dividing by the number of points, one more than the cells, keeps the last index inside the
    // map. With 129 texels and 12 cells, point 12 reads texel int(129 * 12 / 13) = 119, so the far
    // rows and columns sample short of the map's edge.
    const int tx = int(_heightmapWidth * float(x) / float(_xTileCount + 1));
    const int ty = int(_heightmapHeight * float(y) / float(_yTileCount + 1));
    return _heightmap->getPixel(tx, ty).r * _amplitude;
}

void TerrainGenerator::generateMesh() {
    if (_xTileCount < 1 || _yTileCount < 1)
        throw std::invalid_argument("[TerrainGenerator::generateMesh] the tile counts must be at least 1, found " +
                                    std::to_string(_xTileCount) + " x " + std::to_string(_yTileCount));
    readHeightmapSize();
    // The casts keep fractions: 100 units over 32 cells is 3.125, not 3.
    _xTileSize = float(_mapWidth) / float(_xTileCount);
    _yTileSize = float(_mapHeight) / float(_yTileCount);
    const int c = _xTileCount + 1, r = _yTileCount + 1;
    _vertices.assign(size_t(c) * size_t(r), rt::Vector3());
    _UVs.assign(size_t(c) * size_t(r), rt::Vector2());
    _triangles.clear();
    _triangles.reserve(size_t(_xTileCount) * size_t(_yTileCount) * 6);
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < c; ++j) {
            const size_t k = size_t(i) * size_t(c) + size_t(j);
            // The pivot is a share of the map's extent that lands on the local origin. With 96
            // units, 12 cells and pivot 0.5, x runs from -48 to 48 in steps of 8.
            _vertices[k] = rt::Vector3(_xTileSize * float(j) - _pivotPoint.x * float(_mapWidth), height(j, i),
                                       _yTileSize * float(i) - _pivotPoint.y * float(_mapHeight));
            _UVs[k] = rt::Vector2(float(j) / float(_xTileCount), float(i) / float(_yTileCount));
        }
    _triangles = gridTriangles(_xTileCount, _yTileCount, 1);
    // An existing mesh object is refilled rather than replaced, so the one editorTime put on the
    // filter is the one that receives the grid.
    if (!_mesh) _mesh = std::make_shared<rt::Mesh>("RuntimeGenerated_Mesh");
    _mesh->clear();
    _mesh->setVertices(_vertices);
    _mesh->setUVs(_UVs);
    _mesh->setTriangles(_triangles);
    _mesh->recalculateNormals();
    _mesh->recalculateBounds();
    if (!_meshFilter) _meshFilter = getComponent<rt::MeshFilter>();
    if (_meshFilter) _meshFilter->setMesh(_mesh);
}
