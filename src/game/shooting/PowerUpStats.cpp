// The --stats line of the power-up choice: panels opened and choices taken.
// Silent in scenes without the choice.
#include <cstdio>
#include <memory>
#include <string>

#include "core/Controllers.h"
#include "engine/Module.h"
#include "game/shooting/SelectPowerUp.h"

namespace Game {
namespace {

class PowerUpStats : public Engine::Module {
 public:
  void EndFrame() override {
    // Read every frame: the choice may be gone by the time the report is written.
    if (const SelectPowerUp* select = BaseCore::Controllers::SelectPowerUp.Get()) {
      _seen = true;
      _shown = select->OffersShown();
      _taken = select->OffersTaken();
    }
  }

  std::string StatsReport() override {
    if (!_seen) return "";
    char line[96];
    std::snprintf(line, sizeof line, "power-up choices: %d offered, %d taken", _shown, _taken);
    return line;
  }

 private:
  bool _seen = false;
  int _shown = 0, _taken = 0;
};

Engine::ModuleRegistrar s_registrar("power-up-stats", 951,
                                    [](Engine::Runtime&) { return std::make_unique<PowerUpStats>(); });

}  // namespace
}  // namespace Game
