// The binary mesh files of the generated jelly shapes ("<resource path>.mesh"),
// loadable as rt::Mesh assets so a JellyStateSO's _mesh names one by path:
// "meshes/jelly/star". Little-endian:
//
//   "JRMESH" 0 1       magic and format version (8 bytes)
//   u32 vertexCount, u32 indexCount, u32 streams (1 normals, 2 uvs, 4 colours)
//   f32 positions[3 * vertexCount], then the streams present in that order
//   (normals 3, uvs 2, colours 4 floats per vertex), then u32 indices[indexCount]
#pragma once
#include "platform/render/mesh.h"
#include <memory>
#include <string>

namespace jelly {

// Throws rt::DocumentError naming the file when it is missing, short, of another
// format, empty, or has an index past the vertices.
std::shared_ptr<rt::Mesh> readMeshFile(const std::string& file);
// The same from the file's bytes; `shown` names it in errors, `name` becomes the mesh's.
std::shared_ptr<rt::Mesh> readMeshData(const std::string& data, const std::string& shown, const std::string& name);
// The file's bytes for a mesh.
std::string meshFileBytes(const rt::Mesh& mesh);
// Throws std::runtime_error naming the file when it cannot be written.
void writeMeshFile(const std::string& file, const rt::Mesh& mesh);

} // namespace jelly
