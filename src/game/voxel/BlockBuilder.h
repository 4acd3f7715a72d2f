#pragma once
// Where the cubes of a voxel body sit: one record per cube, in the builder's
// local space. Blocks fill 125 records by count (a 5 x 5 x 5 cube on the
// builder's origin, loop by loop); bonus lines fill a grid over a box
// volume; the vehicle's parts take one record per voxel of their voxel model
// (`_model`), at the drawn voxel and in its colour. The builder makes no
// objects: its splitter turns the records into flying cubes when the object
// breaks.
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Reflection.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/VoxelModel.h"
#include "game/voxel/Cube.h"
#include "game/voxel/CubeLoop.h"

class BlockBuilder : public Engine::Component {
 public:
  Engine::Ref<Engine::BoxCollider> _volume;
  Engine::Ref<Engine::VoxelRenderer> _model;
  float _cubeSize = 0.15f;
  int _cubeType = 1;

  // Room for InitCount's records from the start: a pooled block warmed
  // with the scene then fills them in play without allocating.
  void Awake() override;
  // Always 125 records (loops 1, 3 and 5), whatever cubesCount is; the
  // count is what CubesCount then reports.
  void InitCount(int cubesCount, Engine::Material* material);
  // A grid of cubes filling the volume box (steps accumulate in single precision).
  void InitVolume(Engine::Material* material);
  // One record per voxel of `_model`, at the voxel's centre as it is drawn
  // now (in this builder's space), in its palette colour. No model: none.
  void InitModel();
  // The box around the records' centres, in this builder's space (zero
  // when there are none): where a burst of them is centred.
  void RecordBounds(Engine::Vec3& min, Engine::Vec3& max) const;
  void SetLevel(int newSize, bool updateSize);
  void AddCube(Engine::Material* material, const Engine::IVec3& cell, int index, bool addObject);
  void AddCubePosition(const Engine::Vec3& position);

  Engine::BoxCollider* Volume() const { return _volume.Get(); }
  const std::vector<Cube>& Cubes() const { return _cubesTotal; }
  int CubesCount() const { return _cubesCount; }
  Engine::Material* Material() const { return _cubesMaterial; }
  const Engine::Color& CubesColor() const { return _cubesColor; }

  static void Reflect(Engine::ClassBuilder<BlockBuilder>& b) {
    b.Field("_volume", &BlockBuilder::_volume, Engine::kMayBeEmpty)
        .Field("_model", &BlockBuilder::_model, Engine::kMayBeEmpty)
        .Field("_cubeSize", &BlockBuilder::_cubeSize)
        .Field("_cubeType", &BlockBuilder::_cubeType);
  }

 private:
  CubeLoop _cubeLoop;
  int _level = 1;
  const std::vector<Engine::IVec3>* _currentLoop = nullptr;  // CubeLoop's own copy: never copied
  std::vector<Cube> _cubesTotal;
  int _cubesCount = 0;
  Engine::Material* _cubesMaterial = nullptr;
  Engine::Color _cubesColor;
};
