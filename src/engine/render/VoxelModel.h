#pragma once
// Voxel art: models from .vox files (assets/models/<Name>.vox) and the
// component that draws one.
//
// A VoxelModel is one file, loaded once by the "models" folder loader
// (headless too). Each model in it is meshed at load: one quad per voxel
// face that does not touch another voxel, palette colours (darkened a little
// in the corners where voxels meet) as vertex colours, glowing palette
// entries drawn unlit. Axes: the file's z (up) is the game's y, the file's y
// is the game's forward z; one voxel is one unit of the mesh, with the
// model's grid corner at the mesh origin.
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Reflection.h"
#include "engine/Resource.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Registry.h"

namespace Engine {

struct VoxFile;
struct VoxModelData;

class VoxelModel : public Resource {
 public:
  static const char* ResourceFolder() { return "models"; }

  // One drawn voxel, in the game's axes.
  struct Voxel {
    IVec3 cell;
    Color color;
  };
  struct Model {
    IVec3 size{0};               // voxels along x, y (up), z (forward)
    std::unique_ptr<Mesh> mesh;  // shared by every renderer showing it
    std::vector<Voxel> voxels;   // for bursts: where the cubes are, in their colours
  };

  // The faces all models of one file may mesh to. With the parser's limit
  // on voxels (VoxFile::kMaxVoxels) this bounds what a file costs to load:
  // at most 184 MiB of meshes (four 40-byte vertices and six indices a
  // face; the GPU copy is as big), 64 MiB of voxel records (28 bytes here,
  // 4 in the parse), 16 MiB of grid while one model is meshed, plus the
  // file's bytes. More is a load error.
  static constexpr size_t kMaxFaces = size_t{1} << 20;

  int modelCount() const { return static_cast<int>(_models.size()); }
  // Null when `index` is not a model of the file.
  const Model* model(int index) const {
    return index >= 0 && index < modelCount() ? &_models[static_cast<size_t>(index)] : nullptr;
  }

  // `file` names the source in error messages.
  static std::unique_ptr<VoxelModel> FromFile(const VoxFile& vox, const std::string& file);
  // The mesh of one model of a parsed file (also used by tests).
  static std::unique_ptr<Mesh> BuildMesh(const VoxModelData& data, const VoxFile& vox);

 private:
  std::vector<Model> _models;
};

// Draws one model of a VoxelModel on its object. Every renderer of the same
// model and material shares one mesh and is drawn in one instanced call
// with the mesh renderers (see GLRenderer.cpp). Designer data:
//   {"type": "VoxelRenderer", "model": "vehicle/Hull", "index": 0,
//    "voxelSize": 0.15, "anchor": [0.5, 0, 0.5], "material": "Voxel",
//    "castShadows": true, "receiveShadows": true}
// `anchor` is the point of the model's box that sits on the object's origin,
// as fractions of its size (the default is the middle of its bottom face).
class VoxelRenderer : public Component {
 public:
  VoxelModel* model = nullptr;
  int index = 0;
  float voxelSize = 0.1f;
  Vec3 anchor{0.5f, 0.0f, 0.5f};
  Material* sharedMaterial = nullptr;  // null: the default white material
  bool castShadows = true;
  bool receiveShadows = true;

  static void Reflect(ClassBuilder<VoxelRenderer>& b);

  const VoxelModel::Model* shownModel() const { return model ? model->model(index) : nullptr; }
  const Mesh* mesh() const {
    const VoxelModel::Model* m = shownModel();
    return m ? m->mesh.get() : nullptr;
  }
  const Material* drawMaterial() const { return sharedMaterial ? sharedMaterial : Material::Default(); }
  // Mesh units (voxels from the grid corner) to the object's local space.
  Mat4 MeshToLocal() const;
  // The centre of a voxel cell in the object's local space.
  Vec3 CellCenter(const IVec3& cell) const;

  // A tint multiplied into the palette colours for this renderer only (the
  // mesh and the batch stay shared); without one, the material's colour.
  Color GetColor() const { return _hasColor ? _color : drawMaterial()->color; }
  void SetColor(const Color& c) {
    _color = c;
    _hasColor = true;
  }

  // A model index the file does not hold, or a voxel size that is not
  // positive, stops loading naming the field.
  bool ValidateData(std::string& field, std::string& problem) const override;
  void OnEnable() override { Registry<VoxelRenderer>::Add(this); }
  void OnDisable() override { Registry<VoxelRenderer>::Remove(this); }

 private:
  friend class Registry<VoxelRenderer>;
  int _registryIndex = -1;
  bool _hasColor = false;
  Color _color;
};

}  // namespace Engine
