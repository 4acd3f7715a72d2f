// The vehicle: multipliers, damage and the shield, stages and its power-ups,
// and steering under a paused clock.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "core/App.h"
#include "core/Controllers.h"
#include "core/Events.h"
#include "core/GameTestContext.h"
#include "core/PlayerState.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/play/GameController.h"
#include "game/play/Level.h"
#include "game/play/Player.h"
#include "game/shooting/BonusController.h"
#include "game/voxel/CubesBudget.h"

using namespace BaseCore;
using Game::Player;

namespace {

class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx.runtime().LoadScene("Main");
    ctx.StepSeconds(0.5f);
    game = Controllers::Game.Get();
    player = Controllers::Player.Get();
    ASSERT_TRUE(game && player);
  }
  Game::BonusController* Bonus(BonusType type) {
    for (const auto& ref : player->_bonuses)
      if (ref && ref->Type() == type) return ref.Get();
    return nullptr;
  }
  void Run() {
    // The vehicle's own driving: an empty track, no rows to crash into.
    if (Game::Level* level = BaseCore::Controllers::Level.Get())
      if (level->_blockSpawner) level->_blockSpawner->SetEnabled(false);
    game->StartGame();
    ctx.StepSeconds(1.0f);
    ASSERT_TRUE(player->IsActive());
  }
  TestKit::GameTestContext ctx;
  Game::GameController* game = nullptr;
  Player* player = nullptr;
};

TEST_F(PlayerTest, MultiplierTables) {
  struct Row {
    BonusType type;
    int level;
    float mult;
  };
  const Row rows[] = {
      {BonusType::Damage, -1, 1.0f},
      {BonusType::Damage, 0, 1.5f},
      {BonusType::Damage, 1, 2.25f},
      {BonusType::FireRate, 2, 3.375f},
  };
  for (const Row& r : rows) {
    Bonus(r.type)->SetLevel(r.level);
    player->UpdateBonusMult();
    const float got = r.type == BonusType::Damage ? player->BonusDamageMult() : player->BonusFireRateMult();
    EXPECT_FLOAT_EQ(got, r.mult) << int(r.type) << " level " << r.level;
  }
  // Upgrades: 1.25^(level - 1); a purchase from 3 to 4 gives 1.953125.
  player->SetShootFireRateMult(-1, 1);
  EXPECT_FLOAT_EQ(player->UpgradeFireRateMult(), 1.0f);
  player->SetShootDamageMult(-1, 3);
  EXPECT_FLOAT_EQ(player->UpgradeDamageMult(), 1.5625f);
  player->SetShootFireRateMult(3, 4);
  EXPECT_FLOAT_EQ(player->UpgradeFireRateMult(), 1.953125f);
  // Ricochet: 0 when not taken, else level + 1.
  Bonus(BonusType::Ricochet)->SetLevel(1);
  player->UpdateBonusMult();
  EXPECT_EQ(player->RicochetCount(), 2);
}

TEST_F(PlayerTest, HitsShieldAndTheStagesPowerUps) {
  player->TakeDamage(1);  // not moving yet: ignored
  EXPECT_FALSE(game->GameFinished());

  Run();
  Events::UpdateBonus(BonusType::Shield, -1, 1);  // shield level 0
  ASSERT_TRUE(player->HasShield());
  player->SpendShield();  // the shield goes, the run goes on
  EXPECT_FALSE(player->HasShield());
  EXPECT_TRUE(player->IsActive());
  player->TakeDamage(1);
  EXPECT_FALSE(player->IsActive());
  EXPECT_TRUE(game->IsLost());
  EXPECT_FALSE(player->_turretTransform->gameObject()->activeSelf());

  // Power-ups gained on stage 1 are kept for stage 2 and reset on stage 0.
  App::PlayerState()->_playerStage = 1;
  game->RestartLevel();  // a reload; the stage stays where the test put it
  ctx.StepSeconds(1.5f);
  Events::UpdateBonus(BonusType::Damage, -1, 1);
  EXPECT_EQ(Bonus(BonusType::Damage)->Level(), 0);
  App::PlayerState()->_playerStage = 2;
  player->ResetState();
  EXPECT_EQ(Bonus(BonusType::Damage)->Level(), 0);
  App::PlayerState()->_playerStage = 0;
  player->ResetState();
  EXPECT_EQ(Bonus(BonusType::Damage)->Level(), Bonus(BonusType::Damage)->StartLevel());
}

TEST_F(PlayerTest, IntermediateWinKeepsDrivingAndAPausedClockLeavesSideSpeed) {
  Run();
  Events::GameWin(false);
  EXPECT_TRUE(player->IsActive());
  Events::GameWin(true);
  EXPECT_FALSE(player->IsActive());

  game->RestartLevel();
  ctx.StepSeconds(1.5f);
  Run();
  player->MouseOffsetX(0.5f);
  const float side = player->SideSpeed();
  EXPECT_NE(side, 0.0f);
  Engine::Time::SetTimeScale(0);
  ctx.Step();
  player->MouseOffsetX(0.5f);
  EXPECT_EQ(player->SideSpeed(), side);
  Engine::Time::SetTimeScale(1);
}

TEST_F(PlayerTest, WallsConfineTheSidewaysSlide) {
  Run();
  // Hold a hard drag to the right for two seconds, then to the left.
  for (float dir : {1.0f, -1.0f}) {
    for (int i = 0; i < 120; ++i) {
      player->MouseOffsetX(dir * 0.5f);
      ctx.Step();
    }
    const float x = player->BodyTransform()->position().x;
    EXPECT_LT(std::abs(x), 3.6f) << "through the wall on side " << dir;
    EXPECT_GT(std::abs(x), 2.0f) << "the drag should reach the wall";
  }
  EXPECT_GT(player->BodyTransform()->position().z, 10.0f);  // still driving on
}

TEST_F(PlayerTest, DestroyedVehicleStaysWhereItDiedWhileItsCubesFlyOutAndSettle) {
  Run();
  // Die off the centre line, well down the track, so that a burst centred
  // anywhere but on the body itself would miss the cubes.
  for (int i = 0; i < 30; ++i) {
    player->MouseOffsetX(0.05f);
    ctx.Step();
  }
  ASSERT_GT(player->BodyTransform()->position().z, 3.0f);
  Engine::Transform* cubesParent = game->CubesParent();
  ASSERT_TRUE(cubesParent);
  auto activeCubes = [&] {
    std::vector<Engine::GameObject*> out;
    for (size_t i = 0; i < cubesParent->gameObject()->ChildCount(); ++i)
      if (Engine::GameObject* c = cubesParent->gameObject()->ChildAt(i); c->activeSelf()) out.push_back(c);
    return out;
  };
  const std::vector<Engine::GameObject*> before = activeCubes();
  const std::set<Engine::GameObject*> old(before.begin(), before.end());
  // The whole vehicle in this frame (the scene's budget would spread its
  // cubes over two frames; that is tested in VoxelTest).
  if (CubesBudget* budget = CubesBudget::On(cubesParent)) budget->_activationsPerFrame = 100000;

  player->TakeDamage(1);
  const Engine::Vec3 died = player->BodyTransform()->position();

  // Each loose cube of the vehicle, with the centre of the part it came from.
  struct Piece {
    Engine::GameObject* cube;
    Engine::Vec3 start, partCentre;
  };
  std::vector<Piece> pieces;
  for (Engine::GameObject* c : activeCubes()) {
    if (old.count(c)) continue;
    const Engine::Vec3 start = c->transform()->position();
    // The part whose cube records (its voxels, in its own space) hold the start.
    for (const auto& ref : player->_blockBuilders) {
      Engine::Vec3 lo, hi;
      ref->RecordBounds(lo, hi);
      const Engine::Vec3 local = ref->transform()->InverseTransformPoint(start);
      if (glm::all(glm::greaterThanEqual(local, lo - 0.01f)) && glm::all(glm::lessThanEqual(local, hi + 0.01f))) {
        pieces.push_back({c, start, ref->transform()->TransformPoint((lo + hi) * 0.5f)});
        break;
      }
    }
  }
  int total = 0;
  for (const auto& ref : player->_blockBuilders) total += ref->CubesCount();
  ASSERT_EQ(static_cast<int>(pieces.size()), total) << "every cube of every part flies";

  // The burst throws each part's cubes away from that part's centre.
  ctx.Step();
  int outward = 0, measured = 0;
  for (const Piece& p : pieces) {
    const Engine::Vec3 offset = p.start - p.partCentre;
    if (glm::length(offset) < 0.05f) continue;
    ++measured;
    const Engine::Vec3 v = p.cube->GetComponent<Engine::Rigidbody>()->velocity();
    if (glm::dot(v, offset) > 0.0f && glm::length(v) > 0.5f) ++outward;
  }
  EXPECT_GT(outward, measured * 9 / 10) << outward << " of " << measured << " cubes fly outward";

  // The hidden body stays where it died while its cubes land and come to rest.
  ctx.StepSeconds(6.0f);
  EXPECT_LT(glm::length(player->BodyTransform()->position() - died), 0.01f)
      << "drifted from z " << died.z << " to " << player->BodyTransform()->position().z;
  int moving = 0;
  for (const Piece& p : pieces)
    if (p.cube->activeSelf() && glm::length(p.cube->GetComponent<Engine::Rigidbody>()->velocity()) > 0.1f) ++moving;
  EXPECT_LT(moving, total / 20) << moving << " cubes still moving";

  // Rebuilt for the next run, the body is solid again: the walls hold it.
  game->RestartLevel();
  ctx.StepSeconds(1.5f);
  Run();
  for (int i = 0; i < 120; ++i) {
    player->MouseOffsetX(0.5f);
    ctx.Step();
  }
  EXPECT_LT(player->BodyTransform()->position().x, 3.6f) << "through the wall after a reload";
}

}  // namespace
