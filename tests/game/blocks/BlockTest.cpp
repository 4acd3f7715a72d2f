// Blocks on the real scene: hit points, coins, effects, breaking, the pool,
// the destructor and the shielded vehicle.
#include <gtest/gtest.h>

#include "common/RixPool.h"
#include "core/Controllers.h"
#include "core/GameTestContext.h"
#include "data/CurrencySO.h"
#include "data/DataManager.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/audio/Audio.h"
#include "engine/physics/Collider.h"
#include "engine/render/Effects.h"
#include "engine/render/Renderers.h"
#include "game/blocks/Block3D.h"
#include "game/blocks/BlockFactory.h"
#include "game/blocks/BlockTexts.h"
#include "game/boss/BossAI.h"
#include "game/play/Destructor.h"
#include "game/play/GameController.h"
#include "game/play/Level.h"
#include "game/play/Obstacle.h"
#include "game/play/Player.h"

using namespace BaseCore;
using Game::Block3D;

namespace {

TEST(BlockNumbers, RoundingHalvesToEvenAndDisplayedPoints) {
  struct Case {
    float value;
    float rounded;
  };
  const Case rounding[] = {
      {10.5f, 10}, {11.5f, 12},                                         // halves go to the even neighbour
      {0.5f, 0},   {1.5f, 2},   {2.5f, 2}, {10.49f, 10}, {10.51f, 11},  // everything else to the nearest
      {7, 7},
  };
  for (const Case& c : rounding) EXPECT_EQ(Block3D::RoundHalfToEven(c.value), c.rounded) << c.value;

  struct Shown {
    float hp;
    int64_t shown;
  };
  const Shown shown[] = {
      {0.2f, 1},                              // a sliver left still shows 1
      {9.7f, 10}, {10, 10}, {0, 0}, {-3, 0},  // overkill shows 0
  };
  for (const Shown& s : shown) EXPECT_EQ(Block3D::DisplayedHP(s.hp), s.shown) << s.hp;
  // Far past any block: capped rather than an undefined conversion.
  EXPECT_GT(Block3D::DisplayedHP(1e30f), int64_t{1} << 58);
}

class BlockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx.runtime().LoadScene("Main");
    ctx.StepSeconds(0.5f);
    factory = Controllers::BlockFactory.Get();
    ASSERT_NE(factory, nullptr);
    coins = Controllers::Data->RunCoins();
  }

  // A green block (multiplier 1) in front of the camera with exactly
  // `startHP` hit points: 10 x [0.95, 1.05] always rounds to 10.
  Block3D* MakeBlock(float startHP = 10, Engine::Vec3 at = Engine::Vec3(0, 0, 6)) {
    Block3D* block = factory->GetPooledBlock(at, nullptr);
    block->SetColorType(ColorBlockType::GREEEN);
    block->Initialize(startHP);
    return block;
  }
  Engine::Vec3 Hit(const Block3D* b) const { return b->transform()->position() + Engine::Vec3(0, 0.5f, -0.5f); }
  int Particles(const Block3D* b) const { return b->_damageFX->particleCount(); }
  std::string Label(const Block3D* b) const { return b->GetComponent<Game::BlockTexts>()->_texts[0]->text(); }

  TestKit::GameTestContext ctx;
  Game::BlockFactory* factory = nullptr;
  Data::CurrencySO* coins = nullptr;
};

TEST_F(BlockTest, SmallHitCostsPointsButPaysOnlyWhenTheShownNumberDrops) {
  Block3D* block = MakeBlock();
  ASSERT_EQ(block->CurrentHP(), 10);
  EXPECT_EQ(Label(block), "10");
  const float before = coins->Count();
  const int64_t sounds = Engine::Audio::PlayCount();

  block->ApplyDamage(0.3f, false, Hit(block));
  EXPECT_FLOAT_EQ(block->CurrentHP(), 9.7f);
  EXPECT_EQ(block->CurrentVisualHP(), 10);
  EXPECT_EQ(Label(block), "10");
  EXPECT_EQ(coins->Count(), before);
  EXPECT_TRUE(block->IsHitAnimating());  // squashes and sounds all the same
  EXPECT_EQ(Engine::Audio::PlayCount(), sounds + 1);
  EXPECT_EQ(Particles(block), 3);

  // A second hit while the squash runs: points and coins, no burst, no sound.
  block->ApplyDamage(1.0f, false, Hit(block));
  EXPECT_EQ(block->CurrentVisualHP(), 9);
  EXPECT_EQ(Label(block), "9");
  EXPECT_EQ(coins->Count(), before + 1);
  EXPECT_EQ(Particles(block), 3);
  EXPECT_EQ(Engine::Audio::PlayCount(), sounds + 1);

  // The squash ends after about 0.08 s; the next hit bursts (bigger for the laser).
  ctx.StepSeconds(0.1f);
  EXPECT_FALSE(block->IsHitAnimating());
  EXPECT_EQ(block->_visualGO->transform()->localScale(), Engine::Vec3(1.0f));
  const int left = Particles(block);
  block->ApplyDamage(0.1f, true, Hit(block));
  EXPECT_EQ(Particles(block), left + 6);
}

TEST_F(BlockTest, OverkillPaysExactlyTheShownPointsAndBreaksOnce) {
  Block3D* block = MakeBlock();
  const float before = coins->Count();
  const int live = Block3D::LiveCount();
  Engine::GameObject* go = block->gameObject();

  block->ApplyDamage(25, false, Hit(block));
  EXPECT_EQ(coins->Count(), before + 10);
  EXPECT_LE(block->CurrentHP(), 0);
  EXPECT_FALSE(block->_visualGO->activeSelf());
  EXPECT_FALSE(block->_collider->enabled());
  EXPECT_FALSE(block->_damageTrigger->enabled());
  EXPECT_EQ(Block3D::LiveCount(), live - 1);
  EXPECT_GT(Controllers::Game->CubesParent()->childCount(), 40);  // the burst: about 94 of 125

  // More hits in the same frame (other bullets, the laser) pay nothing, nor
  // does a shield contact on the broken block.
  block->ApplyDamage(5, false, Hit(block));
  block->ApplyDamage(5, true, Hit(block));
  block->BlockBroken();
  EXPECT_EQ(coins->Count(), before + 10);

  // A second later it is back in the pool, inactive.
  ctx.StepSeconds(0.9f);
  EXPECT_TRUE(go->activeSelf());
  ctx.StepSeconds(0.2f);
  EXPECT_FALSE(go->activeSelf());
  EXPECT_EQ(go->transform()->parent(), SimplePool::RixPool::Instance()->transform());
}

TEST_F(BlockTest, SeveralHitsInTheLastFramePayTheBlockOnce) {
  Block3D* block = MakeBlock();
  const float before = coins->Count();
  for (int i = 0; i < 4; ++i) block->ApplyDamage(4, false, Hit(block));
  EXPECT_EQ(coins->Count(), before + 10);
}

TEST_F(BlockTest, OffScreenBlocksAreUntouched) {
  const Engine::Vec3 places[] = {
      {0, 0, -20},  // behind the camera
      {40, 0, 6},   // far to the right of the screen
      {0, 0, 400},  // beyond the top edge, far down the track
  };
  for (const Engine::Vec3& at : places) {
    Block3D* block = MakeBlock(10, at);
    ASSERT_FALSE(block->IsOnScreen()) << at.x << " " << at.z;
    const float before = coins->Count();
    block->ApplyDamage(25, false, Hit(block));
    EXPECT_EQ(block->CurrentHP(), 10);
    EXPECT_EQ(coins->Count(), before);
    EXPECT_FALSE(block->IsHitAnimating());
  }
}

TEST_F(BlockTest, ColourMovesFromFullToSpentAndLabelsFollowTheShownNumber) {
  Block3D* block = MakeBlock(1000);
  const std::vector<Engine::Color>& pair = factory->BlockColors(ColorBlockType::GREEEN);
  const auto* body = block->_renderersModels[0].Get();
  EXPECT_EQ(body->GetColor(), pair[0]);
  EXPECT_EQ(Label(block), Game::BlockTexts::ConvertFloatToString(block->CurrentHP(), 2));

  block->ApplyDamage(block->FullHP() / 2, false, Hit(block));
  const Engine::Color half = Engine::Color::Lerp(pair[0], pair[1], 0.5f);
  EXPECT_NEAR(body->GetColor().r, half.r, 1e-4);
  EXPECT_NEAR(body->GetColor().g, half.g, 1e-4);
  EXPECT_NEAR(body->GetColor().b, half.b, 1e-4);
  // The top label sits on the top face, over the turret of a gun block.
  EXPECT_FLOAT_EQ(block->GetComponent<Game::BlockTexts>()->_topCanvas->transform()->localPosition().y,
                  Game::BlockTexts::kTopLow);
}

TEST_F(BlockTest, ModelVariantsAndInitializeRestoresABrokenBlock) {
  Block3D* block = MakeBlock();
  block->ApplyDamage(25, false, Hit(block));
  block->SetBlockType(BlockType::Gun);
  block->Initialize(10);
  EXPECT_TRUE(block->_visualGO->activeSelf());
  EXPECT_TRUE(block->_collider->enabled());
  EXPECT_TRUE(block->_damageTrigger->enabled());
  EXPECT_FALSE(block->IsReturning());
  EXPECT_TRUE(block->_blockGun->activeSelf());
  EXPECT_FALSE(block->_blockThorn->activeSelf());
  EXPECT_FLOAT_EQ(block->GetComponent<Game::BlockTexts>()->_topCanvas->transform()->localPosition().y,
                  Game::BlockTexts::kTopHigh);
  // Its pending return was called off: it stays out.
  ctx.StepSeconds(1.5f);
  EXPECT_TRUE(block->gameObject()->activeSelf());
  block->SetBlockType(BlockType::Thorn);
  block->Initialize(10);
  EXPECT_TRUE(block->_blockThorn->activeSelf());
  EXPECT_FALSE(block->_blockGun->activeSelf());
}

TEST_F(BlockTest, DestructorSendsBlocksBackOnlyWhenAskedAndPaysNothing) {
  Block3D* block = MakeBlock();
  auto* destructor = ctx.scene().CreateObject("End")->AddComponent<Game::Destructor>();
  auto* solid = block->_collider.Get();
  const float before = coins->Count();

  destructor->OnTriggerEnter(solid);
  EXPECT_FALSE(block->IsReturning());

  destructor->_destroyBlocks = true;
  destructor->OnTriggerEnter(block->_damageTrigger.Get());  // the trigger child is not the block
  EXPECT_FALSE(block->IsReturning());
  destructor->OnTriggerEnter(solid);
  destructor->OnTriggerEnter(solid);  // twice: still returned once
  EXPECT_TRUE(block->IsReturning());
  ctx.StepSeconds(1.1f);
  EXPECT_FALSE(block->gameObject()->activeSelf());
  EXPECT_EQ(coins->Count(), before);
  // Handed out once, not twice.
  Block3D* again = factory->GetPooledBlock(Engine::Vec3(0, 0, 6), nullptr);
  Block3D* other = factory->GetPooledBlock(Engine::Vec3(1, 0, 6), nullptr);
  EXPECT_NE(again, other);
}

TEST_F(BlockTest, ShieldedVehicleBreaksTheBlockForNoCoins) {
  Controllers::Game->StartGame();
  ctx.StepSeconds(1.0f);
  Game::Player* player = Controllers::Player.Get();
  Block3D* block = MakeBlock();
  const float before = coins->Count();
  Events::UpdateBonus(BonusType::Shield, -1, 1);
  ASSERT_TRUE(player->IsActive());
  ASSERT_TRUE(player->HasShield());
  block->_obstacle->OnTriggerEnter(player->gameObject()->GetComponent<Engine::BoxCollider>());
  EXPECT_TRUE(player->IsActive());
  EXPECT_FALSE(block->_visualGO->activeSelf());
  EXPECT_TRUE(block->IsReturning());
  block->ApplyDamage(25, false, Hit(block));  // a bullet arriving after the ram
  EXPECT_EQ(coins->Count(), before);
}

TEST_F(BlockTest, BulletsArrivingAfterALostRunPayNothing) {
  Controllers::Game->StartGame();
  Block3D* block = MakeBlock(20);
  Controllers::Game->GameLose();  // the run's coins are claimed here
  const float before = coins->Count();
  const float hp = block->CurrentHP();
  block->ApplyDamage(5, false, Hit(block));
  EXPECT_EQ(block->CurrentHP(), hp - 5);  // still breaks...
  EXPECT_EQ(coins->Count(), before);      // ...but into a counter the reload would clear: nothing paid
}

TEST_F(BlockTest, BlocksTheVehiclePassesGoBackToThePool) {
  Block3D* aside = MakeBlock(10, Engine::Vec3(3, 0, 8));  // beside the vehicle's lane
  const float before = coins->Count();
  Controllers::Level->_blockSpawner->SetEnabled(false);  // an empty track: nothing else to hit or pay
  Controllers::Game->StartGame();
  Events::UpdateBonus(BonusType::FrontShot, 0, -1);  // guns silent
  ctx.StepSeconds(1.5f);
  EXPECT_TRUE(aside->gameObject()->activeSelf());  // still ahead, or just passed
  ctx.StepSeconds(4.0f);                           // well behind the camera, and the second of the return is over
  EXPECT_FALSE(aside->gameObject()->activeSelf());
  EXPECT_EQ(coins->Count(), before);
}

// Through the physics, not a direct call: the vehicle meets a block's damage
// trigger (its own layer) and loses the run, or breaks the block with a shield.
TEST_F(BlockTest, DrivingIntoABlockLosesTheRunUnlessShielded) {
  for (bool shielded : {false, true}) {
    Block3D* block = MakeBlock(1000, Engine::Vec3(0, 0, 5));  // straight ahead, far too tough to shoot down
    Controllers::Game->StartGame();
    Events::UpdateBonus(BonusType::FrontShot, 0, -1);
    if (shielded) Events::UpdateBonus(BonusType::Shield, -1, 1);
    const float before = coins->Count();
    ctx.StepSeconds(2.0f);
    EXPECT_EQ(Controllers::Game->IsLost(), !shielded) << shielded;
    EXPECT_EQ(block->CurrentHP() <= 0, shielded) << shielded;
    EXPECT_EQ(coins->Count(), before) << shielded;
    if (!shielded) {
      Controllers::Game->RestartLevel();
      ctx.StepSeconds(3.0f);
      block->StartReturnToPool();
      ctx.StepSeconds(1.1f);
    }
  }
}

TEST_F(BlockTest, ReloadingTheLevelHandsItsBlocksBackToThePool) {
  // Pooled blocks only: a boss's blocks are its own and go with its level
  // (and the next level may draw a boss of another size).
  auto pooledBlocks = [this] {
    size_t n = 0;
    for (Block3D* b : ctx.scene().FindObjectsOfType<Block3D>(true))
      if (!b->gameObject()->GetComponentInParent<Game::BossAI>()) ++n;
    return n;
  };
  Controllers::Game->StartGame();
  // The spawner lays the first rows ahead; how many by when depends on the
  // presets drawn, so wait for a few rows rather than a fixed time.
  for (int frame = 0; frame < 600 && Block3D::LiveCount() < 8; ++frame) ctx.Step();
  const size_t blocksInScene = pooledBlocks();
  ASSERT_GE(Block3D::LiveCount(), 8);
  Controllers::Game->RestartLevel();
  ctx.StepSeconds(3.0f);
  EXPECT_EQ(Block3D::LiveCount(), 0);  // the new level waits for play: no rows yet
  // The same pooled objects: none destroyed with the old level's lines.
  EXPECT_EQ(pooledBlocks(), blocksInScene);
}

}  // namespace
