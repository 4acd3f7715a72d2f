// The bot: its path planner on small fixtures (a gap in a wall, a shot on its
// way, a bar that sweeps, a row with no way but through a block) and its
// rule for buying upgrades.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <vector>

#include "app/AutoplayBot.h"
#include "app/BotPlanner.h"

using Game::BotPlanner;

namespace {

// The step at which the vehicle (speed 6 from z 0) is level with z.
int StepAt(float z) { return static_cast<int>(std::lround(z / 6.0f / BotPlanner::kStep)); }

void Wall(BotPlanner& p, float z, float x0, float x1, float cost = BotPlanner::kHard) {
  BotPlanner::Hazard& h = p.AddHazard();
  h.x0 = x0, h.x1 = x1, h.z0 = z - 0.2f, h.z1 = z + 0.2f, h.cost = cost;
}

}  // namespace

TEST(BotPlannerTest, ThreadsTheGapOfAWallAndAvoidsWhereAShotWillBe) {
  BotPlanner p;
  BotPlanner::Vehicle v;  // x 0, z 0, speed 6
  // A wall across the track 8 ahead with a gap of 2.4 around x 1.5.
  p.Begin();
  Wall(p, 8, -3.6f, 0.3f);
  Wall(p, 8, 2.7f, 3.6f);
  p.Plan(v, -2.0f);  // wanted far left: the gap still wins
  EXPECT_LT(p.PathCost(), BotPlanner::kBlock);
  const float x = p.PathX(StepAt(8));
  EXPECT_GT(x, 0.3f + 0.72f) << "inside the gap, clear of its left side";
  EXPECT_LT(x, 2.7f - 0.72f) << "and of its right side";
  // A shot 12 ahead in the vehicle's lane flying back at 8: it meets the
  // vehicle after 12 / 14 s; the path is out of its way by then.
  p.Begin();
  BotPlanner::Hazard& shot = p.AddHazard();
  shot.x0 = -0.22f, shot.x1 = 0.22f, shot.z0 = 11.78f, shot.z1 = 12.22f, shot.vz = -8;
  p.Plan(v, 0.0f);
  EXPECT_LT(p.PathCost(), BotPlanner::kBlock);
  const int meet = static_cast<int>(12.0f / 14.0f / BotPlanner::kStep);
  EXPECT_GT(std::fabs(p.PathX(meet)), 0.22f + 0.72f);
  // Far from the shot's time the path comes back to the wanted x.
  EXPECT_NEAR(p.PathX(BotPlanner::kSteps - 1), 0.0f, 0.15f);
}

TEST(BotPlannerTest, ASweepingBarIsPassedWhereItWillBeNotWhereItIs) {
  // A bar 2.2 wide 6 ahead, now in the middle, moving right at 4 units/s
  // (through the sweep table): by the time the vehicle reaches it (1 s) it
  // stands around x 4, so the middle, where it is now, is the way.
  BotPlanner p;
  BotPlanner::Vehicle v;
  v.x = 0;
  p.Begin();
  std::array<float, BotPlanner::kSteps>* offsets = nullptr;
  const int sweep = p.AddSweep(offsets);
  ASSERT_GE(sweep, 0);
  for (int k = 0; k < BotPlanner::kSteps; ++k)
    (*offsets)[static_cast<size_t>(k)] = 4.0f * BotPlanner::kStep * static_cast<float>(k);
  BotPlanner::Hazard& bar = p.AddHazard();
  bar.x0 = -1.1f, bar.x1 = 1.1f, bar.z0 = 5.8f, bar.z1 = 6.2f, bar.sweep = sweep;
  p.Plan(v, 0.0f);
  EXPECT_LT(p.PathCost(), BotPlanner::kBlock);
  EXPECT_NEAR(p.PathX(StepAt(6)), 0.0f, 0.3f);
  // The same bar standing still: the vehicle must leave the middle.
  p.Begin();
  Wall(p, 6, -1.1f, 1.1f);
  p.Plan(v, 0.0f);
  EXPECT_GT(std::fabs(p.PathX(StepAt(6))), 1.1f + 0.72f);
}

TEST(BotPlannerTest, NoWayButThroughBlocksTakesTheCheapestBlock) {
  BotPlanner p;
  BotPlanner::Vehicle v;
  p.Begin();
  // Spikes on the left half, blocks on the right half: a dear one in the
  // middle of the right half, a cheap one at the wall.
  Wall(p, 8, -3.6f, 0.0f);
  Wall(p, 8, 0.0f, 1.9f, BotPlanner::kBlock * 1.9f);
  Wall(p, 8, 1.9f, 3.6f, BotPlanner::kBlock * 1.1f);
  p.Plan(v, 0.0f);
  EXPECT_TRUE(p.PathHitsBlock());
  EXPECT_GE(p.PathCost(), BotPlanner::kBlock);
  EXPECT_LT(p.PathCost(), BotPlanner::kHard) << "never through the spikes while a block is in the way instead";
  EXPECT_GT(p.BlockX(), 1.9f);
  // Without any hazard the path stays on the wanted x and hits nothing.
  p.Begin();
  p.Plan(v, 1.0f);
  EXPECT_FALSE(p.PathHitsBlock());
  EXPECT_NEAR(p.PathX(BotPlanner::kSteps - 1), 1.0f, 0.06f);
}

namespace {
// The backward pass written the plain way (every lane tries its moves from
// the leftmost; a tie keeps the smaller move, then the lower lane), from the
// planner's own cost table: the path it gives from lane `start`.
std::vector<int> PlainPath(const BotPlanner& p, float want, int start) {
  const int lanes = p.Lanes(), last = BotPlanner::kSteps - 1;
  std::vector<float> value(static_cast<size_t>(BotPlanner::kSteps * lanes));
  std::vector<int> next(value.size());
  auto at = [lanes](int k, int lane) { return static_cast<size_t>(k * lanes + lane); };
  const float moveCost = p._moveWeight * p.LaneStep();
  for (int lane = 0; lane < lanes; ++lane)
    value[at(last, lane)] = p.Cost(last, lane) + p._wantWeight * std::fabs(p.LaneX(lane) - want);
  for (int k = last - 1; k >= 0; --k)
    for (int lane = 0; lane < lanes; ++lane) {
      float best = 1e30f;
      int bestLane = lane;
      for (int n = std::max(0, lane - BotPlanner::kMaxLaneMove);
           n <= std::min(lanes - 1, lane + BotPlanner::kMaxLaneMove); ++n) {
        const float c = value[at(k + 1, n)] + moveCost * static_cast<float>(std::abs(n - lane));
        if (c < best || (c == best && std::abs(n - lane) < std::abs(bestLane - lane))) best = c, bestLane = n;
      }
      value[at(k, lane)] = p.Cost(k, lane) + p._wantWeight * std::fabs(p.LaneX(lane) - want) + best;
      next[at(k, lane)] = bestLane;
    }
  std::vector<int> path{start};
  for (int k = 1; k < BotPlanner::kSteps; ++k) path.push_back(next[at(k - 1, path.back())]);
  return path;
}
}  // namespace

// The planner's backward pass tries all lanes' moves at once; it must pick
// exactly the path of the plain pass, ties included. Walls of whole costs on
// lane edges, wanted x halfway between lanes and rounds without the pull to
// the wanted x make many exact ties.
TEST(BotPlannerTest, PathIsThatOfThePlainPassTiesIncluded) {
  BotPlanner p;
  uint32_t state = 12345;
  auto next = [&state](int n) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 8) % static_cast<uint32_t>(n));
  };
  int differing = 0, ties = 0;
  for (int round = 0; round < 60; ++round) {
    BotPlanner::Vehicle v;
    v.x = p.LaneX(next(p.Lanes()));
    // Without the pull to the wanted x whole stretches of lanes cost the same.
    p._wantWeight = round % 3 == 0 ? 0.0f : 1.0f;
    p.Begin();
    for (int i = 0, n = next(8); i < n; ++i) {
      const float x0 = p.LaneX(next(p.Lanes())) - 0.05f;
      const float cost = next(3) == 0 ? BotPlanner::kHard : BotPlanner::kBlock * static_cast<float>(1 + next(2));
      Wall(p, 3.0f + static_cast<float>(next(10)), x0, x0 + 0.1f * static_cast<float>(1 + next(20)), cost);
    }
    const float want = (next(2) == 0 ? p.LaneX(next(p.Lanes())) : 0.05f) + (next(2) == 0 ? 0.0f : 0.05f);
    p.Plan(v, want);
    // From every lane, and for a second wanted x on the kept marks.
    for (const float w : {want, -want})
      for (int start = 0; start < p.Lanes(); ++start) {
        v.x = p.LaneX(start);
        p.Replan(v, w);
        const std::vector<int> plain = PlainPath(p, w, start);
        for (int k = 0; k < BotPlanner::kSteps; ++k)
          if (p.LaneOf(p.PathX(k)) != plain[static_cast<size_t>(k)]) {
            ++differing;
            break;
          }
      }
    ties += std::fabs(want - p.LaneX(p.LaneOf(want))) > 0.04f;
  }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(ties, 10) << "the fixtures should include wanted x between two lanes";
}

// The bot's buying rule in the menu: the cheapest upgrade the bank covers.
TEST(AutoplayBotTest, BuysTheCheapestUpgradeTheBankCovers) {
  const float nan = std::nanf("");
  const struct {
    std::vector<float> prices;
    double bank;
    int pick;
    const char* why;
  } cases[] = {
      {{100, 60}, 250, 1, "both affordable: the cheaper"},
      {{100, 60}, 60, 1, "exactly the price"},
      {{100, 60}, 59.5, -1, "neither"},
      {{100, 300}, 150, 0, "only the first"},
      {{80, 80}, 100, 0, "a tie: the first in the pop-up"},
      {{nan, -5, 40}, 50, 2, "a broken price is never bought"},
      {{}, 1000, -1, "no upgrades"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Game::AutoplayBot::CheapestAffordable(c.prices.data(), static_cast<int>(c.prices.size()), c.bank), c.pick)
        << c.why;
}
