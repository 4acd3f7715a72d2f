#pragma once
// A piece of a boss's body (its head, shell, crest or tower: a voxel model)
// standing on one of its blocks. When that block breaks, the piece bursts
// into its voxels with it, so the boss's silhouette comes apart as its
// blocks go. On the piece's own object, with a VoxelRenderer, a
// BlockBuilder (its _model: that renderer) and a BlockSplitter; the piece is
// a child of its block, so it also goes wherever the block goes.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Reflection.h"

class BlockBuilder;
class BlockSplitter;

namespace Game {

class Block3D;

class BossPart : public Engine::Component {
 public:
  Engine::Ref<Block3D> _block;  // the block it stands on

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

  // Bursts the piece into loose cubes and hides it (once).
  void Burst();
  bool IsBurst() const { return _burst; }

  static void Reflect(Engine::ClassBuilder<BossPart>& b) { b.Field("_block", &BossPart::_block); }

 private:
  Engine::Ref<BlockBuilder> _builder;
  Engine::Ref<BlockSplitter> _splitter;
  Engine::Ref<Block3D> _subscribed;
  bool _burst = false;
};

}  // namespace Game
