// Rows among the level's hazards, on the real level of every band: the
// spawner lays the whole stretch, one preset alone at a time and then the
// stage's own mix, over a few seeds; then the bot's planner, treating every
// block and hazard as solid (moving ones over all they reach) and seeing 3 s
// ahead, drives it from the start to the finish, planning again every half
// second. Every laid row must leave it a way, and no block may stand just
// before a hazard in line with it. Belts and sentries, whose ways move, must
// keep their distance from the hazards instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "app/BotPlanner.h"
#include "core/App.h"
#include "core/Controllers.h"
#include "core/Events.h"
#include "core/GameTestContext.h"
#include "core/PlayerState.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "game/blocks/Block3D.h"
#include "game/blocks/BlockSpawner.h"
#include "game/blocks/Conveyor.h"
#include "game/boss/BossAI.h"
#include "game/boss/EnemyHitPoints.h"
#include "game/boss/MovingObstacle.h"
#include "game/play/GameController.h"
#include "game/play/Level.h"
#include "game/play/LevelDressing.h"
#include "game/play/Obstacle.h"
#include "game/play/Player.h"

using BaseCore::App;
using BaseCore::Controllers;

namespace {

struct Solid {
  float x0, x1, z0, z1;
  bool hazard;  // not a block or an enemy: a spike bar, a swinging bar, a blade
  std::string path;
};

class HazardWays : public ::testing::Test {
 protected:
  // Steps of 0.05 s: the spawner waits 0.1 s between passes and lays a
  // cell a frame, so a coarse step fills the track sooner.
  HazardWays() : ctx(0.05f) {}

  void SetUp() override {
    ctx.runtime().LoadScene("Main");
    ctx.StepSeconds(0.5f);
    vehicle = ctx.scene().CreateObject("TestVehicle")->transform();
  }

  // Rebuilds the level for a player level, as the game does between runs.
  Game::BlockSpawner* LevelFor(int playerLevel) {
    App::PlayerState()->_playerLevel = playerLevel;
    App::PlayerState()->_playerStage = 0;
    Controllers::Game->RestartLevel();
    ctx.StepSeconds(1.5f);
    Game::Level* level = Controllers::Level.Get();
    if (!level) return nullptr;
    Game::BlockSpawner* spawner = level->_blockSpawner.Get();
    spawner->_vehicle = vehicle;
    spawner->_recycleBehind = 1e4f;  // everything laid stays for the drive
    allPresets = spawner->_blockLinePresets;
    return spawner;
  }

  // Lays the whole stretch with these presets on this stage, the vehicle
  // always just behind the spawn point; a bonus line is asked for twice on
  // the way (it goes where the spawn point is, hazards or not).
  void Fill(Game::BlockSpawner* s, const std::vector<Game::BlockLinePresetSO*>& presets, int stage, uint64_t seed) {
    App::PlayerState()->_playerStage = stage;
    Engine::Random::InitState(seed);
    s->_blockLinePresets = presets;
    s->Initiation();
    const float from = s->NextPoint().z;
    bool asked[2] = {false, false};
    float last = -1;
    int still = 0;
    for (int frame = 0; frame < 4000 && still < 30; ++frame) {
      vehicle->SetPosition(Engine::Vec3(0, 0, s->NextPoint().z - 1));
      for (int i = 0; i < 2; ++i)
        if (!asked[i] && s->NextPoint().z > from + (i == 0 ? 18.0f : 50.0f)) {
          asked[i] = true;
          s->OnBonusNeed();
        }
      ctx.Step();
      still = s->Distance() == last && !s->IsSpawningPreset() ? still + 1 : 0;
      last = s->Distance();
    }
  }

  void Collect(const Game::Level& level) {
    solids.clear();
    belts.clear();
    std::vector<Game::Obstacle*> found;
    level.gameObject()->GetComponentsInChildren(found);
    for (const Game::Obstacle* o : found) {
      if (o->GetComponentInParent<Game::BossAI>()) continue;
      if (const Game::Conveyor* belt = o->GetComponentInParent<Game::Conveyor>()) {
        belts.push_back(belt->transform()->position().z);
        continue;
      }
      const Engine::Collider* col = o->gameObject()->GetComponent<Engine::Collider>();
      if (!col || !col->isActiveAndEnabled()) continue;
      const Engine::Bounds b = col->bounds();
      Solid s{b.min().x, b.max().x, b.min().z, b.max().z, true, o->gameObject()->Path()};
      // An enemy's way moves (it sweeps, it shoots down its lane): like a
      // belt it is held off the hazards instead of driven round.
      if (o->GetComponentInParent<Game::EnemyHitPoints>()) {
        belts.push_back(b.center.z);
        continue;
      }
      s.hazard = o->GetComponentInParent<Game::Block3D>() == nullptr;
      if (const MovingObstacle* m = o->GetComponentInParent<MovingObstacle>()) {
        m->ReachX(b.center, b.extents, s.x0, s.x1);
        if (m->isRotating) {
          const Engine::Vec3 pivot = m->transform()->position(), d = b.center - pivot;
          const float r = std::hypot(d.x, d.z) + std::hypot(b.extents.x, b.extents.z);
          s.z0 = std::min(s.z0, pivot.z - r);
          s.z1 = std::max(s.z1, pivot.z + r);
        }
      }
      solids.push_back(s);
    }
    std::sort(belts.begin(), belts.end());
    belts.erase(std::unique(belts.begin(), belts.end()), belts.end());
  }

  // "" when the drive gets through and every belt and enemy keeps off the
  // hazards; otherwise where and why not.
  std::string Drive(const Game::BlockSpawner& s, float clearance) {
    // No block stands just before a hazard in line with it (breaking
    // through it would drive the vehicle into the hazard).
    for (const Solid& h : solids)
      for (const Solid& b : solids)
        if (h.hazard && !b.hazard && b.z1 <= h.z0 && h.z0 - b.z1 < s._rowMargin - 0.01f && b.x1 + 0.85f > h.x0 &&
            b.x0 - 0.85f < h.x1)
          return b.path + " at z " + std::to_string(b.z0) + " stands right before " + h.path + " in line with it";
    for (float z : belts)
      for (const Solid& h : solids)
        if (h.hazard && h.z0 < z + 0.5f + clearance && h.z1 > z - 0.5f - clearance) {
          std::ostringstream out;
          out << "a belt or enemy at z " << z << " stands within " << clearance << " of " << h.path << " (z " << h.z0
              << " to " << h.z1 << ")";
          return out.str();
        }
    const float speed = Controllers::Player->PlayerSettings().speed;
    const float from = s.NextPoint().z - s.Distance() - 8, to = from + s.TotalDistance() + 20;
    float x = 0;
    for (float z = from; z < to; z += speed * 10 * Game::BotPlanner::kStep) {
      planner.Begin();
      for (const Solid& o : solids)
        if (o.z1 > z - 3 && o.z0 < z + 22) {
          Game::BotPlanner::Hazard& h = planner.AddHazard();
          h.x0 = o.x0, h.x1 = o.x1, h.z0 = o.z0, h.z1 = o.z1;
        }
      Game::BotPlanner::Vehicle v;
      v.x = x, v.z = z, v.speed = speed;
      planner.Plan(v, 0.0f);
      if (planner.PathCost() >= Game::BotPlanner::kHard) {
        std::ostringstream out;
        out << "no way on from x " << x << " z " << z << "; ahead:";
        for (const Solid& o : solids)
          if (o.z1 > z - 3 && o.z0 < z + 22)
            out << "\n  " << o.path << " x " << o.x0 << " to " << o.x1 << ", z " << o.z0 << " to " << o.z1;
        return out.str();
      }
      x = planner.PathX(10);
    }
    return "";
  }

  TestKit::GameTestContext ctx;
  Engine::Transform* vehicle = nullptr;
  std::vector<Game::BlockLinePresetSO*> allPresets;
  std::vector<Solid> solids;
  std::vector<float> belts;
  Game::BotPlanner planner;
};

TEST_F(HazardWays, EveryLaidRowLeavesAWayPastTheHazardsOfEveryBand) {
  const Game::LevelBandsSO* bands = Engine::Assets::GetConfig<Game::LevelBandsSO>("LevelBands");
  ASSERT_NE(bands, nullptr);
  const uint64_t seeds[] = {11, 12, 13};
  for (size_t band = 0; band < bands->_bands.size(); ++band) {
    const int playerLevel = bands->_bands[band].FromLevel;
    Game::BlockSpawner* s = LevelFor(playerLevel);
    ASSERT_NE(s, nullptr);
    const Game::LevelDressing* dressing = Controllers::Level->gameObject()->GetComponent<Game::LevelDressing>();
    ASSERT_EQ(dressing->BandHazards().size(), bands->_bands[band].Hazards.size()) << "band " << band;
    int detours = 0, fills = 0;
    auto check = [&](const std::string& what, const std::vector<Game::BlockLinePresetSO*>& presets, int stage,
                     uint64_t seed) {
      Fill(s, presets, stage, seed);
      ++fills;
      detours += s->HazardDetours();
      EXPECT_GT(s->PresetsLaid(), 0) << "band " << band << ", " << what << ": never laid beside its hazards";
      Collect(*Controllers::Level);
      const std::string problem = Drive(*s, s->_hazardClearance);
      EXPECT_EQ(problem, "") << "band " << band << " (level " << playerLevel + 1 << "), " << what << ", stage "
                             << stage + 1 << ", seed " << seed;
    };
    // Each preset of the level alone, so that every one meets every hazard.
    for (Game::BlockLinePresetSO* preset : allPresets) {
      if (!preset->ComesOnLevel(playerLevel)) continue;
      for (uint64_t seed : seeds) check(preset->name() + " alone", {preset}, 0, seed);
    }
    // The stage's own mix, rows of different presets side by side.
    for (int stage = 0; stage < 3; ++stage)
      for (uint64_t seed : seeds) check("the mix", allPresets, stage, seed);
    // The hazards did stand in the way now and then: the check is not idle.
    EXPECT_GT(detours, fills / 4) << "band " << band;
    s->_blockLinePresets = allPresets;
  }
}

}  // namespace
