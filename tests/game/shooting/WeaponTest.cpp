// The guns: the fire clock, the shot pattern of a level, blocked shoot
// points, pauses, the boss's manual shot, the laser ray's window and the
// designer-data checks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TestContext.h"
#include "common/RixPool.h"
#include "core/Controllers.h"
#include "core/GameTestContext.h"
#include "engine/Assets.h"
#include "engine/DataError.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "game/play/GameController.h"
#include "game/play/Player.h"
#include "game/shooting/Bullet.h"
#include "game/shooting/WeaponBonusController.h"

using namespace BaseCore;
using Engine::Vec3;
using Game::BulletsController;
using Game::WeaponBonusController;

namespace {

// A gun of two levels whose level 0 fires every 0.11 s.
const char* kGun = R"({"type": "WeaponBonusSO", "_name": "Test gun", "_startLevel": 0, "_maxLevel": 1,
  "_baseDamage": 2, "_baseFireRate": 9.0909091, "_baseBulletScale": 0.5,
  "_damageMultOnLevel": [1, 1.5], "_fireRateMultOnLevel": [1, 1], "_bulletScaleMultOnLevel": [1, 2],
  "_bulletColorOnLevel": ["#FF0000", "#00FF00"]})";

// _shootVariants is indexed by level: level 0 fires from P0 alone, level 1 from P0 and P1. P1
// stands one unit to the right and is turned 90 degrees about y, so a test can tell the two
// bullets apart by position and by direction.
const char* kScene = R"({"objects": [
  {"name": "Pool", "components": [{"type": "RixPool", "templateDatas": [{"template": "shooting/BulletFront", "initPoolSize": 16}]}]},
  {"name": "Bullets", "components": [{"type": "BulletsController"}]},
  {"name": "Game", "components": [{"type": "GameController"}]},
  {"name": "Gun", "position": [0, 1, 0], "components": [{"type": "WeaponBonusController", "_type": "FrontShot",
     "_bonus": "TestGun", "_bulletTemplate": "shooting/BulletFront", "_gun": "Gun/Model", "_noShootLayers": ["Walls"],
     "_shootVariants": [{"_shootPoint": ["Gun/P0"]}, {"_shootPoint": ["Gun/P0", "Gun/P1"]}]}],
   "children": [{"name": "Model"}, {"name": "P0"}, {"name": "P1", "position": [1, 0, 0], "rotation": [0, 90, 0]}]}
]})";

// The gun's numbers come from a configuration file written to a temporary directory for each test,
// so they do not depend on the game's own balance data. SetUp then loads the scene, sets the
// Controllers entries and starts the run.
class WeaponTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestKit::WriteFile(dir + "/config/TestGun.json", kGun);
    // The temporary directory is added in front of the usual roots instead of replacing them,
    // because the scene still needs the game's own templates, such as shooting/BulletFront. All
    // this has to precede the load, as the scene names TestGun.
    std::vector<std::string> withGun{dir};
    withGun.insert(withGun.end(), roots.begin(), roots.end());
    Engine::Assets::SetRoots(withGun);
    ctx.Load(kScene);
    bullets = ctx.scene().Find("Bullets")->GetComponent<BulletsController>();
    Controllers::Bullets = bullets;
    game = ctx.scene().Find("Game")->GetComponent<Game::GameController>();
    Controllers::Game = game;
    gun = ctx.scene().Find("Gun")->GetComponent<WeaponBonusController>();
    game->SetIsGameStarted(true);
  }
  void TearDown() override {
    // The roots are put back before the directory is deleted, so the asset search path does not
    // name a tree that is gone.
    Engine::Assets::SetRoots(roots);
    TestKit::RemoveTree(dir);
  }

  std::string dir = TestKit::MakeTempDir();
  // Taken while the fixture is being built, before SetUp changes the list, so TearDown has the
  // original roots to return to.
  std::vector<std::string> roots = Engine::Assets::Roots();
  TestKit::GameTestContext ctx;
  BulletsController* bullets = nullptr;
  Game::GameController* game = nullptr;
  WeaponBonusController* gun = nullptr;
};

TEST_F(WeaponTest, AtSixtyFramesAnIntervalOf0_11FiresEveryEighthFrameWithTheLatenessAsPower) {
  gun->SetLevel(0);
  std::vector<int> shotFrames;
  for (int frame = 1; frame <= 40; ++frame) {
    const size_t before = bullets->ActiveCount();
    ctx.Step();
    if (bullets->ActiveCount() > before) shotFrames.push_back(frame);
  }
  ASSERT_GE(shotFrames.size(), 4u);
  // Six frames are 0.1 s, short of 0.11, and seven are 0.117 s, enough to fire. The clock stands
  // for one tick as the gun fires, which makes the spacing eight frames and not seven. The power
  // is 0.1167 / 0.11 = 1.06, so a base damage of 2 becomes about 2.12.
  for (size_t i = 1; i < shotFrames.size(); ++i) EXPECT_EQ(shotFrames[i] - shotFrames[i - 1], 8);
  const Game::Bullet* b = bullets->ActiveBullets().back().Get();
  // Damage 2 x power (7 frames of 1/60 s over 0.11 s).
  EXPECT_NEAR(b->ShootingPower, 2.0f * (7.0f / 60.0f) / 0.11f, 1e-3f);
  EXPECT_NEAR(b->Transform()->localScale().x, 0.5f, 1e-6f);
  EXPECT_NEAR(b->Velocity.z, 1.0f, 1e-5f) << "the point's forward times the base bullet speed";
}

// The clock stands for one tick of 1/60 s as a gun fires, at any frame
// rate: the damage a gun deals in a second (shots x power) is what it deals
// at 60 fps, at 30 and 120 too, where a frame-counted clock lost a whole
// frame per shot (a fifth of the damage at 30 fps).
TEST(WeaponFrameRateTest, DamagePerSecondHoldsAt30_60And120Fps) {
  auto damageOverTenSeconds = [](float dt) {
    const std::string dir = TestKit::MakeTempDir();
    float total = 0;
    {
      // The context lives in an inner block so that it is destroyed, and the roots are restored,
      // before the temporary directory is removed. Each frame rate also starts from a fresh scene
      // and clock.
      TestKit::GameTestContext ctx(dt);
      const std::vector<std::string> roots = Engine::Assets::Roots();
      TestKit::WriteFile(dir + "/config/TestGun.json", kGun);
      std::vector<std::string> withGun{dir};
      withGun.insert(withGun.end(), roots.begin(), roots.end());
      Engine::Assets::SetRoots(withGun);
      ctx.Load(kScene);
      auto* bullets = ctx.scene().Find("Bullets")->GetComponent<BulletsController>();
      Controllers::Bullets = bullets;
      auto* game = ctx.scene().Find("Game")->GetComponent<Game::GameController>();
      Controllers::Game = game;
      ctx.scene().Find("Gun")->GetComponent<WeaponBonusController>()->SetLevel(0);
      game->SetIsGameStarted(true);
      // Rounded and not cut off: 10 divided by a float such as 1/60 may land just below 600, and a
      // lost frame would skew the comparison.
      const int frames = static_cast<int>(std::lround(10.0f / dt));
      for (int i = 0; i < frames; ++i) {
        const size_t before = bullets->ActiveCount();
        ctx.Step();
        // Level 0 fires a single bullet per shot, so the newest one carries the whole damage of
        // that shot.
        if (bullets->ActiveCount() > before) total += bullets->ActiveBullets().back().Get()->ShootingPower;
      }
      Engine::Assets::SetRoots(roots);
    }
    TestKit::RemoveTree(dir);
    return total;
  };
  const float at60 = damageOverTenSeconds(1.0f / 60.0f);
  ASSERT_GT(at60, 0.0f);
  for (float fps : {30.0f, 120.0f}) EXPECT_NEAR(damageOverTenSeconds(1.0f / fps) / at60, 1.0f, 0.03f) << fps << " fps";
}

TEST_F(WeaponTest, LevelDecidesWhetherAndWhatItFires) {
  ctx.Step(60);
  EXPECT_EQ(bullets->ActiveCount(), 0u) << "level -1 is not owned";
  gun->SetLevel(1);
  // Nine frames hold exactly one shot: the first needs seven frames at 0.11 s and the next comes
  // eight later. Two bullets therefore mean one shot of the two-point pattern and not two shots of
  // the single one.
  ctx.Step(9);
  ASSERT_EQ(bullets->ActiveCount(), 2u) << "the raised level's pattern on its first shot";
  // The second point turns right: its bullet flies along +x.
  EXPECT_NEAR(bullets->ActiveBullets()[1]->Velocity.x, 1.0f, 1e-4f);
}

TEST_F(WeaponTest, PointInsideANoShootLayerIsSkippedAndTheOthersFire) {
  Engine::GameObject* wall = ctx.scene().CreateObject("Wall");
  wall->SetLayer(11);
  // The gun stands at (0, 1, 0) and P1 one unit to its right, so the wall is centred on P1. Its
  // box reaches only 0.25 to each side, from x 0.75 to 1.25, which leaves P0 at x 0 free.
  wall->transform()->SetPosition(Vec3(1, 1, 0));
  wall->AddComponent<Engine::BoxCollider>()->SetSize(Vec3(0.5f));
  gun->SetLevel(1);
  gun->Shot(1);
  ASSERT_EQ(bullets->ActiveCount(), 1u);
  EXPECT_NEAR(bullets->ActiveBullets()[0]->Transform()->position().x, 0.0f, 1e-5f);
}

// Three frames collect 0.05 s, less than the 0.11 s interval, so there is time on the clock but no
// shot yet. The two ways of stopping, a time scale of 0 and the game's pause, are then tried in
// turn; 120 running frames would have given about 15 shots.
TEST_F(WeaponTest, PausedGameFiresAndAccumulatesNothing) {
  gun->SetLevel(0);
  ctx.Step(3);
  const float accumulated = gun->ShootTime();
  Engine::Time::SetTimeScale(0);
  ctx.Step(120);
  Engine::Time::SetTimeScale(1);
  EXPECT_EQ(gun->ShootTime(), accumulated);
  game->SetGamePause(true);
  ctx.Step(120);
  game->SetGamePause(false);
  EXPECT_EQ(gun->ShootTime(), accumulated);
  EXPECT_EQ(bullets->ActiveCount(), 0u);
}

TEST_F(WeaponTest, ManualShootFiresTheWholePatternOnlyWhileAlive) {
  gun->_autoShooting = false;
  gun->SetLevel(0);
  gun->IsAlive = false;
  gun->ManualShoot(1, 5, 3);
  EXPECT_EQ(bullets->ActiveCount(), 0u);
  gun->IsAlive = true;
  // The arguments are pattern, damage and speed. Pattern 1 fires both points although the gun is
  // at level 0, and the damage of 5 reaches the bullet as given, without the configured base
  // damage of 2.
  gun->ManualShoot(1, 5, 3);
  ASSERT_EQ(bullets->ActiveCount(), 2u);
  EXPECT_FLOAT_EQ(bullets->ActiveBullets()[0]->ShootingPower, 5.0f);
  EXPECT_NEAR(bullets->ActiveBullets()[0]->Velocity.z, 3.0f, 1e-5f);
  gun->ManualShoot(7, 5, 3);  // no such pattern
  EXPECT_EQ(bullets->ActiveCount(), 2u);
  ctx.Step(60);
  EXPECT_EQ(bullets->ActiveCount(), 2u) << "a boss gun never fires by itself";
}

TEST_F(WeaponTest, RecoilKicksTheGunBackAndReturnsItInATenthOfASecond) {
  Engine::Transform* model = ctx.scene().Find("Gun/Model")->transform();
  gun->SetLevel(0);
  gun->Shot(1);
  EXPECT_NEAR(model->localPosition().z, -0.03f, 1e-6f);
  ctx.StepSeconds(0.12f);
  EXPECT_EQ(model->localPosition(), Vec3(0.0f));
}

TEST_F(WeaponTest, LaserRayDamagesOnlyInItsWindowAndIsBackInThePoolAfterIt) {
  Engine::Assets::AddTemplate("test/Ray", R"({"name": "Ray", "active": false, "components": [
      {"type": "LaserRay", "_renderer": "Beam", "_trigger": "Beam", "_damagePeriod": 0.05, "_fadePeriod": 0.05}],
    "children": [{"name": "Beam", "tag": "Laser", "components": [{"type": "BoxCollider", "isTrigger": true, "enabled": false},
      {"type": "MeshRenderer", "mesh": "Cube", "material": "LaserBeam"}]}]})");
  Engine::GameObject* go = ctx.scene().CreateObject("Laser");
  auto* laser = go->AddComponent<Game::LaserBonusController>();
  laser->_bulletTemplate = Engine::TemplateRef(Engine::Assets::GetTemplate("test/Ray"));
  Engine::GameObject* point = ctx.scene().CreateObject("Point");
  // The template has its trigger disabled, so finding it enabled straight after this call shows
  // that the shot itself opens the damage window.
  laser->ShootSingle(point->transform(), 7, 0);
  Game::LaserRay* ray = ctx.scene().Find("Laser")->GetComponentInChildren<Game::LaserRay>();
  ASSERT_NE(ray, nullptr);
  Engine::Collider* trigger = ray->_trigger.Get();
  EXPECT_FLOAT_EQ(ray->Damage, 7.0f);
  EXPECT_TRUE(trigger->enabled());
  float live = 0;
  // The ray should live for 0.05 s of damage and 0.05 s of fading, 0.1 s together. It can still be
  // asked after it has ended because it returns to the pool and is not destroyed. The limit of one
  // second keeps a ray that never ends from hanging the test.
  while (ray->gameObject()->activeInHierarchy() && live < 1) {
    ctx.Step();
    live += ctx.dt();
    // The window closes at 0.05 s; the check begins a little more than one frame later, so that
    // the frame on which it closes does not decide the result.
    if (live > 0.07f) {
      EXPECT_FALSE(trigger->enabled()) << live;
    }
  }
  EXPECT_NEAR(live, 0.1f, 0.035f);
  EXPECT_EQ(SimplePool::RixPool::Instance()->IdleCount(laser->_bulletTemplate), 1u) << "back in the pool";
}

// Designer-data errors stop loading with one message naming file, object and field.
TEST_F(WeaponTest, BadWeaponDataIsRejectedAtLoad) {
  // Each row breaks one rule and keeps the other fields valid, so the message can only be about
  // that field. MissingLevel gives one pattern to a gun whose levels run from 0 to 1 and which
  // therefore needs two.
  struct Case {
    const char* name;
    const char* fields;
    const char* field;
  } cases[] = {
      {"NotAWeapon",
       R"("_bonus": "BonusRicochet", "_bulletTemplate": "shooting/BulletFront", "_shootVariants": [{}, {}])",
       "WeaponBonusController._bonus"},
      {"MissingLevel", R"("_bonus": "TestGun", "_bulletTemplate": "shooting/BulletFront", "_shootVariants": [{}])",
       "WeaponBonusController._shootVariants"},
      {"NotABullet", R"("_bonus": "TestGun", "_bulletTemplate": "voxel/LooseCube", "_shootVariants": [{}, {}])",
       "WeaponBonusController._bulletTemplate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string message;
    try {
      Engine::Assets::AddTemplate(std::string("test/") + c.name, std::string(R"({"name": "Tank", "children": [
        {"name": "Gun", "components": [{"type": "WeaponBonusController", )") +
                                                                     c.fields + "}]}]}");
    } catch (const Engine::DataError& e) {
      message = e.what();
    }
    // If loading throws nothing, the message stays empty and all three searches fail, so an
    // accepted mistake is reported just like a badly worded one.
    EXPECT_NE(message.find(c.name), std::string::npos) << message;
    EXPECT_NE(message.find("Tank/Gun"), std::string::npos) << message;
    EXPECT_NE(message.find(c.field), std::string::npos) << message;
  }
}

}  // namespace

namespace {

// The real scene: the vehicle's front gun fires as soon as a run starts,
// and the reload stops every bullet.
TEST(VehicleGunsTest, FireFromTheStartOfARunAndStopAtTheReload) {
  TestKit::GameTestContext ctx;
  ctx.runtime().LoadScene("Main");
  ctx.StepSeconds(0.5f);
  BulletsController* bullets = Controllers::Bullets.Get();
  ASSERT_NE(bullets, nullptr);
  EXPECT_EQ(bullets->ActiveCount(), 0u) << "nothing fires before the run";
  Controllers::Game->StartGame();
  ctx.StepSeconds(0.5f);
  EXPECT_GE(bullets->ActiveCount(), 2u);
  // They are the vehicle's: they left its guns and fly up the track ahead of it.
  const Vec3 vehicle = Controllers::Player->BodyTransform()->position();
  // The vehicle moves too, so its position is read after the same steps as the bullets'. The three
  // checks together mean fired up the track, already ahead of the vehicle and close to its line.
  for (const auto& ref : bullets->ActiveBullets()) {
    const Game::Bullet* b = ref.Get();
    ASSERT_TRUE(b);
    EXPECT_GT(b->Velocity.z, 0.0f);
    EXPECT_GT(b->Transform()->position().z, vehicle.z);
    EXPECT_LT(std::fabs(b->Transform()->position().x - vehicle.x), 1.5f);
  }
  Controllers::Game->RestartLevel();
  ctx.StepSeconds(2.0f);
  // The reload must be over before the count means anything: zero bullets in the middle of it
  // would not show that the guns stay silent afterwards.
  EXPECT_FALSE(Controllers::Game->IsReloading());
  EXPECT_EQ(bullets->ActiveCount(), 0u);
}

}  // namespace

namespace {

// The weapon showcase fires every member at every level for as long as it
// runs: a fence of destructors takes the bullets that leave the field, so
// they do not pile up.
TEST(WeaponShowcaseTest, BulletsThatLeaveTheFieldAreTaken) {
  TestKit::GameTestContext ctx;
  ctx.runtime().LoadScene("WeaponShowcase");
  BulletsController* bullets = ctx.scene().Find("Bullets")->GetComponent<BulletsController>();
  ASSERT_TRUE(bullets);
  ctx.StepSeconds(20.0f);
  EXPECT_GT(bullets->ActiveCount(), 0u) << "the rigs and the sentries fire";
  // The peak is checked and not only the present count, so a pile-up that had cleared again by the
  // end of the 20 seconds would still be noticed.
  EXPECT_LT(bullets->PeakCount(), 400u);
  for (const auto& ref : bullets->ActiveBullets()) {
    const Vec3 p = ref->Transform()->position();
    EXPECT_TRUE(std::fabs(p.x) < 31 && p.z > -26 && p.z < 42) << p.x << ", " << p.z;
  }
}

}  // namespace
