/*
 * Builds triangle meshes, as vertex and index lists, from built-in shape names or from JSON
 * holding either boxes or raw vertices and triangles. Boxes, the quad and the plane are put
 * together from single quads, while the sphere and raw triangles fill the lists themselves. Each
 * path finishes by recomputing the stored bounds, which the bounding radius is derived from.
 * Triangles wind clockwise seen from outside, and the flat normals rely on that.
 */
#include "engine/render/Mesh.h"

#include <nlohmann/json.hpp>

#include "engine/Assets.h"
#include "engine/DataError.h"

namespace Engine {

namespace {
// Adds a quad with corners a, b, c, d listed clockwise as seen from outside.
void AddFace(Mesh& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
  // Taken before the pushes, so the indices point at this quad's own vertices. For a second quad
  // base is 4 and the triangles are 4, 5, 6 and 4, 6, 7.
  uint32_t base = static_cast<uint32_t>(m.vertices.size());
  m.vertices.push_back({a, n, {0, 0}});
  m.vertices.push_back({b, n, {0, 1}});
  m.vertices.push_back({c, n, {1, 1}});
  m.vertices.push_back({d, n, {1, 0}});
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

Vec3 ReadVec3(const nlohmann::json& v, const std::string& file, const std::string& field) {
  if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
    throw DataError(file, "", field, "expected [x, y, z]");
  return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

std::unique_ptr<Resource> LoadMesh(const std::string& name) {
  // Built-in names are tested first, so a file such as meshes/Cube.json would not be read.
  if (name == "Cube") return Mesh::MakeCube();
  if (name == "Quad") return Mesh::MakeQuad();
  if (name == "Plane") return Mesh::MakePlane();
  if (name == "Sphere") return Mesh::MakeSphere();
  std::string rel = "meshes/" + name + ".json";
  nlohmann::json j;
  Assets::ReadJson(rel, j);
  std::string file = Assets::Find(rel);
  auto m = std::make_unique<Mesh>();
  if (!j.is_object()) throw DataError(file, "", "", "a mesh is a JSON object with \"boxes\" or \"vertices\"");
  // When a file has both "boxes" and "vertices", the boxes win and the vertices are not looked at.
  if (j.contains("boxes")) {
    const auto& boxes = j["boxes"];
    if (!boxes.is_array() || boxes.empty()) throw DataError(file, "", "boxes", "expected a list of boxes");
    for (size_t i = 0; i < boxes.size(); ++i) {
      std::string f = "boxes[" + std::to_string(i) + "]";
      if (!boxes[i].is_object() || !boxes[i].contains("size"))
        throw DataError(file, "", f, "a box needs \"size\" (and \"center\")");
      Vec3 c = boxes[i].contains("center") ? ReadVec3(boxes[i]["center"], file, f + ".center") : Vec3(0.0f);
      Vec3 s = ReadVec3(boxes[i]["size"], file, f + ".size");
      // Appends to what is already there, so all boxes end up in one mesh.
      m->AddBox(c, s);
    }
  } else if (j.contains("vertices")) {
    const auto& v = j["vertices"];
    if (!v.is_array() || v.size() < 3) throw DataError(file, "", "vertices", "expected at least three [x, y, z]");
    if (!j.contains("triangles") || !j["triangles"].is_array() || j["triangles"].size() % 3 != 0 ||
        j["triangles"].empty())
      throw DataError(file, "", "triangles", "expected vertex indices, three per triangle");
    std::vector<Vec3> pos;
    for (size_t i = 0; i < v.size(); ++i) pos.push_back(ReadVec3(v[i], file, "vertices[" + std::to_string(i) + "]"));
    std::vector<uint32_t> tri;
    for (size_t i = 0; i < j["triangles"].size(); ++i) {
      const auto& t = j["triangles"][i];
      // Compared as signed 64-bit before the narrowing below, so a negative index is caught rather
      // than wrapping to a large one. With 4 positions, 0 to 3 pass.
      if (!t.is_number_integer() || t.get<int64_t>() < 0 || t.get<int64_t>() >= static_cast<int64_t>(pos.size()))
        throw DataError(file, "", "triangles[" + std::to_string(i) + "]",
                        "expected a vertex index below " + std::to_string(pos.size()));
      tri.push_back(t.get<uint32_t>());
    }
    bool hasNormals = j.contains("normals");
    bool hasUvs = j.contains("uvs");
    if (hasNormals && (!j["normals"].is_array() || j["normals"].size() != pos.size()))
      throw DataError(file, "", "normals", "expected one normal per vertex");
    if (hasUvs && (!j["uvs"].is_array() || j["uvs"].size() != pos.size()))
      throw DataError(file, "", "uvs", "expected one [u, v] per vertex");
    // Given normals belong to vertices, so triangles can share vertices and the file's indices are
    // used unchanged.
    if (hasNormals) {
      for (size_t i = 0; i < pos.size(); ++i) {
        Vec2 uv(0.0f);
        if (hasUvs) {
          const auto& u = j["uvs"][i];
          if (!u.is_array() || u.size() != 2 || !u[0].is_number() || !u[1].is_number())
            throw DataError(file, "", "uvs[" + std::to_string(i) + "]", "expected [u, v]");
          uv = {u[0].get<float>(), u[1].get<float>()};
        }
        m->vertices.push_back(
            {pos[i], glm::normalize(ReadVec3(j["normals"][i], file, "normals[" + std::to_string(i) + "]")), uv});
      }
      m->indices = tri;
    } else {
      // Flat shading: every triangle gets its own three vertices.
      for (size_t t = 0; t < tri.size(); t += 3) {
        Vec3 a = pos[tri[t]], b = pos[tri[t + 1]], c = pos[tri[t + 2]];
        // For a = (0,0,0), b = (0,1,0), c = (1,1,0) this gives (0,0,-1), facing a viewer on the -z
        // side who sees the corners run clockwise.
        Vec3 n = glm::cross(b - a, c - a);  // clockwise seen from outside points out
        float len = glm::length(n);
        // A triangle with no area has a zero cross product; it gets an up normal instead of a
        // division by zero.
        n = len > 0 ? n / len : Vec3(0, 1, 0);
        for (size_t k = 0; k < 3; ++k) {
          Vec2 uv(0.0f);
          if (hasUvs) {
            const auto& u = j["uvs"][tri[t + k]];
            if (u.is_array() && u.size() == 2 && u[0].is_number() && u[1].is_number())
              uv = {u[0].get<float>(), u[1].get<float>()};
          }
          // The index must be pushed before the vertex, because the current size is the slot the
          // vertex is about to take. A quad of two triangles grows from 4 positions to 6 vertices
          // here.
          m->indices.push_back(static_cast<uint32_t>(m->vertices.size()));
          m->vertices.push_back({pos[tri[t + k]], n, uv});
        }
      }
    }
  } else {
    throw DataError(file, "", "", "a mesh needs \"boxes\" or \"vertices\" and \"triangles\"");
  }
  m->RecalculateBounds();
  return m;
}

const bool kRegistered = [] {
  Assets::RegisterFolder("meshes", LoadMesh);
  return true;
}();
}  // namespace

// Must run again after vertices change, since the bounds are stored and not computed on demand. An
// empty mesh gets zero bounds at the origin.
void Mesh::RecalculateBounds() {
  (void)kRegistered;
  if (vertices.empty()) {
    boundsMin = boundsMax = Vec3(0.0f);
    return;
  }
  // Starting from a real vertex rather than zero keeps the origin out of the box when the mesh
  // lies away from it.
  boundsMin = boundsMax = vertices[0].position;
  for (const MeshVertex& v : vertices) {
    boundsMin = glm::min(boundsMin, v.position);
    boundsMax = glm::max(boundsMax, v.position);
  }
}

// Measured from the mesh's local origin, not from the centre of its bounds, so an off-centre mesh
// gets a larger radius. The unit cube gives the length of (0.5, 0.5, 0.5), about 0.866.
float Mesh::BoundingRadius() const { return glm::length(glm::max(glm::abs(boundsMin), glm::abs(boundsMax))); }

void Mesh::AddBox(const Vec3& c, const Vec3& size) {
  Vec3 h = size * 0.5f;
  // Maps signs to corners: with centre (0,1,0) and size (2,2,2), P(-1,-1,-1) is (-1,0,-1). Faces
  // do not share corners, as each needs its own normal, so a box adds 24 vertices and 36 indices.
  auto P = [&](float x, float y, float z) { return c + Vec3(x * h.x, y * h.y, z * h.z); };
  // Each face: corners clockwise seen from outside.
  AddFace(*this, P(-1, -1, -1), P(-1, 1, -1), P(1, 1, -1), P(1, -1, -1), {0, 0, -1});  // back (-z, facing camera)
  AddFace(*this, P(1, -1, 1), P(1, 1, 1), P(-1, 1, 1), P(-1, -1, 1), {0, 0, 1});
  AddFace(*this, P(-1, -1, 1), P(-1, 1, 1), P(-1, 1, -1), P(-1, -1, -1), {-1, 0, 0});
  AddFace(*this, P(1, -1, -1), P(1, 1, -1), P(1, 1, 1), P(1, -1, 1), {1, 0, 0});
  AddFace(*this, P(-1, 1, -1), P(-1, 1, 1), P(1, 1, 1), P(1, 1, -1), {0, 1, 0});
  AddFace(*this, P(-1, -1, 1), P(-1, -1, -1), P(1, -1, -1), P(1, -1, 1), {0, -1, 0});
  RecalculateBounds();
}

std::unique_ptr<Mesh> Mesh::MakeCube() {
  auto m = std::make_unique<Mesh>();
  m->AddBox(Vec3(0.0f), Vec3(1.0f));
  return m;
}

std::unique_ptr<Mesh> Mesh::MakeQuad() {
  auto m = std::make_unique<Mesh>();
  // One unit wide and high, centred on the origin and wound for one side only, facing -z.
  AddFace(*m, {-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}, {0, 0, -1});
  m->RecalculateBounds();
  return m;
}

std::unique_ptr<Mesh> Mesh::MakePlane() {
  auto m = std::make_unique<Mesh>();
  // Ten units on a side at y = 0, facing up.
  AddFace(*m, {-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}, {0, 1, 0});
  m->RecalculateBounds();
  return m;
}

// Both counts must be at least 1, as they are divisors. Rows run from the bottom pole (v = 0) to
// the top (v = 1).
std::unique_ptr<Mesh> Mesh::MakeSphere(int segments, int rings) {
  auto m = std::make_unique<Mesh>();
  for (int r = 0; r <= rings; ++r) {
    float v = static_cast<float>(r) / static_cast<float>(rings);
    float phi = v * 3.14159265f;
    // The last column repeats the first one's position with u = 1, so the texture does not run
    // backwards across the seam.
    for (int s = 0; s <= segments; ++s) {
      float u = static_cast<float>(s) / static_cast<float>(segments);
      float theta = u * 6.2831853f;
      Vec3 n(std::sin(phi) * std::cos(theta), -std::cos(phi), std::sin(phi) * std::sin(theta));
      // n has unit length, so it serves as the normal and, halved, as a point on a sphere of
      // radius 0.5.
      m->vertices.push_back({n * 0.5f, n, {u, v}});
    }
  }
  uint32_t row = static_cast<uint32_t>(segments + 1);
  for (uint32_t r = 0; r < static_cast<uint32_t>(rings); ++r)
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
      // a and d lie on the lower row, b and c above them. With 4 segments row is 5, so r = 1, s =
      // 2 gives a = 7, b = 12, c = 13, d = 8.
      uint32_t a = r * row + s, b = a + row, c = b + 1, d = a + 1;
      for (uint32_t i : {a, b, c, a, c, d}) m->indices.push_back(i);
    }
  m->RecalculateBounds();
  return m;
}

}  // namespace Engine
