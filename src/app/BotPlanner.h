#pragma once
// The autoplay bot's path planner: given the hazards ahead, each with how it
// will move, it finds the sideways path over the next couple of seconds that
// touches nothing (or, when nothing is free, breaks through the weakest
// blocks) while staying near a wanted x. Plain data in, plain data out: the
// bot (AutoplayBot) fills the hazards from the scene every frame and reads
// the path; tests feed it fixtures. All buffers are sized once by the
// constructor, so a plan allocates nothing.
//
// The plan is a table over (time step, lane): lanes are the vehicle centre's
// possible x positions every _laneStep across the track, time steps are
// kStep seconds apart. Each hazard marks the lanes it blocks at every step
// where its z range meets the vehicle's (the vehicle moves forward at a
// constant speed); then a backward pass finds, for every lane and step, the
// cheapest way on from there with at most kMaxLaneMove lanes sideways per
// step.
#include <array>
#include <cstddef>
#include <vector>

namespace Game {

class BotPlanner {
 public:
  static constexpr int kSteps = 60;         // the horizon: kSteps x kStep seconds
  static constexpr float kStep = 0.05f;     // seconds
  static constexpr int kMaxLaneMove = 4;    // lanes per step (0.4 units: 8 units/s)
  static constexpr float kHard = 1e5f;      // per step touching a spike, a shot, a wall of spikes
  static constexpr float kBlock = 4000.0f;  // per step touching a block (plus its hit points' share)

  // Something that ends the run when touched. Bounds are world x/z now;
  // where it will be is one of: fixed, a constant velocity (shots), a sweep
  // (positions sampled by the caller per step), a belt cell.
  struct Hazard {
    float x0 = 0, x1 = 0, z0 = 0, z1 = 0;
    float vx = 0, vz = 0;  // units per second
    int sweep = -1;        // index into the sweep table: x offset per step
    float cost = kHard;    // per step of contact
  };

  // The vehicle: centre x and z now, forward speed, half width and half
  // depth of its box.
  struct Vehicle {
    float x = 0, z = 0, speed = 6;
    float halfWidth = 0.72f, halfDepth = 0.97f;
  };

  explicit BotPlanner(float trackHalfWidth = 2.9f, float laneStep = 0.1f);

  // Scratch the caller fills before Plan (cleared by Begin).
  void Begin();
  Hazard& AddHazard();  // a reference valid until the next AddHazard
  int HazardCount() const { return static_cast<int>(_hazards.size()); }
  Hazard& HazardAt(int i) { return _hazards[static_cast<size_t>(i)]; }
  // A new sweep table entry; fill offsets[k] with the x offset from now at
  // step k. Returns its index for Hazard::sweep, or -1 (offsets null) when
  // the table is full.
  int AddSweep(std::array<float, kSteps>*& offsets);

  // Plans from the vehicle's state towards `want` (a wanted x the path is
  // drawn to; a unit away costs _wantWeight per step). The path is then in
  // PathX(k), k = 0 (now) .. kSteps-1.
  void Plan(const Vehicle& v, float want);
  // Plans again towards another wanted x, with the hazards and the vehicle
  // of the last Plan (their marks are kept).
  void Replan(const Vehicle& v, float want);
  float PathX(int step) const { return LaneX(_path[static_cast<size_t>(step)]); }
  // The cost of the chosen path: >= kHard when no way past every hazard
  // exists, >= kBlock when it goes through a block.
  float PathCost() const { return _pathCost; }
  // True when the path touches a block at some step (it must be shot away).
  bool PathHitsBlock() const { return _pathHitsBlock; }
  // The x the vehicle is at where the path first touches a block (valid
  // with PathHitsBlock).
  float BlockX() const { return _blockX; }

  int Lanes() const { return _lanes; }
  float LaneStep() const { return _laneStep; }
  float LaneX(int lane) const { return -_halfWidth + _laneStep * static_cast<float>(lane); }
  int LaneOf(float x) const;
  // The cost marked at (step, lane): for tests and debugging.
  float Cost(int step, int lane) const { return _cost[Index(step, lane)]; }

  float _margin = 0.13f;     // kept clear of every hazard sideways, besides the vehicle's half width
  float _marginZ = 0.3f;     // the same along the track (the forward speed is exact)
  float _softBand = 0.35f;   // beyond the margin: a mild cost, so the path keeps a little clear
  float _softCost = 25.0f;   // per step in that band
  float _wantWeight = 1.0f;  // per unit away from `want`, per step
  float _moveWeight = 0.4f;  // per unit of sideways travel

 private:
  size_t Index(int step, int lane) const {
    return static_cast<size_t>(step) * static_cast<size_t>(_lanes) + static_cast<size_t>(lane);
  }
  void Mark(int step, float x0, float x1, float cost);
  void MarkHazards(const Vehicle& v);
  void Solve(const Vehicle& v, float want);

  float _halfWidth;
  float _laneStep;
  int _lanes;
  std::vector<Hazard> _hazards;
  std::vector<std::array<float, kSteps>> _sweeps;
  size_t _sweepCount = 0;
  std::vector<float> _cost;      // [step][lane]
  std::vector<float> _value;     // [step][lane]: cheapest cost from here on
  std::vector<int> _next;        // [step][lane]: lane at the next step on that way
  std::vector<float> _wantCost;  // [lane]: the pull to `want`, per step
  std::vector<float> _padded;    // a step's values with kMaxLaneMove lanes of +inf either side
  std::vector<float> _best;      // [lane]: cheapest way on found so far, and its lane
  std::vector<int> _bestLane;
  std::array<int, kSteps> _path{};
  float _pathCost = 0;
  bool _pathHitsBlock = false;
  float _blockX = 0;
};

}  // namespace Game
