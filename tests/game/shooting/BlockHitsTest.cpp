// What the guns do to blocks: a bullet's hit, the laser's window, and the
// gun block whose weapon dies with it.
#include <gtest/gtest.h>

#include "common/RixPool.h"
#include "core/Controllers.h"
#include "core/GameTestContext.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "game/blocks/Block3D.h"
#include "game/play/GameController.h"
#include "game/shooting/Bullet.h"
#include "game/shooting/WeaponBonusController.h"

using namespace BaseCore;
using Engine::Vec3;
using Game::Block3D;
using Game::Bullet;

namespace {

// Fixture with a small live scene: a projectile pool, the bullet registry, a game controller and
// one laser gun. SetUp publishes the registry and the game through the global Controllers before a
// test shoots. The tests then place blocks and bullets by hand and step the context to let the
// hits happen.
class BlockHitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx.Load(R"({"objects": [
      {"name": "Pool", "components": [{"type": "RixPool", "templateDatas": [
        {"template": "shooting/BulletFront", "initPoolSize": 4}, {"template": "shooting/LaserRay", "initPoolSize": 1}]}]},
      {"name": "Bullets", "components": [{"type": "BulletsController"}]},
      {"name": "Game", "components": [{"type": "GameController"}]},
      {"name": "Laser", "components": [{"type": "LaserBonusController", "_type": "Laser", "_bonus": "BonusLaser",
         "_bulletTemplate": "shooting/LaserRay", "_shootVariants": [{"_shootPoint": ["Laser/P"]}, {}, {}, {}]}],
       "children": [{"name": "P", "position": [0, 0.5, 0]}]}
    ]})");
    bullets = ctx.scene().Find("Bullets")->GetComponent<Game::BulletsController>();
    Controllers::Bullets = bullets;
    Controllers::Game = ctx.scene().Find("Game")->GetComponent<Game::GameController>();
    // The laser deals no damage while this flag is down, as LaserBeforeTheRunStartsDoesNothing
    // checks, so it is raised here for the other tests.
    Controllers::Game->SetIsGameStarted(true);
    laser = ctx.scene().Find("Laser")->GetComponent<Game::LaserBonusController>();
    blockTemplate = Engine::TemplateRef(Engine::Assets::GetTemplate("blocks/Block"));
  }

  // A block of 10 hit points standing at `position` (no factory: class multiplier 1).
  Block3D* MakeBlock(Vec3 position) {
    Engine::GameObject* go = SimplePool::RixPool::GetObject(blockTemplate, position, Engine::Identity(), nullptr);
    go->SetActive(true);
    Block3D* block = go->GetComponent<Block3D>();
    block->Initialize(10);
    return block;
  }
  Bullet* Fire(Vec3 position, Vec3 velocity, float power) {
    Bullet* b = bullets->CreateBullet(Engine::TemplateRef(Engine::Assets::GetTemplate("shooting/BulletFront")));
    b->Transform()->SetPosition(position);
    b->Velocity = velocity;
    b->ShootingPower = power;
    // Position, velocity and power are set before the bullet starts, and it joins the registry
    // last; ActiveCount then includes it.
    b->StartMove();
    bullets->AddActiveBullets(b);
    return b;
  }

  TestKit::GameTestContext ctx;
  Game::BulletsController* bullets = nullptr;
  Game::LaserBonusController* laser = nullptr;
  Engine::TemplateRef blockTemplate;
};

TEST_F(BlockHitsTest, BulletDealsItsPowerOnceAndEndsInTheSameFrame) {
  Block3D* block = MakeBlock(Vec3(0, 0, 5));
  ASSERT_FLOAT_EQ(block->CurrentHP(), 10.0f);
  // Two bullets reach the block's face in the same frame, one of them at 120 units/s.
  Bullet* slow = Fire(Vec3(0.2f, 0.5f, 4.3f), Vec3(0, 0, 20), 3);
  // At 60 frames a second this one covers 2 units a frame, so it can start 2 units short of the
  // block's centre and still arrive in the first step.
  Bullet* fast = Fire(Vec3(-0.2f, 0.5f, 3.0f), Vec3(0, 0, 120), 1.5f);
  ctx.Step();
  EXPECT_FALSE(slow->IsLive());
  EXPECT_FALSE(fast->IsLive());
  EXPECT_EQ(bullets->ActiveCount(), 0u);
  // Both powers come off the same block: 10 - 3 - 1.5 = 5.5.
  EXPECT_FLOAT_EQ(block->CurrentHP(), 5.5f);
  ctx.Step(10);
  EXPECT_FLOAT_EQ(block->CurrentHP(), 5.5f) << "each bullet hits once";
}

TEST_F(BlockHitsTest, LaserRayHitsEveryBlockInItsWindowOnceAndMissesALateOne) {
  laser->SetLevel(0);
  Block3D* row[3] = {MakeBlock(Vec3(0, 0, 3)), MakeBlock(Vec3(0, 0, 6)), MakeBlock(Vec3(0, 0, 9))};
  // Standing 20 units to the side keeps this block out of the beam until the test moves it into
  // line.
  Block3D* late = MakeBlock(Vec3(20, 0, 12));
  laser->Shot(1);
  const Game::LaserRay* ray = laser->GetComponentInChildren<Game::LaserRay>();
  ASSERT_NE(ray, nullptr);
  const float damage = ray->Damage;
  // With zero damage the checks on the row would pass without a single hit.
  ASSERT_GT(damage, 0);
  ctx.StepSeconds(0.08f);  // the damage window (0.05 s) is over, the beam still fades
  // The beam must still be active here, or the late block would escape for want of a ray and not
  // because the window has closed.
  ASSERT_TRUE(ray->gameObject()->activeInHierarchy());
  late->transform()->SetPosition(Vec3(0, 0, 12));
  ctx.StepSeconds(0.3f);
  // One hit each: a ray that dealt its damage again on a later frame would leave less than 10 -
  // damage.
  for (Block3D* b : row) EXPECT_FLOAT_EQ(b->CurrentHP(), 10.0f - damage);
  EXPECT_FLOAT_EQ(late->CurrentHP(), 10.0f);
}

TEST_F(BlockHitsTest, LaserBeforeTheRunStartsDoesNothing) {
  // SetUp raised the flag, so it is lowered again before the shot. The block stands straight
  // ahead, which leaves the flag as the reason it keeps its hit points.
  Controllers::Game->SetIsGameStarted(false);
  laser->SetLevel(0);
  Block3D* block = MakeBlock(Vec3(0, 0, 4));
  laser->Shot(1);
  ctx.StepSeconds(0.3f);
  EXPECT_FLOAT_EQ(block->CurrentHP(), 10.0f);
}

TEST_F(BlockHitsTest, GunBlockWeaponFiresOnlyWhileTheBlockStands) {
  Block3D* block = MakeBlock(Vec3(0, 0, 5));
  Engine::GameObject* gunGO = ctx.scene().CreateObject("BlockGun");
  auto* gun = gunGO->AddComponent<Game::WeaponBonusController>();
  gun->_autoShooting = false;
  gun->_bulletTemplate = Engine::TemplateRef(Engine::Assets::GetTemplate("shooting/BulletFront"));
  gun->_shootVariants.resize(1);
  gun->_shootVariants[0]._shootPoint.push_back(gunGO->transform());
  block->_weaponBonusController = gun;
  // Cleared first, so that the true checked below can only come from Initialize.
  gun->IsAlive = false;
  // MakeBlock initialised the block before it had a gun, so it is initialised again with the
  // weapon attached.
  block->Initialize(10);
  EXPECT_TRUE(gun->IsAlive);
  // 25 damage against 10 hit points destroys the block, and its weapon must go with it.
  block->ApplyDamage(25, false, Vec3(0, 0.5f, 4.5f));
  EXPECT_FALSE(gun->IsAlive);
  // Automatic fire is off, so this call is the test's one attempt to shoot; a dead gun must add
  // nothing to the registry.
  gun->ManualShoot(0, 1, 1);
  EXPECT_EQ(bullets->ActiveCount(), 0u);
}

}  // namespace
