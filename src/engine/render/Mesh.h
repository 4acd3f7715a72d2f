#pragma once
// Triangle meshes. Built-in meshes "Cube" (1 unit, centred), "Quad" (1 unit
// in the x-y plane, facing -z), "Plane" (10 x 10 units in the x-z plane,
// facing up) and "Sphere" (diameter 1) are made in code; others are designer
// data in assets/meshes/<Name>.json:
//
//   {"boxes": [{"center": [0, 0.5, 0], "size": [1, 1, 1]}, ...]}
// or
//   {"vertices": [[x, y, z], ...], "triangles": [0, 1, 2, ...],
//    "uvs": [[u, v], ...] (optional), "normals": [[x, y, z], ...] (optional)}
//
// Triangles are listed clockwise as seen from outside (the renderer's front
// faces). Meshes keep their data on the CPU; the renderer uploads them on
// first draw.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Resource.h"

namespace Engine {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
  // Multiplied into the renderer's colour (RGBA bytes); voxel models carry
  // their palette here, every other mesh leaves it white.
  uint8_t color[4] = {255, 255, 255, 255};
  float emission = 0.0f;  // 1: drawn unlit (glowing palette entries)
};

class Mesh : public Resource {
 public:
  static const char* ResourceFolder() { return "meshes"; }

  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;
  Vec3 boundsMin{0.0f}, boundsMax{0.0f};
  // Vertices carry their own colours or emission (voxel models): the
  // renderer then never draws the mesh from its welded corners.
  bool vertexColors = false;

  // Recomputes the bounds after the vertices change.
  void RecalculateBounds();
  // Appends an axis-aligned box (24 vertices, 12 triangles).
  void AddBox(const Vec3& center, const Vec3& size);
  // Radius of the bounding sphere about the local origin.
  float BoundingRadius() const;

  static std::unique_ptr<Mesh> MakeCube();
  static std::unique_ptr<Mesh> MakeQuad();
  static std::unique_ptr<Mesh> MakePlane();
  static std::unique_ptr<Mesh> MakeSphere(int segments = 16, int rings = 12);

  // Owned by the renderer: GL names of the uploaded buffers and the GL
  // context they belong to (0: not uploaded; a new context uploads again).
  mutable uint32_t gpuVao = 0, gpuVbo = 0, gpuIbo = 0;
  mutable uint32_t gpuContext = 0;
  // Positions-only copy with shared corners, for the shadow pass (a cube
  // has 8 corners but 24 lit vertices).
  mutable uint32_t gpuDepthVao = 0, gpuDepthVbo = 0, gpuDepthIbo = 0;
  mutable int32_t gpuDepthIndexCount = 0;
  mutable bool gpuFlat = false;  // every vertex has its face's normal
};

}  // namespace Engine
