// Obstacles, the finish line and the destructor on the real scene.
#include <gtest/gtest.h>

#include <string>

#include "common/RixPool.h"
#include "core/Controllers.h"
#include "core/Events.h"
#include "core/GameTestContext.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/LayerMask.h"
#include "engine/Scene.h"
#include "engine/physics/Collider.h"
#include "game/blocks/Block3D.h"
#include "game/blocks/BlockFactory.h"
#include "game/play/Destructor.h"
#include "game/play/GameController.h"
#include "game/play/Obstacle.h"
#include "game/play/Player.h"

using namespace BaseCore;

namespace {

// The trigger handlers are called by hand with a chosen collider, so no result depends on physics
// bringing two bodies together. The fixture loads the real scene, puts an obstacle and a finish on
// one extra object and starts a run. The tests then read the outcome from the player's active
// state, the lost flag, event counters and the pooled cube's state.
class HazardsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx.runtime().LoadScene("Main");
    // The player exists only once start-up and the first level are done, so the controllers are
    // read after this wait.
    ctx.StepSeconds(0.5f);
    player = Controllers::Player.Get();
    body = player->gameObject()->GetComponent<Engine::BoxCollider>();
    Engine::GameObject* go = ctx.scene().CreateObject("Hazard");
    obstacle = go->AddComponent<Game::Obstacle>();
    finish = go->AddComponent<Game::Finish>();
    Controllers::Game->StartGame();
    // On stage 0 the camera swings before the player becomes active, and until then damage is
    // ignored.
    ctx.StepSeconds(1.0f);
    ASSERT_TRUE(player->IsActive());
  }
  TestKit::GameTestContext ctx;
  Game::Player* player = nullptr;
  Engine::BoxCollider* body = nullptr;
  Game::Obstacle* obstacle = nullptr;
  Game::Finish* finish = nullptr;
};

TEST_F(HazardsTest, ShieldTakesTheFirstObstacleAndTheSecondDestroys) {
  int shieldContacts = 0;
  obstacle->OnShieldContact.Subscribe(this, [&] { ++shieldContacts; });
  // Level -1 means not taken; one step up gives level 0, which already absorbs a hit.
  Events::UpdateBonus(BonusType::Shield, -1, 1);
  obstacle->OnTriggerEnter(body);
  EXPECT_EQ(shieldContacts, 1);
  EXPECT_TRUE(player->IsActive());
  // The first contact spent the shield, so this one ends the run and the counter stays at 1.
  obstacle->OnTriggerEnter(body);
  EXPECT_EQ(shieldContacts, 1);
  EXPECT_FALSE(player->IsActive());
  EXPECT_TRUE(Controllers::Game->IsLost());
}

TEST_F(HazardsTest, OnlyTheTaggedVehicleCounts) {
  int bossStarts = 0;
  Events::OnBossStart.Subscribe(this, [&] { ++bossStarts; });
  // The vehicle's collider without its tag: neither the obstacle nor the finish react.
  player->gameObject()->SetTag("Untagged");
  obstacle->OnTriggerEnter(body);
  finish->OnTriggerEnter(body);
  // No shield was given here, so a counted hit would have made the player inactive.
  EXPECT_TRUE(player->IsActive());
  EXPECT_EQ(bossStarts, 0);
  // A tagged collider without a Player component: neither.
  Engine::GameObject* decoy = ctx.scene().CreateObject("Decoy");
  decoy->SetTag("Player");
  auto* decoyBox = decoy->AddComponent<Engine::BoxCollider>();
  obstacle->OnTriggerEnter(decoyBox);
  finish->OnTriggerEnter(decoyBox);
  EXPECT_TRUE(player->IsActive());
  EXPECT_EQ(bossStarts, 0);
  // The vehicle itself: every entry of the finish raises the event.
  player->gameObject()->SetTag("Player");
  finish->OnTriggerEnter(body);
  finish->OnTriggerEnter(body);
  EXPECT_EQ(bossStarts, 2);
}

TEST_F(HazardsTest, DestructorReturnsLooseCubesToThePool) {
  Engine::TemplateRef cube(Engine::Assets::GetTemplate("voxel/LooseCube"));
  Engine::GameObject* loose = SimplePool::RixPool::GetObject(cube, Engine::Vec3(0, 1, 5), Engine::Quat(1, 0, 0, 0),
                                                             Controllers::Game->CubesParent());
  loose->SetActive(true);
  auto* destructor = ctx.scene().CreateObject("End")->AddComponent<Game::Destructor>();
  destructor->OnTriggerEnter(loose->GetComponent<Engine::BoxCollider>());
  EXPECT_FALSE(loose->activeSelf());
  EXPECT_NE(loose->transform()->parent(), Controllers::Game->CubesParent());
  // Anything else passes untouched, also after the frame's end (the vehicle
  // is not the pool's: returned, it would be destroyed there): the vehicle,
  // still driving, and a pooled block while the destructor leaves blocks be.
  Game::Block3D* block = Controllers::BlockFactory->GetPooledBlock(Engine::Vec3(0, 0, 30), nullptr);
  ASSERT_TRUE(block);
  block->Initialize(10);
  const Engine::Ref<Engine::GameObject> vehicle(player->gameObject());
  const Engine::Ref<Game::Block3D> kept(block);
  destructor->OnTriggerEnter(body);
  destructor->OnTriggerEnter(block->gameObject()->GetComponent<Engine::BoxCollider>());
  ctx.Step(3);
  ASSERT_TRUE(vehicle);
  EXPECT_TRUE(vehicle->activeSelf());
  EXPECT_TRUE(player->IsActive());
  ASSERT_TRUE(kept);
  EXPECT_TRUE(block->gameObject()->activeSelf());
  EXPECT_FALSE(block->IsReturning());
  EXPECT_EQ(block->CurrentHP(), block->FullHP());
}

// Loose cubes jammed between the vehicle and an obstacle hold it short of the
// obstacle's trigger; the vehicle then touches what is just ahead, once per
// hold-up, and leaves alone what is further on.
struct HeldBackCase {
  const char* name;
  float gap;  // from the holding wall's far face to the obstacle's near face
  bool shield;
  int shieldContacts;
  bool lost;
};

class HeldBackTest : public HazardsTest, public ::testing::WithParamInterface<HeldBackCase> {};

TEST_P(HeldBackTest, AVehicleHeldBackShortOfAnObstacleTouchesIt) {
  const HeldBackCase& c = GetParam();
  int shieldContacts = 0;
  if (c.shield) Events::UpdateBonus(BonusType::Shield, -1, 1);
  const Engine::Bounds b = body->bounds();
  const float front = b.center.z + b.extents.z;
  // A static wall (standing in for the jammed heap) right at the nose.
  Engine::GameObject* wall = ctx.scene().CreateObject("Heap");
  wall->SetLayer(Engine::Layers::NameToLayer("Walls"));
  wall->transform()->SetPosition(Engine::Vec3(b.center.x, b.center.y, front + 0.15f));
  wall->AddComponent<Engine::BoxCollider>()->SetSize(Engine::Vec3(4.0f, 4.0f, 0.2f));
  Engine::GameObject* hazard = ctx.scene().CreateObject("Bar");
  hazard->SetLayer(Engine::Layers::NameToLayer("Hazards"));
  hazard->transform()->SetPosition(Engine::Vec3(b.center.x, b.center.y, front + 0.25f + c.gap + 0.1f));
  auto* trigger = hazard->AddComponent<Engine::BoxCollider>();
  trigger->SetSize(Engine::Vec3(4.0f, 4.0f, 0.2f));
  trigger->SetIsTrigger(true);
  auto* bar = hazard->AddComponent<Game::Obstacle>();
  bar->OnShieldContact.Subscribe(this, [&] { ++shieldContacts; });
  ctx.StepSeconds(1.0f);
  EXPECT_EQ(shieldContacts, c.shieldContacts);
  EXPECT_EQ(Controllers::Game->IsLost(), c.lost);
  EXPECT_LT(body->bounds().center.z + body->bounds().extents.z, front + 0.1f) << "the wall held the vehicle";
}

INSTANTIATE_TEST_SUITE_P(Gaps, HeldBackTest,
                         ::testing::Values(HeldBackCase{"JustAhead", 0.3f, false, 0, true},
                                           HeldBackCase{"JustAheadShielded", 0.3f, true, 1, false},
                                           HeldBackCase{"OutOfReach", 2.0f, false, 0, false}),
                         [](const ::testing::TestParamInfo<HeldBackCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
