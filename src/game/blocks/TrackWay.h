#pragma once
// Whether a stretch of track leaves the vehicle a way through. The block
// spawner asks it before laying rows near a hazard: a row that would shut
// every way past the hazard (or leave one the vehicle cannot swing into in
// time at its speed) is laid another way, or somewhere else.
//
// What stands on the track is a list of boxes (world x and z), each blocked
// for the whole time the vehicle passes it: blocks where they stand, a
// moving hazard over everything it can reach. The vehicle drives forward at
// a constant speed and moves sideways at most `side` units per second, its
// centre kept between the walls. The check sweeps along the track and keeps
// the set of centre positions the vehicle can be at (a few intervals
// across): it spreads sideways by what the vehicle can cover over each step
// and loses what the boxes block there. A way exists when something is left
// at the far end. The set can be carried from one stretch to the next
// (Sweep), so that a check starts from where the vehicle can really be
// after what is already laid. Plain data in and out; no allocation (the
// interval sets are fixed arrays).
#include <array>
#include <cstddef>

namespace Game {

class TrackWay {
 public:
  struct Box {
    float x0 = 0, x1 = 0, z0 = 0, z1 = 0;
  };
  struct Vehicle {
    float halfWidth = 0.72f;  // the vehicle's box
    float halfDepth = 0.97f;
    float forward = 5.5f;  // units per second along the track
    float side = 5.0f;     // at most, sideways
    float margin = 0.13f;  // kept clear of every box sideways, besides the half width
    float marginZ = 0.3f;  // the same along the track
  };

  struct Span {
    float lo, hi;
  };
  static constexpr size_t kMaxSpans = 64;
  using Spans = std::array<Span, kMaxSpans>;
  // Where the vehicle's centre can be across the track, left to right.
  struct Reach {
    bool anywhere = true;  // not known yet: wherever it is free
    size_t count = 0;
    Spans spans{};
  };

  // `trackHalfWidth`: from the middle to the inside of a wall.
  explicit TrackWay(float trackHalfWidth = 3.6f) : _halfWidth(trackHalfWidth) {}

  // True when a vehicle entering the stretch at zFrom (anywhere it is free
  // to be there) can drive on to zTo without touching a box.
  bool Passable(const Box* boxes, size_t count, float zFrom, float zTo, const Vehicle& v) const;
  // The same from `out` (what is reachable) at zFrom, which becomes what is
  // reachable at zTo; false (and nothing reachable) when the way is shut on
  // the way.
  bool Sweep(const Box* boxes, size_t count, float zFrom, float zTo, const Vehicle& v, Reach& out) const;

  // The step along the track the sweep takes, and how many it takes from
  // zFrom to zTo (at least one; the last may end a little past zTo).
  static constexpr float kStep = 0.05f;
  static int Steps(float zFrom, float zTo) {
    const float n = (zTo - zFrom) / kStep - 1e-3f;
    return n < 1 ? 1 : static_cast<int>(n) + (n > static_cast<float>(static_cast<int>(n)) ? 1 : 0);
  }

 private:
  float _halfWidth;
  // Scratch of one check.
  mutable Spans _blocked{}, _free{}, _next{};
  mutable Reach _scratch{};
};

}  // namespace Game
