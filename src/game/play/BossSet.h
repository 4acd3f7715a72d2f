#pragma once
#include <vector>

#include "engine/Reflection.h"
#include "engine/Template.h"

namespace Game {

// The bosses one stage may draw from (one is picked at random).
class BossSet {
 public:
  std::vector<Engine::TemplateRef> BossesTemplates;
  static void Reflect(Engine::ClassBuilder<BossSet>& b) { b.Field("BossesTemplates", &BossSet::BossesTemplates); }
};

}  // namespace Game
