// The --stats line of the combat: live bullets sampled at the end of every
// frame, their peak and the count at exit. Silent in scenes without a
// bullets controller.
#include <cstdio>
#include <memory>
#include <string>

#include "core/Controllers.h"
#include "engine/Module.h"
#include "game/shooting/Bullet.h"

namespace Game {
namespace {

class BulletStats : public Engine::Module {
 public:
  void EndFrame() override {
    const BulletsController* bullets = BaseCore::Controllers::Bullets.Get();
    if (!bullets) return;
    const size_t live = bullets->ActiveCount();
    _last = live;
    if (live > _peak) _peak = live;
    _sum += live;
    ++_frames;
  }

  std::string StatsReport() override {
    if (_frames == 0) return "";
    char line[160];
    std::snprintf(line, sizeof line, "bullets: peak %zu live, mean %.1f, %zu at exit", _peak,
                  static_cast<double>(_sum) / static_cast<double>(_frames), _last);
    return line;
  }

 private:
  size_t _peak = 0, _last = 0, _frames = 0;
  unsigned long long _sum = 0;
};

// After the engine's own modules; it only reads the registry.
Engine::ModuleRegistrar s_registrar("bullet-stats", 950,
                                    [](Engine::Runtime&) { return std::make_unique<BulletStats>(); });

}  // namespace
}  // namespace Game
