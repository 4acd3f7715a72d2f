// The --stats lines of the enemies' shots and of the enemies themselves;
// silent when there was nothing to count.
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
    std::string report;
    char line[160];
    if (EnemyShotStats::fired > 0) {
      std::snprintf(line, sizeof line, "enemy shots: %ld fired, %ld absorbed by the shield, %ld ended a run",
                    EnemyShotStats::fired, EnemyShotStats::absorbed, EnemyShotStats::fatal);
      report = line;
    }
    if (EnemyShotStats::laid > 0 || EnemyShotStats::destroyed > 0) {
      std::snprintf(line, sizeof line, "enemies: %ld laid on the track, %ld destroyed", EnemyShotStats::laid,
                    EnemyShotStats::destroyed);
      if (!report.empty()) report += '\n';
      report.append(line);
    }
    return report;
  }
};

Engine::ModuleRegistrar s_registrar("enemy-shot-stats", 951,
                                    [](Engine::Runtime&) { return std::make_unique<EnemyShotStatsModule>(); });

}  // namespace
}  // namespace Game
