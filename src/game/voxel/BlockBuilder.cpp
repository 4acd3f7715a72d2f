/*
 * Fills one list of cube records by one of three routes, each of which empties the list first, so
 * an object can be filled again. InitCount walks CubeLoop's shells, InitVolume steps through a
 * box, and InitModel turns voxels into records. Positions end up in this object's local space,
 * where RecordBounds and BlockSplitter read them, so one of the three must run before a burst has
 * any cubes.
 */
#include "game/voxel/BlockBuilder.h"

#include "engine/Transform.h"

CD_REGISTER_COMPONENT(BlockBuilder);

namespace {
constexpr size_t kCountRecords = 125;
}

void BlockBuilder::Awake() {
  _cubesTotal.reserve(kCountRecords);
  for (int size : {1, 3, 5}) _cubeLoop.GetLoop(size, _cubeType);  // the shared loops are made once, here
}

// Points into CubeLoop's shared tables: sizes 0 to 15 keep their own slot, while other sizes share
// one that the next such call overwrites.
void BlockBuilder::SetLevel(int newSize, bool) {
  _level = newSize;
  _currentLoop = &_cubeLoop.GetLoop(newSize, _cubeType);
}

void BlockBuilder::AddCube(Engine::Material*, const Engine::IVec3& cell, int index, bool) {
  Cube cube;
  cube.Index = index;
  cube.CellPosition = cell;
  // Half a cell up rests the bottom layer on y = 0: at 0.15, cell (1, 2, -1) lands on (0.15,
  // 0.375, -0.15).
  cube.NeedLocalPosition =
      Engine::Vec3(static_cast<float>(cell.x), static_cast<float>(cell.y) + 0.5f, static_cast<float>(cell.z)) *
      _cubeSize;
  _cubesTotal.push_back(cube);
}

void BlockBuilder::AddCubePosition(const Engine::Vec3& position) {
  Cube cube;
  cube.NeedLocalPosition = position;
  _cubesTotal.push_back(cube);
}

void BlockBuilder::InitCount(int cubesCount, Engine::Material* material) {
  _cubesTotal.clear();
  _cubesTotal.reserve(kCountRecords);
  _cubesMaterial = material;
  _cubesColor = material ? material->color : Engine::Color();
  _level = 1;
  SetLevel(1, true);
  size_t i = 0;
  // Loops 1, 3 and 5 hold 1, 26 and 98 cells, so the 125 steps end exactly with loop 5.
  for (int idx = 0; idx < 125; ++idx) {
    AddCube(material, (*_currentLoop)[i], idx, false);
    if (i + 1 == _currentLoop->size()) {
      SetLevel(_level + 2, true);
      i = 0;
    } else {
      ++i;
    }
  }
  // The last step has already moved on to size 7, so this points back at loop 5.
  _currentLoop = &_cubeLoop.GetLoop(5, _cubeType);
  _cubesCount = cubesCount;
}

void BlockBuilder::InitVolume(Engine::Material* material) {
  _cubesTotal.clear();
  _cubesMaterial = material;
  _cubesColor = material ? material->color : Engine::Color();
  const Engine::BoxCollider* volume = _volume.Get();
  const Engine::Vec3 size = volume ? volume->size() : Engine::Vec3(0.0f);
  const Engine::Vec3 c = volume ? volume->center() : Engine::Vec3(0.0f);
  const float half = _cubeSize / 2;
  // A step of zero would never reach the far face.
  if (_cubeSize > 0) {
    // Starts half a cube in from the low face: a side of 0.45 at 0.15 gives -0.15, 0 and 0.15. A
    // side no longer than half a cube gives no records.
    for (float x = half - size.x / 2; x < size.x / 2; x += _cubeSize)
      for (float y = half - size.y / 2; y < size.y / 2; y += _cubeSize)
        for (float z = half - size.z / 2; z < size.z / 2; z += _cubeSize) AddCubePosition(Engine::Vec3(x, y, z) + c);
  }
  _cubesCount = static_cast<int>(_cubesTotal.size());
}

void BlockBuilder::InitModel() {
  _cubesTotal.clear();
  _cubesMaterial = nullptr;
  _cubesColor = Engine::Color();
  const Engine::VoxelRenderer* renderer = _model.Get();
  const Engine::VoxelModel::Model* model = renderer ? renderer->shownModel() : nullptr;
  if (model) {
    // Through world space, so the renderer may sit on a child or a parent.
    const Engine::Mat4 toBuilder = transform()->worldToLocalMatrix() * renderer->transform()->localToWorldMatrix();
    _cubesTotal.reserve(model->voxels.size());
    for (const Engine::VoxelModel::Voxel& v : model->voxels) {
      Cube cube;
      cube.Index = static_cast<int>(_cubesTotal.size());
      cube.CellPosition = v.cell;
      cube.NeedLocalPosition = Engine::Vec3(toBuilder * Engine::Vec4(renderer->CellCenter(v.cell), 1.0f));
      cube.HasColor = true;
      cube.Color = v.color;
      _cubesTotal.push_back(cube);
    }
  }
  _cubesCount = static_cast<int>(_cubesTotal.size());
}

void BlockBuilder::RecordBounds(Engine::Vec3& min, Engine::Vec3& max) const {
  min = max = Engine::Vec3(0.0f);
  for (size_t i = 0; i < _cubesTotal.size(); ++i) {
    const Engine::Vec3& p = _cubesTotal[i].NeedLocalPosition;
    // The first record seeds both corners; growing from zero would stretch the box to the origin.
    min = i == 0 ? p : glm::min(min, p);
    max = i == 0 ? p : glm::max(max, p);
  }
}
