/*
 * Lays a line's blocks as a sequence that resumes once per frame, and takes them back when the
 * line is recycled. Each enable draws the mirroring anew, and SpawnBlocksSequence reads that flag
 * and the stored progress at every cell, so both should be set before laying starts.
 */
#include "game/blocks/BlockLine.h"

#include "common/RixPool.h"
#include "core/BlockType.h"
#include "core/Controllers.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/ScratchVector.h"
#include "engine/Transform.h"
#include "game/blocks/Block3D.h"
#include "game/blocks/BlockFactory.h"

namespace Game {

CD_REGISTER_COMPONENT(BlockLine);

void BlockLine::OnEnable() {
  // A pooled line is drawn again every time it is laid.
  _mirrored = _mirror && Engine::Random::value() > 0.5f;
}

void BlockLine::SetProgress(float progress) { _currentProgress = progress; }

Engine::Sequence BlockLine::SpawnBlocksSequence(float /*progress*/) {
  ++LinesLaid;
  for (size_t i = 0; i < _cells.size(); ++i) {
    // Looked up again for each cell, since a frame passes between blocks.
    BlockFactory* factory = BaseCore::Controllers::BlockFactory.Get();
    Engine::Transform* cell = _cells[i].Get();
    if (!factory || !cell) continue;
    Engine::Transform* self = transform();
    Engine::Vec3 local = self->InverseTransformPoint(cell->position());
    // Flipping in the line's own space keeps the mirroring right however the line is turned: a
    // cell at x = 2 goes to x = -2.
    if (_mirrored) local.x = -local.x;
    if (factory->SpawnBlock(self->TransformPoint(local), BaseCore::BlockType::Simple, _currentProgress, self))
      ++BlocksLaid;
    co_await Engine::NextFrame();
  }
}

void BlockLine::SpawnBlocks(float progress) { StartSequence(SpawnBlocksSequence(progress)); }

void BlockLine::ReturnBlocksUnder(Engine::Transform* root) {
  // Collect first: returning a block takes it out of the children.
  Engine::ScratchVector<Engine::GameObject*, BlockLine> returning;
  for (Engine::Transform* child : root->children()) {
    if (child->gameObject()->GetComponent<Block3D>()) returning->push_back(child->gameObject());
    else
      for (Engine::Transform* grandchild : child->children())
        if (grandchild->gameObject()->GetComponent<Block3D>()) returning->push_back(grandchild->gameObject());
  }
  for (Engine::GameObject* block : *returning) SimplePool::RixPool::ReturnObject(block);
}

void BlockLine::Recycle() {
  // Stopped first, so a line still being laid cannot gain blocks after its others were returned.
  StopAllSequences();
  ReturnBlocksUnder(transform());
  SimplePool::RixPool::ReturnObject(gameObject());
}

}  // namespace Game
