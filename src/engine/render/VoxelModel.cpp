#include "engine/render/VoxelModel.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/Assets.h"
#include "engine/DataError.h"
#include "engine/render/VoxFile.h"

namespace Engine {

CD_REGISTER_COMPONENT(VoxelRenderer);

namespace {

// The six faces of a unit cell: outward normal and corners listed clockwise
// as seen from outside (the renderer's front faces), as Mesh::AddBox does.
struct FaceDef {
  // Exactly one component is non-zero; BuildMesh relies on it to find the two axes along the face.
  IVec3 normal;
  IVec3 corners[4];
};
constexpr FaceDef kFaces[6] = {
    {{0, 0, -1}, {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}},
    {{0, 0, 1}, {{1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {0, 0, 1}}},
    {{-1, 0, 0}, {{0, 0, 1}, {0, 1, 1}, {0, 1, 0}, {0, 0, 0}}},
    {{1, 0, 0}, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}},
    {{0, 1, 0}, {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}}},
    {{0, -1, 0}, {{0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {1, 0, 1}}},
};
constexpr Vec2 kFaceUv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
// Light left at a corner with 0..3 of its three outside neighbours free.
constexpr float kCornerLight[4] = {0.62f, 0.76f, 0.89f, 1.0f};

// Palette index per cell, in the game's axes (file z up -> y, file y -> z),
// over the box its voxels fill (a model's declared size may be far larger:
// a few voxels in a 256-cube cost a few cells, not 16 million).
class Grid {
 public:
  explicit Grid(const VoxModelData& m) {
    if (m.voxels.empty()) return;
    _lo = IVec3(255);
    IVec3 hi(0);
    for (const VoxVoxel& v : m.voxels) {
      const IVec3 c(v.x, v.z, v.y);
      _lo = glm::min(_lo, c);
      hi = glm::max(hi, c);
    }
    _size = hi - _lo + IVec3(1);
    _cells.assign(static_cast<size_t>(_size.x) * _size.y * _size.z, 0);
    for (const VoxVoxel& v : m.voxels) _cells[Index(IVec3(v.x, v.z, v.y) - _lo)] = v.color;
  }
  // The filled box, in model cells: [lo, lo + size).
  const IVec3& lo() const { return _lo; }
  const IVec3& size() const { return _size; }
  uint8_t At(const IVec3& cell) const {
    const IVec3 c = cell - _lo;
    if (c.x < 0 || c.y < 0 || c.z < 0 || c.x >= _size.x || c.y >= _size.y || c.z >= _size.z) return 0;
    return _cells[Index(c)];
  }
  // Every filled cell in the order the mesh lists them (y, then z, then x).
  template <class F> void ForEachFilled(F&& f) const {
    for (int y = 0; y < _size.y; ++y)
      for (int z = 0; z < _size.z; ++z)
        for (int x = 0; x < _size.x; ++x)
          if (const uint8_t index = _cells[Index({x, y, z})]) f(_lo + IVec3(x, y, z), index);
  }
  // Faces the mesh of these cells has: those not against another voxel.
  size_t CountFaces() const {
    size_t n = 0;
    ForEachFilled([&](const IVec3& cell, uint8_t) {
      for (const FaceDef& f : kFaces) n += At(cell + f.normal) == 0;
    });
    return n;
  }

 private:
  size_t Index(const IVec3& c) const {
    return (static_cast<size_t>(c.y) * _size.z + static_cast<size_t>(c.z)) * _size.x + static_cast<size_t>(c.x);
  }
  IVec3 _lo{0}, _size{0};
  std::vector<uint8_t> _cells;
};

std::unique_ptr<Mesh> MeshOf(const Grid& grid, const VoxFile& vox, size_t faces);

uint8_t Scale(uint8_t v, float f) { return static_cast<uint8_t>(std::lround(static_cast<float>(v) * f)); }

std::unique_ptr<Resource> LoadVoxelModel(const std::string& name) {
  std::string rel = "models/" + name + ".vox";
  std::string bytes = Assets::ReadText(rel);  // throws, naming the file, when missing
  std::string file = Assets::Find(rel);
  auto model = VoxelModel::FromFile(VoxFile::Parse(bytes, file), file);
  model->SetName(name);
  return model;
}

// The initialiser runs for its side effect, the registration; BuildMesh names the constant so that
// it counts as used.
const bool kRegistered = [] {
  Assets::RegisterFolder("models", LoadVoxelModel);
  return true;
}();

}  // namespace

std::unique_ptr<Mesh> VoxelModel::BuildMesh(const VoxModelData& data, const VoxFile& vox) {
  Grid grid(data);
  return MeshOf(grid, vox, grid.CountFaces());
}

namespace {
std::unique_ptr<Mesh> MeshOf(const Grid& grid, const VoxFile& vox, size_t faces) {
  (void)kRegistered;
  auto mesh = std::make_unique<Mesh>();
  mesh->vertexColors = true;
  // Sized once: the lists never grow past what the face count allows.
  mesh->vertices.reserve(faces * 4);
  mesh->indices.reserve(faces * 6);
  grid.ForEachFilled([&](const IVec3& cell, uint8_t index) {
    const auto& rgba = vox.palette[index];
    const float emission = vox.emission[index];
    for (const FaceDef& f : kFaces) {
      const IVec3 out = cell + f.normal;
      if (grid.At(out) != 0) continue;  // touching another voxel: never seen
      // Corner shading from the three cells beside each corner in the
      // layer in front of the face: where voxels meet at an inside
      // corner, the light is less. Glowing voxels keep their colour.
      int light[4];
      for (int k = 0; k < 4; ++k) {
        IVec3 side1(0), side2(0);
        for (int axis = 0, found = 0; axis < 3; ++axis) {
          if (f.normal[axis] != 0) continue;
          IVec3& s = found++ == 0 ? side1 : side2;
          s[axis] = f.corners[k][axis] == 1 ? 1 : -1;
        }
        const bool a = grid.At(out + side1) != 0, b = grid.At(out + side2) != 0;
        const bool c = grid.At(out + side1 + side2) != 0;
        light[k] = a && b ? 0 : 3 - (a + b + c);
      }
      const uint32_t base = static_cast<uint32_t>(mesh->vertices.size());
      for (int k = 0; k < 4; ++k) {
        MeshVertex v;
        v.position = Vec3(cell + f.corners[k]);
        v.normal = Vec3(f.normal);
        v.uv = kFaceUv[k];
        const float shade = emission > 0 ? 1.0f : kCornerLight[light[k]];
        v.color[0] = Scale(rgba[0], shade);
        v.color[1] = Scale(rgba[1], shade);
        v.color[2] = Scale(rgba[2], shade);
        v.color[3] = rgba[3];
        v.emission = emission;
        mesh->vertices.push_back(v);
      }
      // Split the quad along the diagonal whose ends are alike, so the
      // shading does not crease across the face.
      static constexpr uint32_t kSplitA[6] = {0, 1, 2, 0, 2, 3}, kSplitB[6] = {1, 2, 3, 1, 3, 0};
      const bool flip = light[0] + light[2] < light[1] + light[3];
      for (uint32_t i : flip ? kSplitB : kSplitA) mesh->indices.push_back(base + i);
    }
  });
  mesh->RecalculateBounds();
  return mesh;
}
}  // namespace

std::unique_ptr<VoxelModel> VoxelModel::FromFile(const VoxFile& vox, const std::string& file) {
  auto out = std::make_unique<VoxelModel>();
  size_t faces = 0;
  for (size_t i = 0; i < vox.models.size(); ++i) {
    const VoxModelData& data = vox.models[i];
    const Grid grid(data);
    // Counted before anything is built: a legal file (a 256-cube
    // chequerboard) would otherwise mesh to 50 million faces, 9 GB.
    const size_t modelFaces = grid.CountFaces();
    faces += modelFaces;
    if (faces > kMaxFaces)
      throw DataError(file, "", "",
                      "model " + std::to_string(i) + " meshes to " + std::to_string(modelFaces) + " faces, " +
                          std::to_string(faces) + " in the file so far; a file may mesh to at most " +
                          std::to_string(kMaxFaces) + " faces");
    Model m;
    m.size = IVec3(data.sizeX, data.sizeZ, data.sizeY);
    m.mesh = MeshOf(grid, vox, modelFaces);
    m.mesh->SetName(file + "#" + std::to_string(i));
    m.voxels.reserve(data.voxels.size());
    for (const VoxVoxel& v : data.voxels) {
      const auto& c = vox.palette[v.color];
      m.voxels.push_back({IVec3(v.x, v.z, v.y), Color(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f)});
    }
    out->_models.push_back(std::move(m));
  }
  return out;
}

// ---- VoxelRenderer ------------------------------------------------------------------
void VoxelRenderer::Reflect(ClassBuilder<VoxelRenderer>& b) {
  b.Field("model", &VoxelRenderer::model)
      .Field("index", &VoxelRenderer::index)
      .Field("voxelSize", &VoxelRenderer::voxelSize)
      .Field("anchor", &VoxelRenderer::anchor)
      .Field("material", &VoxelRenderer::sharedMaterial, Engine::kMayBeEmpty)
      .Field("castShadows", &VoxelRenderer::castShadows)
      .Field("receiveShadows", &VoxelRenderer::receiveShadows);
}

bool VoxelRenderer::ValidateData(std::string& field, std::string& problem) const {
  // A renderer without a model passes; mesh() is then null.
  if (model && !shownModel()) {
    field = "index";
    problem = "model \"" + model->name() + "\" holds " + std::to_string(model->modelCount()) +
              " model(s); there is no model " + std::to_string(index);
    return false;
  }
  // Written as a negation so that NaN is refused too.
  if (!(voxelSize > 0.0f)) {
    field = "voxelSize";
    problem = "the edge of a voxel must be above 0";
    return false;
  }
  return true;
}

// Scales first, then shifts. With size (10, 4, 6), voxelSize 0.1 and the default anchor the shift
// is (-0.5, 0, -0.3), so mesh point (5, 0, 3) lands on the origin.
Mat4 VoxelRenderer::MeshToLocal() const {
  const VoxelModel::Model* m = shownModel();
  const Vec3 size = m ? Vec3(m->size) : Vec3(0.0f);
  return glm::scale(glm::translate(Mat4(1.0f), -anchor * size * voxelSize), Vec3(voxelSize));
}

Vec3 VoxelRenderer::CellCenter(const IVec3& cell) const {
  return Vec3(MeshToLocal() * Vec4(Vec3(cell) + Vec3(0.5f), 1.0f));
}

}  // namespace Engine
