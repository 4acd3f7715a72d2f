#pragma once
#include "core/ISettings.h"
#include "engine/Reflection.h"

namespace BaseCore {

// The logic section has no values yet.
class LogicSettings : public ISettings {
 public:
  void Save() override {}
  void Load() override {}
  void Reset() override {}

  static void Reflect(Engine::ClassBuilder<LogicSettings>&) {}
};

}  // namespace BaseCore
