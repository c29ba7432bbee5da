// The binary mesh files of the generated jelly shapes, track pieces and terrain
// ("<resource path>.mesh"), loadable as rt::Mesh assets so a JellyStateSO's _mesh
// names one by path: "meshes/jelly/star". Little-endian:
//
//   "JRMESH" 0 2       magic and format version (8 bytes)
//   u32 vertexCount, u32 indexCount, u32 streams (1 normals, 2 uvs, 4 colours,
//                      8 normals computed from the triangles, not stored)
//   f32 positions[3 * vertexCount], then the streams present in that order
//   (normals 3, uvs 2, colours 4 floats per vertex), then the indices, each as its
//   difference from the one before (wrapping): u16 when vertexCount <= 65536, else u32.
//
// Version 1 files (streams 1, 2 and 4 only, plain u32 indices) still read. Every
// value read is the one written, bit for bit: the normals left out are the ones the
// reader computes from the same positions and triangles.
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
// The file's bytes for a mesh (the newest version).
std::string meshFileBytes(const rt::Mesh& mesh);
// Throws std::runtime_error naming the file when it cannot be written.
void writeMeshFile(const std::string& file, const rt::Mesh& mesh);

} // namespace jelly
