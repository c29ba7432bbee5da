// Ground scenery: a rectangular grid mesh raised by a greyscale height map
// (its red channel times _amplitude). The mesh is generated at design time
// (the terrain-content tool plays the editor) and stored; in the running game
// the component only takes the stored mesh and rebuilds the object's mesh
// collision shape from it, so rays hit the ground.
//
// Height maps named by resource path load from "<path>.png".
#pragma once
#include "platform/math/vector.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"
#include "platform/render/texture.h"
#include "platform/scene/component.h"
#include <memory>
#include <vector>

class TerrainGenerator : public rt::Behaviour {
public:
    // True in the content tool: initializeMeshOperation prepares for generation
    // instead of taking the stored mesh.
    static bool designTime;

    void awake() override;

    // Running game: take the stored mesh and refresh the collision shape;
    // design time: work on a clone of the shown mesh.
    void initializeMeshOperation();
    // Generates the grid from the height map's red channel. Throws
    // std::invalid_argument for a tile count below 1.
    void applyHeightmap();
    // Stores the mesh as an asset: the content tool's job, nothing in the game.
    void saveMeshAsset() {}
    bool editMode() const { return _editMode; }

    // Grid height at grid point (column x, row y): 0 without a height map.
    float height(int x, int y) const;

    const std::shared_ptr<rt::Mesh>& mesh() const { return _mesh; }
    float xTileSize() const { return _xTileSize; }
    float yTileSize() const { return _yTileSize; }

    // Designer data, for set-up in code.
    void setHeightmap(std::shared_ptr<rt::Texture2D> map) { _heightmap = std::move(map); }
    void setGrid(int mapWidth, int mapHeight, int xTiles, int yTiles) {
        _mapWidth = mapWidth;
        _mapHeight = mapHeight;
        _xTileCount = xTiles;
        _yTileCount = yTiles;
    }
    void setPivotPoint(rt::Vector2 pivot) { _pivotPoint = pivot; }
    void setAmplitude(float a) { _amplitude = a; }

    // The grid's triangles over (columns + 1) x (rows + 1) row-major points, of
    // cells `step` points wide (whole cells only).
    static std::vector<uint32_t> gridTriangles(int columns, int rows, int step);
    // Gives a square grid mesh as generateMesh makes it coarser triangle lists
    // for drawing it far away (Mesh::setDetailLevels); any other mesh is left alone.
    static void addDetailLevels(rt::Mesh& mesh, float edgePixels);

    // Longest cell edge, in screen pixels, a far tile is drawn with (0: every cell always).
    float _detailEdgePixels = 32;

    FIELDS(_heightmap, _mapWidth, _mapHeight, _xTileCount, _yTileCount, _pivotPoint, _amplitude, _editMode,
           _disableMeshOperation, _detailEdgePixels)

private:
    void runtime();
    void editorTime();
    void readHeightmapSize();
    void refreshCollision();
    void generateMesh();

    std::shared_ptr<rt::Texture2D> _heightmap;
    int _mapWidth = 100;
    int _mapHeight = 100;
    int _xTileCount = 10;
    int _yTileCount = 10;
    rt::Vector2 _pivotPoint;
    float _amplitude = 5;
    bool _editMode = false;
    bool _disableMeshOperation = true;
    float _xTileSize = 1;
    float _yTileSize = 1;
    rt::Ref<rt::MeshFilter> _meshFilter;
    std::shared_ptr<rt::Mesh> _mesh;
    std::vector<rt::Vector3> _vertices;
    std::vector<rt::Vector2> _UVs;
    std::vector<uint32_t> _triangles;
    float _heightmapWidth = 0;
    float _heightmapHeight = 0;
};

// A PNG height map; throws rt::DocumentError naming the file when it is missing
// or cannot be decoded. A map that is not greyscale loads with a warning.
std::shared_ptr<rt::Texture2D> loadHeightmap(const std::string& file);
