#pragma once
// Physics layers 0-31 with names from assets/engine/Layers.json, and masks of
// them. In designer data a mask is a list of layer names or an integer.
#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

struct LayerMask {
  uint32_t value = 0;
  constexpr LayerMask() = default;
  constexpr explicit LayerMask(uint32_t bits) : value(bits) {}
  bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1u; }
  bool operator==(const LayerMask&) const = default;
  static LayerMask Everything() { return LayerMask(0xFFFFFFFFu); }
  static LayerMask Of(int layer) { return LayerMask(1u << layer); }
};

class Layers {
 public:
  // -1 when no layer has that name.
  static int NameToLayer(const std::string& name);
  static std::string LayerToName(int layer);
  static LayerMask GetMask(const std::vector<std::string>& names);
  static void SetName(int layer, const std::string& name);
  static void ResetNames();  // back to the built-in "Default"-only table
};

}  // namespace Engine
