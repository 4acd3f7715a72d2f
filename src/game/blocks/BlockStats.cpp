// The --stats line of the blocks: live blocks and loose cubes, now and at
// their peak (sampled once per frame, after the frame's destroys), and the
// coins the blocks paid with what the run's counter still holds, so that a
// bot run can check the bank: bank growth = paid - still in the counter -
// spent on upgrades.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "core/Controllers.h"
#include "core/IGameRun.h"
#include "data/CurrencySO.h"
#include "data/DataManager.h"
#include "engine/Module.h"
#include "engine/Transform.h"
#include "game/blocks/Block3D.h"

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
    const Data::DataManager* data = BaseCore::Controllers::Data.Get();
    // Only the part the bank does not hold yet: a run lost just before the
    // exit has been claimed but not cleared.
    const Data::CurrencySO* coins = data ? data->RunCoins() : nullptr;
    const double counter = coins ? std::max(0.0, coins->Count() - data->Claimed()) : 0.0;
    char line[240];
    std::snprintf(
        line, sizeof line,
        "blocks: live %d, peak %d, broken %d; loose cubes: live %d, peak %d; coins paid by blocks %.0f, in the run's "
        "counter %.0f, spent on upgrades %.0f",
        Block3D::LiveCount(), _peakBlocks, Block3D::BrokenCount(), _cubes, _peakCubes, Block3D::CoinsPaid(),
        double(counter), Data::DataManager::CoinsSpentOnUpgrades());
    return line;
  }

 private:
  // Loose cubes gather under the game controller's cubes parent until the
  // cleaner or a reload returns them to the pool.
  static int LooseCubes() {
    const BaseCore::IGameRun* game = BaseCore::Controllers::GameRun();
    const Engine::Transform* parent = game ? game->CubesParent() : nullptr;
    return parent ? parent->childCount() : 0;
  }
  int _peakBlocks = 0, _cubes = 0, _peakCubes = 0;
};

Engine::ModuleRegistrar s_registrar("block-stats", 950,
                                    [](Engine::Runtime&) { return std::make_unique<BlockStats>(); });

}  // namespace
}  // namespace Game
