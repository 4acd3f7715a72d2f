#pragma once
// A keyed float curve for designer data: keys of (time, value) in rising
// time order, evaluated by straight lines between keys and held flat before
// the first and after the last. Designer form:
//   "curve": {"keys": [{"time": 0, "value": 0}, {"time": 0.2, "value": 1.1}, {"time": 0.3, "value": 1}]}
#include <vector>

#include "engine/Reflection.h"

namespace Toolbox {

struct CurveKey {
  float time = 0;
  float value = 0;
  static void Reflect(Engine::ClassBuilder<CurveKey>& b) {
    b.Field("time", &CurveKey::time).Field("value", &CurveKey::value);
  }
};

struct Curve {
  std::vector<CurveKey> keys;

  // An empty curve is 0 everywhere.
  float Evaluate(float time) const {
    if (keys.empty()) return 0.0f;
    if (time <= keys.front().time) return keys.front().value;
    for (size_t i = 1; i < keys.size(); ++i) {
      const CurveKey& a = keys[i - 1];
      const CurveKey& b = keys[i];
      if (time <= b.time) {
        const float span = b.time - a.time;
        return span > 0 ? a.value + (b.value - a.value) * ((time - a.time) / span) : b.value;
      }
    }
    return keys.back().value;
  }
  // The key with the greatest time (the curve's end); a zero key when empty.
  CurveKey LastKey() const { return keys.empty() ? CurveKey{} : keys.back(); }

  static void Reflect(Engine::ClassBuilder<Curve>& b) { b.Field("keys", &Curve::keys); }
};

}  // namespace Toolbox
