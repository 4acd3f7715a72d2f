#include "game/blocks/TrackWay.h"

#include <algorithm>
#include <cmath>

namespace Game {

bool TrackWay::Passable(const Box* boxes, size_t count, float zFrom, float zTo, const Vehicle& v) const {
  _scratch.anywhere = true;
  _scratch.count = 0;
  return Sweep(boxes, count, zFrom, zTo, v, _scratch);
}

bool TrackWay::Sweep(const Box* boxes, size_t count, float zFrom, float zTo, const Vehicle& v, Reach& out) const {
  const float limit = _halfWidth - v.halfWidth;  // the centre's reach between the walls
  if (limit < 0) {
    out.anywhere = false;
    out.count = 0;
    return false;
  }
  const float padX = v.halfWidth + v.margin, padZ = v.halfDepth + v.marginZ;
  // How far sideways the vehicle gets over one step along the track.
  const float spread = v.forward > 0 ? std::max(0.0f, v.side) * kStep / v.forward : 0.0f;
  const int steps = Steps(zFrom, zTo);
  Spans& at = out.spans;
  size_t& reach = out.count;
  for (int k = 0; k < steps; ++k) {
    const float z0 = zFrom + kStep * static_cast<float>(k), z1 = z0 + kStep;
    // What the boxes block across this step, sorted by their left edge.
    size_t blocked = 0;
    for (size_t i = 0; i < count && blocked < kMaxSpans; ++i) {
      const Box& b = boxes[i];
      if (b.z0 - padZ >= z1 || b.z1 + padZ <= z0) continue;
      Span s{b.x0 - padX, b.x1 + padX};
      size_t slot = blocked++;
      for (; slot > 0 && _blocked[slot - 1].lo > s.lo; --slot) _blocked[slot] = _blocked[slot - 1];
      _blocked[slot] = s;
    }
    // The free stretches between them (a centre on a blocked edge touches).
    size_t free = 0;
    float from = -limit;
    for (size_t i = 0; i < blocked && from < limit; ++i) {
      if (_blocked[i].lo > from && free < kMaxSpans) _free[free++] = {from, std::min(_blocked[i].lo, limit)};
      from = std::max(from, _blocked[i].hi);
    }
    if (from < limit && free < kMaxSpans) _free[free++] = {from, limit};
    if (out.anywhere) {
      std::copy(_free.begin(), _free.begin() + static_cast<std::ptrdiff_t>(free), at.begin());
      reach = free;
      out.anywhere = false;
    } else {
      // Where the vehicle can be now: where it could be a step ago, spread
      // sideways, inside what is free here. Both lists run left to right
      // without overlaps; the spread ones may overlap each other, which
      // only repeats a piece of a free stretch and is merged away.
      size_t next = 0;
      for (size_t r = 0; r < reach; ++r) {
        const float lo = at[r].lo - spread, hi = at[r].hi + spread;
        for (size_t f = 0; f < free && next < kMaxSpans; ++f) {
          const float a = std::max(lo, _free[f].lo), b = std::min(hi, _free[f].hi);
          if (a >= b) continue;
          if (next > 0 && a <= _next[next - 1].hi) _next[next - 1].hi = std::max(_next[next - 1].hi, b);
          else _next[next++] = {a, b};
        }
      }
      std::copy(_next.begin(), _next.begin() + static_cast<std::ptrdiff_t>(next), at.begin());
      reach = next;
    }
    if (reach == 0) return false;
  }
  return true;
}

}  // namespace Game
