// The --stats line of the blocks: live blocks and loose cubes, now and at
// their peak. Sampled once per frame, after the frame's destroys.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "core/Controllers.h"
#include "engine/Module.h"
#include "engine/Transform.h"
#include "game/blocks/Block3D.h"
#include "game/play/GameController.h"

namespace Game {
namespace {

class BlockStats : public Engine::Module {
 public:
  void EndFrame() override {
    _peakBlocks = std::max(_peakBlocks, Block3D::LiveCount());
    _cubes = LooseCubes();
    _peakCubes = std::max(_peakCubes, _cubes);
  }
  std::string StatsReport() override {
    char line[160];
    std::snprintf(line, sizeof line, "blocks: live %d, peak %d; loose cubes: live %d, peak %d", Block3D::LiveCount(),
                  _peakBlocks, _cubes, _peakCubes);
    return line;
  }

 private:
  // Loose cubes gather under the game controller's cubes parent until the
  // cleaner or a reload returns them to the pool.
  static int LooseCubes() {
    const GameController* game = BaseCore::Controllers::Game.Get();
    const Engine::Transform* parent = game ? game->CubesParent() : nullptr;
    return parent ? parent->childCount() : 0;
  }
  int _peakBlocks = 0, _cubes = 0, _peakCubes = 0;
};

Engine::ModuleRegistrar s_registrar("block-stats", 950, [](Engine::Runtime&) { return std::make_unique<BlockStats>(); });

}  // namespace
}  // namespace Game
