// The vehicle's looks as the designer data builds them: a cannon model for
// every level of every weapon, the body bursting from its drawn voxels,
// the animator's states following the player, and the level-up bursts
// removing themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/Controllers.h"
#include "core/GameTestContext.h"
#include "data/BonusSO.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/render/Animation.h"
#include "engine/render/Effects.h"
#include "engine/render/VoxelModel.h"
#include "game/play/GameController.h"
#include "game/play/Player.h"

using namespace BaseCore;
using Game::Player;

namespace {

class VehicleLookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx.runtime().LoadScene("Main");
    ctx.StepSeconds(0.5f);
    player = Controllers::Player.Get();
    ASSERT_TRUE(player);
  }
  Engine::GameObject* Find(const std::string& path) const { return player->gameObject()->FindChild(path); }
  TestKit::GameTestContext ctx;
  Player* player = nullptr;
};

struct Box {
  Engine::Vec3 lo{1e9f}, hi{-1e9f};
  void Add(const Engine::Vec3& p) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
};

TEST_F(VehicleLookTest, EveryWeaponLevelHasItsOwnModel) {
  Game::ModelPlayerController* model = player->_modelController.Get();
  ASSERT_TRUE(model);
  struct Group {
    BonusType type;
    const char* bonus;
    const std::vector<Engine::Ref<Engine::Transform>>* roots;
  };
  const Group groups[] = {
      {BonusType::FrontShot, "BonusFrontShot", &model->_rootBaseCannons},
      {BonusType::SideShot, "BonusSideShot", &model->_rootDiagonalCannons},
      {BonusType::Laser, "BonusLaser", &model->_rootLaserCannons},
      {BonusType::Drons, "BonusDrons", &model->_rootSatelliteCannonsLeft},
      {BonusType::Drons, "BonusDrons", &model->_rootSatelliteCannonsRight},
      {BonusType::Shield, "BonusShield", &model->_rootShield},
  };
  for (const Group& g : groups) {
    const Data::BonusSO* bonus = Engine::Assets::GetConfig<Data::BonusSO>(g.bonus);
    ASSERT_TRUE(bonus) << g.bonus;
    const auto& roots = *g.roots;
    ASSERT_EQ(static_cast<int>(roots.size()), bonus->MaxLevel() + 1) << g.bonus;
    for (int level = -1; level <= bonus->MaxLevel(); ++level) {
      model->SetModel(g.type, level);
      for (int i = 0; i < static_cast<int>(roots.size()); ++i) {
        ASSERT_TRUE(roots[static_cast<size_t>(i)].Get()) << g.bonus << " entry " << i;
        EXPECT_EQ(roots[static_cast<size_t>(i)]->gameObject()->activeSelf(), i == level)
            << g.bonus << " level " << level << " entry " << i;
      }
    }
  }
}

TEST_F(VehicleLookTest, BodyPartsBurstFromTheirDrawnVoxels) {
  // Each body part bursts into one loose cube per voxel of the model it
  // draws, at that voxel and in its colour, or the burst would look like
  // another body breaking apart. The voxels are the loose cubes' size.
  const char* parts[] = {"Base/Body", "Base/TreadL", "Base/TreadR", "Turret/Body"};
  ASSERT_EQ(player->_blockBuilders.size(), std::size(parts));
  const float cubeEdge = Engine::Assets::GetTemplate("voxel/LooseCube")->RootScale().x;
  size_t total = 0;
  for (size_t p = 0; p < std::size(parts); ++p) {
    BlockBuilder* builder = player->_blockBuilders[p].Get();
    ASSERT_TRUE(builder && builder->gameObject() == Find(parts[p])) << parts[p];
    const Engine::VoxelRenderer* look = builder->_model.Get();
    ASSERT_TRUE(look && look->shownModel()) << parts[p];
    EXPECT_FLOAT_EQ(look->voxelSize, cubeEdge) << parts[p];
    const auto& voxels = look->shownModel()->voxels;
    ASSERT_EQ(builder->Cubes().size(), voxels.size()) << parts[p];
    for (size_t i = 0; i < voxels.size(); ++i) {
      const Cube& c = builder->Cubes()[i];
      const Engine::Vec3 drawn = look->transform()->TransformPoint(look->CellCenter(voxels[i].cell));
      EXPECT_LT(glm::distance(builder->transform()->TransformPoint(c.NeedLocalPosition), drawn), 1e-4f) << parts[p];
      EXPECT_TRUE(c.HasColor && c.Color == voxels[i].color) << parts[p] << " voxel " << i;
    }
    total += voxels.size();
  }
  // The whole body fits in the pool of loose cubes a burst may use.
  EXPECT_LE(total, 450u);
}

TEST_F(VehicleLookTest, AnimatorFollowsRunTurnsLevelUpAndIdle) {
  Game::AnimationPlayerController* anim = player->_animationController.Get();
  ASSERT_TRUE(anim && anim->_animator.Get() && anim->_animationTrack.Get());
  Engine::Animator* animator = anim->_animator.Get();
  Engine::SimpleAnimation* track = anim->_animationTrack.Get();
  Engine::Transform* body = Find("Base/Body")->transform();
  Engine::Transform* turret = player->_turretTransform.Get();
  const Engine::Vec3 turretRest = turret->localPosition();
  EXPECT_EQ(animator->currentStateName(), "Idle");

  anim->Run();
  ctx.StepSeconds(0.3f);
  EXPECT_EQ(animator->currentStateName(), "Run");
  EXPECT_TRUE(track->isPlaying());

  anim->LevelUp();
  ctx.Step(2);
  EXPECT_EQ(animator->currentStateName(), "LevelUp");
  ctx.StepSeconds(0.15f);
  EXPECT_NE(body->localScale().y, 1.0f);  // the pop is under way
  ctx.StepSeconds(0.6f);
  EXPECT_EQ(animator->currentStateName(), "Run");  // back to running once it is over

  const struct {
    void (Game::AnimationPlayerController::*op)();
    const char* state;
  } turns[] = {
      {&Game::AnimationPlayerController::LeftTurn, "LeftTurn"},
      {&Game::AnimationPlayerController::RightTurn, "RightTurn"},  // straight from one lean to the other
      {&Game::AnimationPlayerController::RightTurnEnd, "Run"},
  };
  for (const auto& t : turns) {
    (anim->*t.op)();
    ctx.StepSeconds(0.4f);
    EXPECT_EQ(animator->currentStateName(), t.state);
  }

  anim->LeftTurn();
  ctx.StepSeconds(0.4f);
  anim->Idle();  // ends the turn and the run together
  ctx.StepSeconds(0.5f);
  EXPECT_EQ(animator->currentStateName(), "Idle");
  EXPECT_FALSE(track->isPlaying());
  // Idle puts the body back at rest, so a parked vehicle never stays tilted.
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_NEAR(body->localPosition()[axis], 0.0f, 1e-3f);
    EXPECT_NEAR(body->localScale()[axis], 1.0f, 1e-3f);
    EXPECT_NEAR(turret->localPosition()[axis], turretRest[axis], 1e-3f);
  }
  EXPECT_NEAR(body->localRotation().w, 1.0f, 1e-4f);
}

TEST_F(VehicleLookTest, LevelUpBurstsPlayAndRemoveThemselves) {
  for (const Engine::TemplateRef* fx : {&player->_levelUpRedFX, &player->_levelUpBlueFX}) {
    ASSERT_TRUE(*fx);
    Engine::Ref<Engine::GameObject> go = Engine::Instantiate(*fx, Engine::Vec3(0.0f), Engine::Quat(1, 0, 0, 0));
    ASSERT_TRUE(go.Get());
    std::vector<Engine::ParticleBurst*> bursts;
    go->GetComponentsInChildren(bursts);
    ASSERT_FALSE(bursts.empty()) << fx->name();
    ctx.Step();
    for (Engine::ParticleBurst* b : bursts) EXPECT_GT(b->particleCount(), 0) << fx->name();
    ctx.StepSeconds(2.0f);
    EXPECT_FALSE(go.Get()) << fx->name() << " is still in the scene";
  }
  // The fire effect waits switched off until something lights it.
  ASSERT_TRUE(player->_fireFX.Get());
  EXPECT_FALSE(player->_fireFX->activeSelf());
}

TEST_F(VehicleLookTest, TrackMarksOutliveTheDestroyedBodyAndFade) {
  Controllers::Game->StartGame();
  ctx.StepSeconds(1.0f);
  ASSERT_TRUE(player->IsActive());
  ASSERT_EQ(player->_trailRenderers.size(), 2u);
  for (const auto& trail : player->_trailRenderers) EXPECT_GT(trail->positionCount(), 2);
  player->TakeDamage(1);
  ctx.Step();
  ASSERT_FALSE(player->_baseTransform->gameObject()->activeSelf());
  for (const auto& trail : player->_trailRenderers) {
    EXPECT_TRUE(trail->isActiveAndEnabled());
    EXPECT_GT(trail->positionCount(), 2);  // still drawn behind the wreck
  }
  ctx.StepSeconds(2.0f);
  // Faded: at most the one point under the wreck, which draws nothing.
  for (const auto& trail : player->_trailRenderers) EXPECT_LE(trail->positionCount(), 1);
}

TEST(VehicleShowcaseTest, SceneLoadsWithEveryGroupAtItsTopLevel) {
  // The showcase is built by the same generator as the vehicle; the last copy
  // shows the top level of every group.
  TestKit::GameTestContext ctx;
  ctx.runtime().LoadScene("VehicleShowcase");
  ctx.StepSeconds(0.5f);
  Engine::GameObject* top = ctx.scene().Find("Vehicle5");
  ASSERT_TRUE(top);
  const char* shown[] = {"Turret/FrontCannons/Level4",  "Base/Body/SideCannons/Level3", "Turret/LaserCannons/Level3",
                         "Turret/DronesL/Hover/Level3", "Turret/DronesR/Hover/Level3",  "Shield/Level3"};
  for (const char* path : shown) {
    Engine::GameObject* go = top->FindChild(path);
    ASSERT_TRUE(go) << path;
    EXPECT_TRUE(go->activeInHierarchy()) << path;
  }
  EXPECT_FALSE(top->FindChild("Turret/FrontCannons/Level3")->activeSelf());
}

}  // namespace
