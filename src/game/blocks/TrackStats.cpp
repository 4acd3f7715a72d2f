// The --stats line of the track: block lines laid (conveyors included), the
// blocks they and the conveyors made, blocks broken, bonus lines laid and
// gates driven through, since the program started.
#include <cstdio>
#include <memory>
#include <string>

#include "engine/Module.h"
#include "game/blocks/Block3D.h"
#include "game/blocks/BlockLine.h"
#include "game/blocks/BlockSpawner.h"
#include "game/blocks/BonusLine.h"

namespace Game {
namespace {

class TrackStats : public Engine::Module {
 public:
  std::string StatsReport() override {
    char line[200];
    std::snprintf(line, sizeof line,
                  "track: lines laid %lld, blocks laid %lld, blocks broken %lld, bonus lines %lld, gates taken %lld",
                  static_cast<long long>(BlockLine::LinesLaid), static_cast<long long>(BlockLine::BlocksLaid),
                  static_cast<long long>(Block3D::BrokenCount()), static_cast<long long>(BlockSpawner::TotalBonusLines),
                  static_cast<long long>(BonusLine::GatesTaken));
    return line;
  }
};

Engine::ModuleRegistrar s_registrar("track-stats", 951,
                                    [](Engine::Runtime&) { return std::make_unique<TrackStats>(); });

}  // namespace
}  // namespace Game
