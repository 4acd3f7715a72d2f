#include "app/BotPlanner.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Game {

namespace {
constexpr size_t kHazardCapacity = 512;
constexpr size_t kSweepCapacity = 128;
}  // namespace

BotPlanner::BotPlanner(float trackHalfWidth, float laneStep)
    : _halfWidth(trackHalfWidth), _laneStep(laneStep),
      _lanes(static_cast<int>(std::floor(2 * trackHalfWidth / laneStep + 0.5f)) + 1) {
  _hazards.reserve(kHazardCapacity);
  _sweeps.resize(kSweepCapacity);
  const size_t cells = static_cast<size_t>(kSteps) * static_cast<size_t>(_lanes);
  _cost.resize(cells);
  _value.resize(cells);
  _next.resize(cells);
  const size_t lanes = static_cast<size_t>(_lanes);
  _wantCost.resize(lanes);
  _padded.assign(lanes + 2 * kMaxLaneMove, std::numeric_limits<float>::infinity());
  _best.resize(lanes);
  _bestLane.resize(lanes);
}

void BotPlanner::Begin() {
  _hazards.clear();
  _sweepCount = 0;
}

BotPlanner::Hazard& BotPlanner::AddHazard() {
  _hazards.emplace_back();
  return _hazards.back();
}

int BotPlanner::AddSweep(std::array<float, kSteps>*& offsets) {
  if (_sweepCount >= _sweeps.size()) {
    offsets = nullptr;
    return -1;
  }
  offsets = &_sweeps[_sweepCount];
  return static_cast<int>(_sweepCount++);
}

int BotPlanner::LaneOf(float x) const {
  const int lane = static_cast<int>(std::floor((x + _halfWidth) / _laneStep + 0.5f));
  return std::clamp(lane, 0, _lanes - 1);
}

// Adds `cost` to the lanes whose centre x lies inside (x0, x1), and the soft
// cost to those in the band around it.
void BotPlanner::Mark(int step, float x0, float x1, float cost) {
  const float soft0 = x0 - _softBand, soft1 = x1 + _softBand;
  const int first = std::max(0, static_cast<int>(std::ceil((soft0 + _halfWidth) / _laneStep)));
  const int last = std::min(_lanes - 1, static_cast<int>(std::floor((soft1 + _halfWidth) / _laneStep)));
  float* row = &_cost[Index(step, 0)];
  for (int lane = first; lane <= last; ++lane) {
    const float x = LaneX(lane);
    if (x > x0 && x < x1) row[lane] += cost;
    else if (x > soft0 && x < soft1) row[lane] += _softCost;
  }
}

void BotPlanner::Plan(const Vehicle& v, float want) {
  MarkHazards(v);
  Solve(v, want);
}

void BotPlanner::Replan(const Vehicle& v, float want) { Solve(v, want); }

void BotPlanner::MarkHazards(const Vehicle& v) {
  std::fill(_cost.begin(), _cost.end(), 0.0f);
  const float reachX = v.halfWidth + _margin;
  const float reachZ = v.halfDepth + _marginZ;
  for (const Hazard& h : _hazards) {
    const std::array<float, kSteps>* sweep =
        h.sweep >= 0 && static_cast<size_t>(h.sweep) < _sweepCount ? &_sweeps[static_cast<size_t>(h.sweep)] : nullptr;
    for (int k = 0; k < kSteps; ++k) {
      const float t = kStep * static_cast<float>(k);
      // Vehicle's z range at that step against the hazard's.
      const float vz = v.z + v.speed * t;
      const float dz = h.vz * t;
      if (h.z1 + dz < vz - reachZ || h.z0 + dz > vz + reachZ) continue;
      const float dx = h.vx * t + (sweep ? (*sweep)[static_cast<size_t>(k)] : 0.0f);
      Mark(k, h.x0 + dx - reachX, h.x1 + dx + reachX, h.cost);
    }
  }
}

void BotPlanner::Solve(const Vehicle& v, float want) {
  // Backward: the cheapest way on from every (step, lane). From a lane the
  // way goes on to one at most kMaxLaneMove lanes away; the cheapest wins,
  // ties go to the smaller move, then to the lower lane: the same table
  // always gives the same path. The moves are tried in that order of
  // preference (0, -1, +1, -2, ...) over all lanes at once, so a later one
  // wins only when strictly cheaper; lanes beyond the track read +inf.
  const int last = kSteps - 1;
  const size_t lanes = static_cast<size_t>(_lanes);
  const int count = _lanes;
  for (size_t lane = 0; lane < lanes; ++lane)
    _wantCost[lane] = _wantWeight * std::fabs(LaneX(static_cast<int>(lane)) - want);
  for (size_t lane = 0; lane < lanes; ++lane) {
    const size_t i = Index(last, static_cast<int>(lane));
    _value[i] = _cost[i] + _wantCost[lane];
    _next[i] = static_cast<int>(lane);
  }
  const float moveCost = _moveWeight * _laneStep;
  float stepCost[kMaxLaneMove + 1];
  for (int d = 0; d <= kMaxLaneMove; ++d) stepCost[d] = moveCost * static_cast<float>(d);
  float* padded = _padded.data() + kMaxLaneMove;  // padded[-kMaxLaneMove .. lanes-1+kMaxLaneMove]
  float* best = _best.data();
  int* bestLane = _bestLane.data();
  for (int k = last - 1; k >= 0; --k) {
    const float* after = &_value[Index(k + 1, 0)];
    std::copy(after, after + lanes, padded);
    for (size_t lane = 0; lane < lanes; ++lane) {
      best[lane] = padded[lane] + stepCost[0];
      bestLane[lane] = static_cast<int>(lane);
    }
    for (int d = 1; d <= kMaxLaneMove; ++d) {
      for (int side = -1; side <= 1; side += 2) {
        const int move = side * d;
        const float* __restrict from = padded + move;
        float* __restrict b = best;
        int* __restrict bl = bestLane;
        const float add = stepCost[d];
        for (int lane = 0; lane < count; ++lane) {
          const float c = from[lane] + add;
          const float old = b[lane];
          const int better = -static_cast<int>(c < old);
          b[lane] = c < old ? c : old;
          bl[lane] = (bl[lane] & ~better) | ((lane + move) & better);
        }
      }
    }
    float* value = &_value[Index(k, 0)];
    const float* cost = &_cost[Index(k, 0)];
    int* next = &_next[Index(k, 0)];
    for (size_t lane = 0; lane < lanes; ++lane) {
      value[lane] = cost[lane] + _wantCost[lane] + best[lane];
      next[lane] = bestLane[lane];
    }
  }
  // Forward from the vehicle's lane. The vehicle is where it is at step 0:
  // what touches it now cannot be helped, so that step's cost is left out.
  int lane = LaneOf(v.x);
  _path[0] = lane;
  _pathCost = 0;
  _pathHitsBlock = false;
  for (int k = 1; k < kSteps; ++k) {
    lane = _next[Index(k - 1, lane)];
    _path[static_cast<size_t>(k)] = lane;
    const float c = _cost[Index(k, lane)];
    _pathCost += c;
    if (!_pathHitsBlock && c >= kBlock && c < kHard) {
      _pathHitsBlock = true;
      _blockX = LaneX(lane);
    }
  }
}

}  // namespace Game
