// What makes the boss fight a fight, on the real scene: every boss looks and
// acts like one (a body above its rows, a name, guns, an early first
// attack), the attacks' tells come before their shots and aim at the
// vehicle, thrown thorns land in lanes with a way through, the body bursts
// with its blocks, and the hit-point bar follows the blocks that still count.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>

#include "core/Controllers.h"
#include "core/Events.h"
#include "core/GameTestContext.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/render/VoxelModel.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "game/blocks/Block3D.h"
#include "game/boss/BossAI.h"
#include "game/boss/BossGun.h"
#include "game/boss/BossPart.h"
#include "game/boss/ThornDrop.h"
#include "game/play/Player.h"
#include "game/shooting/Bullet.h"
#include "game/voxel/BlockBuilder.h"
#include "ui/BossHealthBar.h"

using namespace BaseCore;
using Engine::Vec3;
using Game::BossAI;

namespace {

const char* kBosses[] = {"BossScout", "BossCrab", "BossTower", "BossWall", "BossFortress", "BossHive"};

class BossFightTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx.runtime().LoadScene("Main");
    ctx.StepSeconds(0.5f);
    player = Controllers::Player.Get();
    ASSERT_NE(player, nullptr);
  }

  BossAI* TemplateBoss(const std::string& name, float ahead, float side = 0) {
    const Vec3 p = player->transform()->position();
    Engine::GameObject* go = Engine::Instantiate(Engine::TemplateRef(Engine::Assets::GetTemplate("bosses/" + name)),
                                                 Vec3(p.x + side, 0, p.z + ahead), Engine::Quat(1, 0, 0, 0), nullptr);
    return go->GetComponent<BossAI>();
  }

  std::vector<const Game::Bullet*> EnemyBullets() const {
    std::vector<const Game::Bullet*> out;
    for (const auto& b : Controllers::Bullets->ActiveBullets())
      if (b.Get() && b->Type == BulletType::Enemy) out.push_back(b.Get());
    return out;
  }

  // Thorns thrown by a boss: active thorn blocks with a falling part.
  std::vector<Game::ThornDrop*> Thorns() {
    std::vector<Game::ThornDrop*> out;
    for (Game::ThornDrop* d : ctx.scene().FindObjectsOfType<Game::ThornDrop>())
      if (d->gameObject()->activeInHierarchy()) out.push_back(d);
    return out;
  }

  TestKit::GameTestContext ctx;
  Game::Player* player = nullptr;
};

}  // namespace

// A designer-data check over every boss: a name, a body whose pieces stand
// on its blocks and rise well above any row of blocks (a row is one unit
// tall), guns, attacks, and the first danger (a shot or a thrown thorn)
// within three and a half seconds of the fight's start.
TEST_F(BossFightTest, EveryBossLooksAndActsLikeABoss) {
  for (const char* name : kBosses) {
    SCOPED_TRACE(name);
    BossAI* boss = TemplateBoss(name, 11.0f);
    ctx.Step();
    EXPECT_FALSE(boss->DisplayName().empty());
    EXPECT_FALSE(boss->_attacks.empty());
    float top = 0;
    int pieces = 0;
    std::vector<Game::BossPart*> parts;
    boss->gameObject()->GetComponentsInChildren(parts);
    for (Game::BossPart* part : parts) {
      ++pieces;
      ASSERT_NE(part->_block.Get(), nullptr);
      EXPECT_EQ(part->transform()->parent(), part->_block->transform()) << "a piece stands on its own block";
      const BlockBuilder* builder = part->gameObject()->GetComponent<BlockBuilder>();
      ASSERT_NE(builder, nullptr);
      ASSERT_FALSE(builder->Cubes().empty()) << "a piece bursts into its voxels";
      Vec3 min, max;
      builder->RecordBounds(min, max);
      top = std::max(top, part->transform()->TransformPoint(max).y);
    }
    EXPECT_GE(pieces, 3);
    EXPECT_GT(top, 3.0f) << "the body stands well above a row of blocks";
    boss->Init();
    EXPECT_GE(boss->WeaponControllers().size(), 1u);
    float danger = -1;
    for (float t = 0; t < 5.0f && danger < 0; t += 1.0f / 60) {
      ctx.Step();
      if (!EnemyBullets().empty() || !Thorns().empty()) danger = t;
    }
    EXPECT_GE(danger, 0.0f) << "no attack in five seconds";
    EXPECT_LT(danger, 3.5f);
    ctx.scene().DestroyImmediate(boss->gameObject());
    Controllers::Bullets->StopAllEnemyBullets();
    for (Game::ThornDrop* d : Thorns()) ctx.scene().DestroyImmediate(d->transform()->parent()->gameObject());
  }
}

// The tower opens with an aimed shot: its gun glows before it fires (nothing
// flies during the tell), then the shot goes towards the vehicle, which
// stands to the boss's left; next it throws two thorns into lanes,
// falling from high up, that land ahead of the vehicle with two neighbouring
// lanes left free; then a spread of five fans out.
TEST_F(BossFightTest, TellsComeBeforeAimedShotsThornsLandInLanesSpreadsFanOut) {
  BossAI* boss = TemplateBoss("BossTower", 10.0f, 2.0f);
  // It stands still (inside its band of distance), so the vehicle stays on its left.
  boss->_minSideSpeed = boss->_maxSideSpeed = boss->_minFrontSpeed = boss->_maxFrontSpeed = 0;
  ctx.Step();
  boss->Init();
  boss->SetMovingSpeed(Vec3(0));
  Game::BossGun* gun = boss->WeaponControllers()[0]->gameObject()->GetComponent<Game::BossGun>();
  ASSERT_NE(gun, nullptr);
  // Up to the first tell.
  for (int i = 0; i < 600 && !gun->IsTelling(); ++i) ctx.Step();
  ASSERT_TRUE(gun->IsTelling());
  EXPECT_TRUE(gun->_tell->gameObject()->activeInHierarchy());
  EXPECT_TRUE(EnemyBullets().empty()) << "the tell comes first";
  const float tell = boss->_attacks[0]._tell;
  ctx.StepSeconds(tell * 0.5f);
  EXPECT_TRUE(EnemyBullets().empty());
  ctx.StepSeconds(tell * 0.5f + 0.05f);
  auto shots = EnemyBullets();
  ASSERT_EQ(shots.size(), 1u);
  const Vec3 vehicle = player->transform()->position();
  auto aimedAtVehicle = [&](const Game::Bullet* b) {
    const Vec3 to = vehicle - b->transform()->position();
    const Vec3 v = b->Velocity;
    const float cos = (to.x * v.x + to.z * v.z) / (std::hypot(to.x, to.z) * std::hypot(v.x, v.z));
    return cos > 0.995f;
  };
  EXPECT_TRUE(aimedAtVehicle(shots[0]));
  EXPECT_LT(shots[0]->Velocity.x, 0.0f) << "the vehicle is on the boss's left";
  const int burst = boss->_attacks[0]._shots;
  ctx.StepSeconds(boss->_attacks[0]._interval * static_cast<float>(burst - 1) + 0.02f);
  EXPECT_EQ(EnemyBullets().size(), static_cast<size_t>(burst)) << "the whole burst";
  EXPECT_FALSE(gun->IsTelling());
  Controllers::Bullets->StopAllEnemyBullets();

  // The thorns: two lanes of five, never the two free ones side by side.
  for (int i = 0; i < 600 && Thorns().empty(); ++i) ctx.Step();
  auto thorns = Thorns();
  ASSERT_EQ(thorns.size(), 2u);
  std::set<int> lanes;
  for (Game::ThornDrop* d : thorns) {
    EXPECT_TRUE(d->IsFalling());
    const Vec3 at = d->transform()->parent()->position();
    EXPECT_GT(at.y, 3.0f) << "thrown from high up";
    lanes.insert(static_cast<int>(std::lround(at.x / boss->_laneWidth)) + boss->_lanes / 2);
  }
  ASSERT_EQ(lanes.size(), 2u);
  bool wayThrough = false;
  for (int i = 0; i + 1 < boss->_lanes; ++i) wayThrough = wayThrough || (!lanes.count(i) && !lanes.count(i + 1));
  EXPECT_TRUE(wayThrough);
  ctx.StepSeconds(boss->_attacks[1]._tell + 0.05f);
  for (Game::ThornDrop* d : thorns) {
    EXPECT_FALSE(d->IsFalling());
    const Vec3 at = d->transform()->parent()->position();
    EXPECT_FLOAT_EQ(at.y, 0.0f);
    EXPECT_NEAR(at.z - player->transform()->position().z, boss->_thornAhead, 1.0f);
    const Game::Block3D* block = d->transform()->parent()->gameObject()->GetComponent<Game::Block3D>();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->BlockType(), BlockType::Thorn);
    EXPECT_GT(block->CurrentHP(), 0.0f) << "the vehicle's guns can clear it";
  }

  // The spread: pattern 1 of the gun, five bullets fanning out.
  for (int i = 0; i < 600 && EnemyBullets().empty(); ++i) ctx.Step();
  shots = EnemyBullets();
  ASSERT_EQ(shots.size(), 5u);
  float lo = 1e9f, hi = -1e9f;
  for (const Game::Bullet* b : shots) {
    const float yaw = std::atan2(b->Velocity.x, -b->Velocity.z) * 57.29578f;
    lo = std::min(lo, yaw);
    hi = std::max(hi, yaw);
  }
  EXPECT_NEAR(hi - lo, 4 * 14.0f, 1.0f);
}

TEST_F(BossFightTest, TheBodyBurstsWithItsBlock) {
  BossAI* boss = TemplateBoss("BossScout", 11.0f);
  ctx.Step();
  boss->Init();
  std::vector<Game::BossPart*> parts;
  boss->gameObject()->GetComponentsInChildren(parts);
  ASSERT_GE(parts.size(), 2u);
  Game::BossPart* part = parts[0];
  Game::BossPart* other = parts[1];
  const Engine::VoxelRenderer* model = part->gameObject()->GetComponent<Engine::VoxelRenderer>();
  ASSERT_TRUE(model->isActiveAndEnabled());
  part->_block->BlockBroken();
  EXPECT_TRUE(part->IsBurst());
  EXPECT_FALSE(model->isActiveAndEnabled());
  EXPECT_FALSE(other->IsBurst()) << "the other pieces stand until their blocks go";
}

// The bar's value: the hit points the boss's blocks still have over what
// they had when the fight began. A hit takes its share off; a thorn that
// comes loose takes what it had left with it (it no longer counts for the
// boss's defeat); a broken block counts nothing. The bar on screen follows
// that value down, shows the name, and goes when the run ends.
TEST_F(BossFightTest, TheHitPointBarTracksTheBlocksThatStillCount) {
  const Vec3 p = player->transform()->position();
  ctx.Load(R"({"objects": [{"name": "TestBoss", "position": [)" + std::to_string(p.x) + ", 0, " +
           std::to_string(p.z + 11) + R"(], "components": [{"type": "BossAI", "_wallsLayer": ["Walls"],
           "_blocksLayer": ["Blocks"], "_center": "TestBoss", "_blocksParent": "TestBoss/Blocks",
           "_displayName": "Test Beast"}], "children": [{"name": "Blocks", "children": [
      {"template": "blocks/Block", "name": "B0", "position": [0, 0, 0], "overrides": {"Block3D": {"_blockType": "Simple"}}},
      {"template": "blocks/Block", "name": "B1", "position": [1, 0, 0], "overrides": {"Block3D": {"_blockType": "Thorn"}}},
      {"template": "blocks/Block", "name": "B2", "position": [2, 0, 0], "overrides": {"Block3D": {"_blockType": "Simple"}}}
    ]}]},
    {"name": "Hud", "components": [{"type": "Canvas"}], "children": [
      {"name": "Progress"},
      {"name": "Holder", "components": [{"type": "BossHealthBar", "_bar": "Hud/Holder/Bar", "_group": "Hud/Holder/Bar",
         "_fill": "Hud/Holder/Bar/Fill", "_names": ["Hud/Holder/Bar/Name"], "_hideWhileShown": ["Hud/Progress"]}],
       "children": [{"name": "Bar", "active": false, "components": [{"type": "CanvasGroup"}], "children": [
         {"name": "Fill", "components": [{"type": "Slider", "interactable": false}]},
         {"name": "Name", "components": [{"type": "Label"}]}]}]}]}
  ]})");
  BossAI* boss = ctx.scene().Find("TestBoss")->GetComponent<BossAI>();
  auto* bar = ctx.scene().Find("Hud/Holder")->GetComponent<BossHealthBar>();
  boss->Init();
  bar->Show(boss);
  Game::Block3D* plain = boss->Blocks()[0].Get();
  Game::Block3D* thorn = boss->Blocks()[1].Get();
  Game::Block3D* last = boss->Blocks()[2].Get();
  const float total = plain->FullHP() + thorn->FullHP() + last->FullHP();
  EXPECT_FLOAT_EQ(boss->HitPointsAtStart(), total);
  EXPECT_FLOAT_EQ(boss->HitPointsFraction(), 1.0f);
  EXPECT_TRUE(ctx.scene().Find("Hud/Holder/Bar")->activeSelf());
  EXPECT_FALSE(ctx.scene().Find("Hud/Progress")->activeSelf()) << "the bar takes the progress bar's place";
  EXPECT_EQ(ctx.scene().Find("Hud/Holder/Bar/Name")->GetComponent<Engine::Label>()->text(), "TEST BEAST");

  struct Step {
    const char* what;
    std::function<void()> act;
    float expected;  // hit points that still count
  };
  const float plainHalf = Game::Block3D::RoundHalfToEven(plain->FullHP() / 2);
  const Step steps[] = {
      {"half of the plain block shot off",
       [&] { plain->ApplyDamage(plainHalf, false, plain->transform()->position()); }, total - plainHalf},
      {"the thorn below half: it comes loose",
       [&] { thorn->ApplyDamage(thorn->FullHP() * 0.6f, false, thorn->transform()->position()); },
       plain->FullHP() - plainHalf + last->FullHP()},
      {"the loose thorn hit again: no change", [&] { thorn->ApplyDamage(1, false, thorn->transform()->position()); },
       plain->FullHP() - plainHalf + last->FullHP()},
      {"the last block broken", [&] { last->BlockBroken(); }, plain->FullHP() - plainHalf},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    ctx.StepSeconds(1.5f);  // a steering check (0.1 s) and the bar's slide
    EXPECT_NEAR(boss->HitPointsLeft(), s.expected, 1e-3f);
    EXPECT_NEAR(boss->HitPointsFraction(), s.expected / total, 1e-5f);
    EXPECT_NEAR(bar->Shown(), s.expected / total, 0.01f);
    EXPECT_NEAR(ctx.scene().Find("Hud/Holder/Bar/Fill")->GetComponent<Engine::Slider>()->value(), bar->Shown(), 1e-6f);
  }
  EXPECT_EQ(boss->Blocks().size(), 1u);

  Events::GameFinished();
  ctx.StepSeconds(1.0f);
  EXPECT_FALSE(ctx.scene().Find("Hud/Holder/Bar")->activeSelf());
  EXPECT_TRUE(ctx.scene().Find("Hud/Progress")->activeSelf());
}
