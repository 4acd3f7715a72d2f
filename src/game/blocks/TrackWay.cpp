#include "game/blocks/TrackWay.h"

#include <algorithm>
#include <cmath>

namespace Game {

bool TrackWay::Passable(const Box* boxes, size_t count, float zFrom, float zTo, const Vehicle& v) const {
  const float limit = _halfWidth - v.halfWidth;  // the centre's reach between the walls
  if (limit < 0) return false;
  const float padX = v.halfWidth + v.margin, padZ = v.halfDepth + v.marginZ;
  // How far sideways the vehicle gets over one step along the track.
  const float spread = v.forward > 0 ? std::max(0.0f, v.side) * kStep / v.forward : 0.0f;
  const int steps = std::max(1, static_cast<int>(std::ceil((zTo - zFrom) / kStep)));
  size_t reach = 0;
  for (int k = 0; k < steps; ++k) {
    const float z0 = zFrom + kStep * static_cast<float>(k), z1 = z0 + kStep;
    // What the boxes block across this step, sorted by their left edge.
    size_t blocked = 0;
    for (size_t i = 0; i < count && blocked < kMaxSpans; ++i) {
      const Box& b = boxes[i];
      if (b.z0 - padZ >= z1 || b.z1 + padZ <= z0) continue;
      Span s{b.x0 - padX, b.x1 + padX};
      size_t at = blocked++;
      for (; at > 0 && _blocked[at - 1].lo > s.lo; --at) _blocked[at] = _blocked[at - 1];
      _blocked[at] = s;
    }
    // The free stretches between them (a centre on a blocked edge touches).
    size_t free = 0;
    float from = -limit;
    for (size_t i = 0; i < blocked && from < limit; ++i) {
      if (_blocked[i].lo > from && free < kMaxSpans) _free[free++] = {from, std::min(_blocked[i].lo, limit)};
      from = std::max(from, _blocked[i].hi);
    }
    if (from < limit && free < kMaxSpans) _free[free++] = {from, limit};
    if (k == 0) {
      std::copy(_free.begin(), _free.begin() + static_cast<std::ptrdiff_t>(free), _reach.begin());
      reach = free;
    } else {
      // Where the vehicle can be now: where it could be a step ago, spread
      // sideways, inside what is free here. Both lists run left to right
      // without overlaps; the spread ones may overlap each other, which
      // only repeats a piece of a free stretch and is merged away.
      size_t next = 0;
      for (size_t r = 0; r < reach; ++r) {
        const float lo = _reach[r].lo - spread, hi = _reach[r].hi + spread;
        for (size_t f = 0; f < free && next < kMaxSpans; ++f) {
          const float a = std::max(lo, _free[f].lo), b = std::min(hi, _free[f].hi);
          if (a >= b) continue;
          if (next > 0 && a <= _next[next - 1].hi) _next[next - 1].hi = std::max(_next[next - 1].hi, b);
          else _next[next++] = {a, b};
        }
      }
      std::copy(_next.begin(), _next.begin() + static_cast<std::ptrdiff_t>(next), _reach.begin());
      reach = next;
    }
    if (reach == 0) return false;
  }
  return true;
}

}  // namespace Game
