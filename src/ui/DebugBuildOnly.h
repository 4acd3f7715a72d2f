#pragma once
// Marks an interface object that only testers get (the developer button and
// its panel): the object switches itself off when it wakes unless the debug
// options are enabled (Debug builds, or --debug-options).
#include "engine/Component.h"
#include "engine/Reflection.h"

namespace Game::UI {

class DebugBuildOnly : public Engine::Component {
 public:
  void Awake() override;

  static void Reflect(Engine::ClassBuilder<DebugBuildOnly>&) {}
};

}  // namespace Game::UI
