// The way-through check the spawner runs near hazards: fixtures of rows and
// hazards with the answer a player would give, and the interval sweep
// against a plain search over a fine grid of lanes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Random.h"
#include "game/blocks/TrackWay.h"

using Game::TrackWay;
using Box = TrackWay::Box;

namespace {

// A row of blocks (1.06 wide, 1.06 deep) at z.
void Row(std::vector<Box>& out, float z, std::initializer_list<float> xs) {
  for (float x : xs) out.push_back({x - 0.53f, x + 0.53f, z - 0.53f, z + 0.53f});
}

// The track's Line row at z with its way on the right (x -0.67 to 1.67), or
// mirrored on the left.
void LineRow(std::vector<Box>& out, float z, bool mirrored) {
  const float s = mirrored ? -1.0f : 1.0f;
  Row(out, z, {-3.2f * s, -2.2f * s, -1.2f * s, 2.2f * s, 3.2f * s});
}

TEST(TrackWay, RowsAndHazardsLeaveAWayOrNotAtTheVehiclesSpeed) {
  struct Case {
    std::string what;
    std::vector<Box> boxes;
    float side;
    bool passable;
  };
  std::vector<Case> cases;
  cases.push_back({"an empty track", {}, 5, true});
  {
    Case c{"a Line row alone", {}, 5, true};
    LineRow(c.boxes, 10, false);
    cases.push_back(c);
  }
  cases.push_back({"a wall across the track", {{-3.6f, 3.6f, 9.8f, 10.2f}}, 5, false});
  {
    // A spike bar on the right half just after a row whose one way is on
    // the right: together they shut the track; mirrored, the row's way is
    // on the side the bar leaves free.
    Case c{"a Line's way shut by a spike bar beside it", {{0.8f, 3.6f, 11.3f, 11.7f}}, 5, false};
    LineRow(c.boxes, 10, false);
    cases.push_back(c);
    Case m{"the same Line mirrored", {{0.8f, 3.6f, 11.3f, 11.7f}}, 5, true};
    LineRow(m.boxes, 10, true);
    cases.push_back(m);
  }
  {
    // Far enough on, the vehicle swings from the row's way past the bar.
    Case c{"the spike bar 6 units after the row", {{0.8f, 3.6f, 15.8f, 16.2f}}, 5, true};
    LineRow(c.boxes, 10, false);
    cases.push_back(c);
  }
  {
    // Two gaps 1.6 wide: the vehicle (1.44 and 0.13 either side) fits none.
    cases.push_back({"ways narrower than the vehicle with its margin",
                     {{-3.6f, -2.0f, 9.5f, 10.5f}, {-0.4f, 0.4f, 9.5f, 10.5f}, {2.0f, 3.6f, 9.5f, 10.5f}},
                     5,
                     false});
    cases.push_back({"ways 1.8 wide",
                     {{-3.6f, -2.2f, 9.5f, 10.5f}, {-0.4f, 0.4f, 9.5f, 10.5f}, {2.2f, 3.6f, 9.5f, 10.5f}},
                     5,
                     true});
  }
  // A way at the far left, then one at the far right: 5.5 units across.
  // At 5.5 units a second forward and 5 sideways that takes 6.05 units of
  // track where neither row is in reach (4.4 of the 8 between them; the
  // rest is the rows, the vehicle's length and its margin); at 8 sideways,
  // 3.8.
  auto farApart = [](float dz) {
    std::vector<Box> b;
    b.push_back({-1.9f, 3.6f, 9.47f, 10.53f});
    b.push_back({-3.6f, 1.9f, 9.47f + dz, 10.53f + dz});
    return b;
  };
  cases.push_back({"a far switch 8 units on, 5 sideways", farApart(8), 5, false});
  cases.push_back({"a far switch 12 units on, 5 sideways", farApart(12), 5, true});
  cases.push_back({"a far switch 8 units on, 8 sideways", farApart(8), 8, true});

  const TrackWay way;
  for (const Case& c : cases) {
    TrackWay::Vehicle v;
    v.side = c.side;
    EXPECT_EQ(way.Passable(c.boxes.data(), c.boxes.size(), 0, 30, v), c.passable) << c.what;
  }
}

// The same question answered on a grid of lanes 0.025 apart (placed between
// the box edges, which all lie on multiples of 0.05): a lane is reached when
// it is free and some lane reached a step before lies within the vehicle's
// sideways move.
bool GridPassable(const std::vector<Box>& boxes, float zFrom, float zTo, const TrackWay::Vehicle& v, float half) {
  const float limit = half - v.halfWidth, padX = v.halfWidth + v.margin, padZ = v.halfDepth + v.marginZ;
  const float lane = 0.025f;
  const int lanes = static_cast<int>(std::lround(2 * limit / lane));
  const float spread = v.side * TrackWay::kStep / v.forward;
  const int steps = static_cast<int>(std::ceil((zTo - zFrom) / TrackWay::kStep));
  std::vector<char> reach(static_cast<size_t>(lanes), 0), next(reach.size());
  for (int k = 0; k < steps; ++k) {
    const float z0 = zFrom + TrackWay::kStep * static_cast<float>(k), z1 = z0 + TrackWay::kStep;
    for (int j = 0; j < lanes; ++j) {
      const float x = -limit + lane * (static_cast<float>(j) + 0.5f);
      bool free = true;
      for (const Box& b : boxes)
        if (b.z0 - padZ < z1 && b.z1 + padZ > z0 && x > b.x0 - padX && x < b.x1 + padX) free = false;
      bool came = k == 0;
      const int moves = static_cast<int>(std::lround(spread / lane));
      for (int i = std::max(0, j - moves); !came && i <= std::min(lanes - 1, j + moves); ++i) came = reach[i] != 0;
      next[static_cast<size_t>(j)] = free && came;
    }
    reach.swap(next);
    if (std::none_of(reach.begin(), reach.end(), [](char c) { return c != 0; })) return false;
  }
  return true;
}

TEST(TrackWay, AgreesWithAGridSearchOverRandomTracks) {
  Engine::Rng rng(43);
  TrackWay::Vehicle v;
  v.halfWidth = 0.7f;  // box edges, pads and the wall limit on multiples of 0.05
  v.margin = 0.15f;
  v.forward = 5;
  v.side = 5;  // 0.05 sideways per step
  const TrackWay way;
  int passable = 0;
  for (int trial = 0; trial < 300; ++trial) {
    std::vector<Box> boxes;
    const int count = rng.Range(1, 9);
    for (int i = 0; i < count; ++i) {
      const float x = 0.1f * static_cast<float>(rng.Range(-36, 30));
      const float w = 0.1f * static_cast<float>(rng.Range(2, 30));
      const float z = 0.5f * static_cast<float>(rng.Range(0, 30));
      boxes.push_back({x, x + w, z, z + 0.5f * static_cast<float>(rng.Range(1, 3))});
    }
    const bool expected = GridPassable(boxes, 0, 20, v, 3.6f);
    passable += expected ? 1 : 0;
    ASSERT_EQ(way.Passable(boxes.data(), boxes.size(), 0, 20, v), expected) << "trial " << trial;
  }
  // Both answers come up often enough for the comparison to mean something.
  EXPECT_GT(passable, 60);
  EXPECT_LT(passable, 240);
}

}  // namespace
