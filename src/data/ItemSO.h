#pragma once
// Base of the currency and upgrade configuration assets: the designer's name,
// identifier, start count and icon of an item. Loaded once by name from
// assets/config/ and alive for the process.
#include <string>

#include "engine/Reflection.h"
#include "engine/Resource.h"

namespace Data {

class ItemSO : public Engine::ConfigAsset {
 public:
  const std::string& ItemName() const { return _itemName; }
  int Id() const { return _id; }
  bool StartUnlocked() const { return _startUnlocked; }
  float StartCount() const { return static_cast<float>(_startCount); }
  // The icon is named by its sprite asset; interface code resolves it when it
  // draws, so designer data can name icons before they are drawn.
  const std::string& Icon() const { return _icon; }

  static void Reflect(Engine::ClassBuilder<ItemSO>& b) {
    b.Field("_itemName", &ItemSO::_itemName)
        .Field("_id", &ItemSO::_id)
        .Field("_startUnlocked", &ItemSO::_startUnlocked)
        .Field("_startCount", &ItemSO::_startCount)
        .Field("_icon", &ItemSO::_icon);
  }

 protected:
  std::string _itemName;
  int _id = -1;
  bool _startUnlocked = false;  // no behaviour reads it
  int _startCount = 0;
  std::string _icon;
};

}  // namespace Data
