// The --stats line of the enemies' shots; silent when no enemy fired.
#include <cstdio>
#include <memory>
#include <string>

#include "engine/Module.h"
#include "game/shooting/EnemyShotStats.h"

namespace Game {
namespace {

class EnemyShotStatsModule : public Engine::Module {
 public:
  std::string StatsReport() override {
    if (EnemyShotStats::fired == 0) return "";
    char line[160];
    std::snprintf(line, sizeof line, "enemy shots: %ld fired, %ld absorbed by the shield, %ld ended a run",
                  EnemyShotStats::fired, EnemyShotStats::absorbed, EnemyShotStats::fatal);
    return line;
  }
};

Engine::ModuleRegistrar s_registrar("enemy-shot-stats", 951,
                                    [](Engine::Runtime&) { return std::make_unique<EnemyShotStatsModule>(); });

}  // namespace
}  // namespace Game
