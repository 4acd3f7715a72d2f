#pragma once
// The saved record of an item: its count. Base of the currency and upgrade
// records, which their assets keep live and write through Engine::SaveFile.
#include <string>

#include "engine/Reflection.h"

namespace Data {

struct ItemData {
  // A double: a bank of tens of millions must still take a single coin, and
  // a saved bank must load back as exactly the number saved.
  double Count = 0;

  // Records are saved by their assets; an item record has nothing to do.
  void Save() {}

  // Called by Engine::SaveFile after a load: a count the game can never have
  // written (negative, infinite) means the file was tampered with or damaged,
  // and the file is then kept aside instead of spreading the value.
  bool ValidateLoaded(std::string& problem) const;

  static void Reflect(Engine::ClassBuilder<ItemData>& b) { b.Field("Count", &ItemData::Count); }
};

}  // namespace Data
