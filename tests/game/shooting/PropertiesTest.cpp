// The weapon-property family: the common fire clock, level clamps, the fixed
// patterns (diagonal start points, the front gun's clock taken over), the
// laser beams leaving one per frame, the enemy gun's random delays and the
// drone's lag and drift.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TestContext.h"
#include "core/App.h"
#include "core/Controllers.h"
#include "core/Events.h"
#include "core/GameTestContext.h"
#include "core/Settings.h"
#include "data/BonusSO.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/render/Draw2D.h"
#include "game/boss/Drone.h"
#include "game/play/GameController.h"
#include "game/play/Player.h"
#include "game/shooting/BonusController.h"
#include "game/shooting/Bullet.h"
#include "game/shooting/Properties.h"

using namespace BaseCore;
using Engine::Vec3;
using namespace Game;

namespace {

// Frames of 1/60 s; shot settings absent, so the family uses its defaults
// (directionForward (0, 0, 5), BaseBulletSpeed 1).
const char* kScene = R"({"objects": [
  {"name": "Pool", "components": [{"type": "RixPool", "templateDatas": [{"template": "shooting/BulletFront", "initPoolSize": 32}]}]},
  {"name": "Bullets", "components": [{"type": "BulletsController"}]},
  {"name": "Game", "components": [{"type": "GameController"}]},
  {"name": "Front", "position": [0, 1, 0], "components": [{"type": "PropertiesBaseShoot",
     "_bulletTemplate": "shooting/BulletFront", "_powerInLevel": [1, 1, 1, 1, 1, 1, 1], "_gun": "Front/Gun"}],
   "children": [{"name": "Gun"}]},
  {"name": "Diagonal", "position": [0, 1, 10], "components": [{"type": "PropertiesDiagonalShoot",
     "_bulletTemplate": "shooting/BulletFront", "_powerInLevel": [1, 2, 3, 4, 5, 6], "_baseShoot": "Front"}]},
  {"name": "Ricochet", "components": [{"type": "PropertiesRicochet", "_countRecochetInLevel": [1, 2, 4]}]}
]})";

// Each test gets its own scene from kScene, with the Controllers entries pointed at that scene's
// components and the run flagged as started. The tests then advance the context frame by frame and
// read shots off the growth of the active bullet list.
class PropertiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx.Load(kScene);
    bullets = ctx.scene().Find("Bullets")->GetComponent<BulletsController>();
    Controllers::Bullets = bullets;
    game = ctx.scene().Find("Game")->GetComponent<GameController>();
    Controllers::Game = game;
    front = ctx.scene().Find("Front")->GetComponent<PropertiesBaseShoot>();
    diagonal = ctx.scene().Find("Diagonal")->GetComponent<PropertiesDiagonalShoot>();
    // Without a started run there would be no shot to wait for: FireClock returns 0 while its
    // started argument is false, however much time has passed.
    game->SetIsGameStarted(true);
  }
  // Steps until `bullets` grows or `limit` frames pass; the frame number.
  int StepUntilShot(int limit) {
    // Frames are counted from the call, not from the start of the run, so the first step gives 1.
    // The count is compared within a single frame, which means bullets that left in earlier frames
    // do not matter; -1 tells the caller that nothing was fired within the limit.
    for (int frame = 1; frame <= limit; ++frame) {
      const size_t before = bullets->ActiveCount();
      ctx.Step();
      if (bullets->ActiveCount() > before) return frame;
    }
    return -1;
  }

  TestKit::GameTestContext ctx;
  BulletsController* bullets = nullptr;
  GameController* game = nullptr;
  PropertiesBaseShoot* front = nullptr;
  PropertiesDiagonalShoot* diagonal = nullptr;
};

// A shot's power is the time since the reference divided by the interval: 0.5 / 0.25 gives 2, and
// 0.08 / 0.001 gives 80. Time lost to a slow frame thus becomes a stronger single shot instead of
// several. The reference moves to the present when a shot is fired, moves by one frame in a pause,
// and otherwise stays.
TEST(FireClockTest, OneShotPerFrameWithTheLatenessAsPowerAndTheMinimumGapKept) {
  struct Case {
    const char* name;
    float last, now, interval;
    bool started, paused;
    float power;      // expected return
    float lastAfter;  // expected reference time afterwards
  } cases[] = {
      {"0.5 s late at 0.25 fires once with power 2", 0, 0.5f, 0.25f, true, false, 2.0f, 0.5f},
      {"not yet one interval", 0, 0.2f, 0.25f, true, false, 0, 0},
      {"a tiny interval still waits for the 0.08 s gap", 0, 0.07f, 0.001f, true, false, 0, 0},
      {"and then fires harder instead of more often", 0, 0.08f, 0.001f, true, false, 80.0f, 0.08f},
      {"a pause moves the reference on by the frame", 0, 5.0f, 0.25f, true, true, 0, 1.0f / 60.0f},
      {"no run, no shot", 0, 5.0f, 0.25f, false, false, 0, 0},
      {"a stopped rate never fires", 0, 5.0f, 0.0f, true, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FireClock clock{c.last};
    // The arguments run: present time, frame length, started, paused, minimum gap, interval. The
    // gap and the interval must both have passed, so a shot waits for the longer of the two.
    EXPECT_NEAR(clock.Tick(c.now, 1.0f / 60.0f, c.started, c.paused, 0.08f, c.interval), c.power, 1e-3f);
    EXPECT_NEAR(clock.lastTimeShoot, c.lastAfter, 1e-6f);
  }
  // The late shot is not followed by a second one on the next frame.
  FireClock clock{0};
  // This shot sets the reference to 0.5. One frame later only 0.0167 s of the 0.25 s interval have
  // passed, so the next call must give 0 and leave the reference where it is.
  EXPECT_GT(clock.Tick(0.5f, 1.0f / 60.0f, true, false, 0.08f, 0.25f), 0);
  EXPECT_EQ(clock.Tick(0.5f + 1.0f / 60.0f, 1.0f / 60.0f, true, false, 0.08f, 0.25f), 0);
  // A very high rate at 60 frames a second: one shot every fifth frame.
  int shots = 0;
  // The same clock goes on from its reference of 0.5. Four frames are 0.067 s, short of the 0.08 s
  // gap, and five are 0.083 s, so every fifth frame fires: 60 / 5 = 12 shots.
  for (int frame = 1; frame <= 60; ++frame)
    if (clock.Tick(0.5f + frame / 60.0f, 1.0f / 60.0f, true, false, 0.08f, 1e-6f) > 0) ++shots;
  EXPECT_EQ(shots, 12);
}

// The top level is one less than the length of the weapon's per-level list: seven entries give 6
// for the front gun, six give 5 for the diagonal one and three give 2 for the ricochet. Anything
// below -1 becomes -1, the inactive level, which can still be upgraded; only the top level cannot.
TEST_F(PropertiesTest, LevelsClampToTheirRange) {
  auto* ricochet = ctx.scene().Find("Ricochet")->GetComponent<PropertiesRicochet>();
  EXPECT_EQ(front->Level(), -1) << "every member starts inactive";
  EXPECT_EQ(ricochet->GetCountRecochet(), -1);
  struct Case {
    Properties* weapon;
    int set, level;
    bool canUpgrade;
  } cases[] = {
      {front, 3, 3, true},     {front, 9, 6, false},   {front, -5, -1, true},
      {diagonal, 6, 5, false}, {diagonal, 4, 4, true}, {ricochet, 10, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    c.weapon->SetLevel(c.set);
    EXPECT_EQ(c.weapon->Level(), c.level);
    EXPECT_EQ(c.weapon->CanUpgrade(), c.canUpgrade);
  }
  // The last row left the ricochet at level 2, and the third entry of [1, 2, 4] is 4. A request
  // for level 10 therefore reads the last entry and not past the end.
  EXPECT_EQ(ricochet->GetCountRecochet(), 4);
}

TEST_F(PropertiesTest, FrontGunFiresOncePerIntervalAtTheBaseSpeedAndRecoils) {
  Events::GameStarted();
  front->SetLevel(2);
  // At one shot a second and 60 frames a second the clock needs exactly 60 steps, so a start that
  // came late or early by one frame would show here.
  const int first = StepUntilShot(120);
  EXPECT_EQ(first, 60) << "one shot a second at a multiplier of 1";
  ASSERT_EQ(bullets->ActiveCount(), 3u);
  const float xs[] = {0.1f, -0.1f, 0.0f};
  // The active list keeps the order of firing, so the index also checks the order in which the
  // level's pattern places its bullets: right, left, middle.
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(bullets->ActiveBullets()[i]->Transform()->position().x, xs[i], 1e-5f);
    // directionForward (0, 0, 5) times the base bullet speed (1 here).
    EXPECT_NEAR(glm::length(bullets->ActiveBullets()[i]->Velocity), 5.0f, 1e-5f);
  }
  EXPECT_LT(ctx.scene().Find("Front/Gun")->transform()->localPosition().z, -0.2f) << "kicked back";
  ctx.StepSeconds(0.15f);
  // The comparison is exact on purpose: the recoil has to end on the rest position itself, since a
  // small remainder left by each shot could add up.
  EXPECT_EQ(ctx.scene().Find("Front/Gun")->transform()->localPosition(), Vec3(0.0f));
}

TEST_F(PropertiesTest, EveryMemberOfTheRigShowsItsPowerUpsIcon) {
  Engine::GameObject* rig =
      Engine::Instantiate(Engine::TemplateRef(Engine::Assets::GetTemplate("shooting/PropertyGuns")));
  const struct {
    const char* member;
    const char* icon;
  } rows[] = {{"Front", "icon_front_shot"},
              {"Diagonal", "icon_side_shot"},
              {"Satellite", "icon_drones"},
              {"Laser", "icon_laser"},
              {"Ricochet", "icon_ricochet"}};
  // Comparing with the asset alone is not enough: a missing sprite and an unset icon could both be
  // null and would compare equal. The second check in the loop rules that out.
  for (const auto& r : rows) {
    const Properties* member = rig->transform()->Find(r.member)->gameObject()->GetComponent<Properties>();
    ASSERT_TRUE(member) << r.member;
    EXPECT_EQ(member->Icon(), Engine::Assets::Get<Engine::Sprite>(r.icon)) << r.member;
    EXPECT_TRUE(member->Icon()) << r.member;
  }
  EXPECT_EQ(front->Icon(), nullptr);  // none set: none shown
}

TEST_F(PropertiesTest, AStraightBulletFliesItsDirectionTimesTheBaseSpeed) {
  // BaseBulletSpeed 2 and directionForward (0, 0, 5): 10 units along +z a second.
  BaseCore::Settings settings;
  settings.Game.ShootSettings.BaseBulletSpeed = 2;
  // App is given the address of a local, so the settings have to stay in scope for as long as App
  // may read them. App is reset as the last step, which also keeps the doubled speed out of the
  // tests that follow.
  App::Init(nullptr, nullptr, &settings, nullptr);
  front->SetLevel(0);
  // Calling Shot directly goes round the fire clock, so the bullet is there at once and the
  // measured second begins at its start point.
  front->Shot(1);
  ASSERT_EQ(bullets->ActiveCount(), 1u);
  const Game::Bullet* b = bullets->ActiveBullets()[0].Get();
  const Vec3 start = b->Transform()->position();
  ctx.StepSeconds(1.0f);
  const Vec3 moved = b->Transform()->position() - start;
  EXPECT_NEAR(moved.z, 10.0f, 1e-3f);
  EXPECT_NEAR(moved.x, 0.0f, 1e-6f);
  App::ResetForTests();
}

// The gun stands at z 10 and every pair is mirrored about x 0, right bullet first. At level 4 the
// pairs start 0.1 and 0.29 behind the gun, at level 5 they start 0.01, 0.06 and 0.19 behind it.
TEST_F(PropertiesTest, DiagonalPairsStepBackFromTheSpawnPointAtLevelsFourAndFive) {
  struct Expected {
    float x, z;
  };
  const std::vector<Expected> level4 = {{0.45f, 9.9f}, {-0.45f, 9.9f}, {0.5f, 9.71f}, {-0.5f, 9.71f}};
  const std::vector<Expected> level5 = {{0.12f, 9.99f},  {-0.12f, 9.99f}, {0.22f, 9.94f},
                                        {-0.22f, 9.94f}, {0.3f, 9.81f},   {-0.3f, 9.81f}};
  for (int level : {4, 5}) {
    SCOPED_TRACE(level);
    // The field is cleared before each round, so that index 0 is the first bullet of this shot and
    // not one left from the level before.
    bullets->StopAllBullets();
    diagonal->SetLevel(level);
    diagonal->Shot(1);
    const auto& want = level == 4 ? level4 : level5;
    ASSERT_EQ(bullets->ActiveCount(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      const Vec3 p = bullets->ActiveBullets()[i]->Transform()->position();
      EXPECT_NEAR(p.x, want[i].x, 1e-5f) << i;
      EXPECT_NEAR(p.z, want[i].z, 1e-5f) << i;
      // With a shot power of 1 the bullet carries the level's own entry of _powerInLevel: [1, 2,
      // 3, 4, 5, 6] gives 5 at level 4 and 6 at level 5.
      EXPECT_FLOAT_EQ(bullets->ActiveBullets()[i]->ShootingPower, static_cast<float>(level + 1));
    }
  }
  // The double pattern's first pair flies along (±0.7, 0, 5) times the speed.
  bullets->StopAllBullets();
  diagonal->SetLevel(1);
  diagonal->Shot(1);
  EXPECT_NEAR(bullets->ActiveBullets()[0]->Velocity.x, 0.7f, 1e-5f);
  EXPECT_NEAR(bullets->ActiveBullets()[1]->Velocity.x, -0.7f, 1e-5f);
  EXPECT_NEAR(bullets->ActiveBullets()[0]->Velocity.z, 5.0f, 1e-5f);
}

TEST_F(PropertiesTest, DiagonalJoiningLateFiresWithTheFrontGunsNextShot) {
  Events::GameStarted();
  front->SetLevel(0);
  ASSERT_EQ(StepUntilShot(120), 60);
  // Twenty frames put the front gun a third of the way through its second. A diagonal gun that
  // began counting at this moment would fire 20 frames after the front one, and the next shot
  // would add one bullet instead of three.
  ctx.Step(20);
  diagonal->SetLevel(0);
  // The diagonal gun finds the front gun through _baseShoot and takes over its last shot time as
  // it is raised, so both intervals end on the same frame: one bullet from the front and two from
  // the diagonal.
  EXPECT_EQ(diagonal->LastTimeShoot(), front->GetListTimeShoot());
  const size_t before = bullets->ActiveCount();
  StepUntilShot(120);
  EXPECT_EQ(bullets->ActiveCount(), before + 3) << "front and diagonal on the same frame";
}

TEST_F(PropertiesTest, SatellitesFireEveryThirdOfASecondAtAFireRateOfOnePointFive) {
  // A vehicle whose fire-rate power-up stands at its first level (1.5 with
  // the default base) and whose upgrade is bought once (1.25^0 = 1).
  Engine::GameObject* vehicle = ctx.scene().CreateObject("Vehicle");
  auto* fireRate = vehicle->AddComponent<AbilityBonusController>();
  fireRate->_type = BonusType::FireRate;
  fireRate->_bonus = Engine::Assets::GetConfig<Data::BonusSO>("BonusFireRate");
  auto* player = vehicle->AddComponent<Player>();
  player->_bonuses.emplace_back(fireRate);
  player->HandlerUpdateBonus(BonusType::FireRate, 0, 1);
  ASSERT_FLOAT_EQ(player->ShootFireRateMult(), 1.5f);

  Engine::GameObject* go = ctx.scene().CreateObject("Satellite");
  auto* satellite = go->AddComponent<PropertiesSatelliteShoot>();
  for (const char* side : {"Left", "Right"}) {
    Engine::GameObject* cannon = ctx.scene().CreateObject(side);
    cannon->transform()->SetParent(go->transform(), false);
    (side[0] == 'L' ? satellite->_leftCannon : satellite->_rightCannon) = cannon->transform();
  }
  satellite->_bulletTemplate = Engine::TemplateRef(Engine::Assets::GetTemplate("shooting/BulletFront"));
  satellite->_powerInLevel = {1, 1, 1, 1, 1, 1};
  // The order matters: the start event comes while the multiplier is 1.5 and before it is raised
  // further. The satellites take their rate at that event, which the BaseSpeed check after the
  // loop proves by still finding 3.0.
  Events::GameStarted();
  // A change after the start does not reach the satellites until the next one.
  player->HandlerUpdateBonus(BonusType::FireRate, 1, 1);
  ASSERT_GT(player->ShootFireRateMult(), 2.0f);
  satellite->SetLevel(0);
  std::vector<int> shots;
  for (int frame = 1; frame <= 3 * 60; ++frame) {
    const size_t before = bullets->ActiveCount();
    ctx.Step();
    if (bullets->ActiveCount() == before) continue;
    EXPECT_EQ(bullets->ActiveCount(), before + 2) << "both cannons, once";
    shots.push_back(frame);
  }
  EXPECT_FLOAT_EQ(satellite->BaseSpeed(), 3.0f);
  // Every 1/3 s to the frame: 20 frames, or 21 where the clock's single
  // precision puts the frame a hair short of the interval.
  ASSERT_GE(shots.size(), 8u);
  EXPECT_LE(shots.front(), 21);
  for (size_t i = 1; i < shots.size(); ++i) {
    EXPECT_GE(shots[i] - shots[i - 1], 20) << i;
    EXPECT_LE(shots[i] - shots[i - 1], 21) << i;
  }
}

// Thirty frames use up half of the one-second interval, and the three paused seconds must add
// nothing, because the clock moves its reference along with each paused frame. If they counted,
// the gun would fire on the first frame after the pause instead of the 30th.
TEST_F(PropertiesTest, PauseHoldsTheElapsedTime) {
  Events::GameStarted();
  front->SetLevel(0);
  ctx.Step(30);
  game->SetGamePause(true);
  ctx.StepSeconds(3);
  game->SetGamePause(false);
  EXPECT_EQ(StepUntilShot(120), 30) << "the half second left before the pause";
}

TEST_F(PropertiesTest, LaserBeamsFireOnTheNextFrameAndLeaveOnConsecutiveFrames) {
  Engine::Assets::AddTemplate("test/Beam", R"({"name": "Beam", "components": [{"type": "LaserAlpha"}],
    "children": [{"name": "Glow", "components": [{"type": "MeshRenderer", "mesh": "Cube", "material": "LaserBeam"}]}]})");
  Engine::GameObject* go = ctx.scene().CreateObject("Laser");
  auto* laser = go->AddComponent<PropertiesLaserShoot>();
  const Engine::TemplateRef beam(Engine::Assets::GetTemplate("test/Beam"));
  laser->_lasers = {beam, beam, beam};
  laser->_countInLevel = {3, 3, 3, 3, 3, 3};
  ctx.Step(30);  // the 0.3 s gap counts from the game's start
  laser->SetLevel(0);
  ctx.Step();
  ASSERT_EQ(laser->LiveLasers(), 3u) << "the first shot comes on the next frame";
  EXPECT_EQ(go->transform()->childCount(), 3u);
  const auto* alpha = go->transform()->GetChild(0)->gameObject()->GetComponent<LaserAlpha>();
  EXPECT_GT(alpha->ShootingPower, 7.0f) << "7 x the lateness as damage";
  std::vector<int> leftOn;
  for (int frame = 1; frame <= 40 && leftOn.size() < 3; ++frame) {
    const size_t before = laser->LiveLasers();
    ctx.Step();
    // The counts are unsigned, so this also fails if beams are added: the difference would wrap
    // round to a huge number. The check therefore covers a second volley during the fade as well
    // as two beams leaving together.
    EXPECT_LE(before - laser->LiveLasers(), 1u) << "one beam leaves per frame";
    if (laser->LiveLasers() < before) leftOn.push_back(frame);
  }
  ASSERT_EQ(leftOn.size(), 3u);
  EXPECT_EQ(leftOn[1], leftOn[0] + 1);
  EXPECT_EQ(leftOn[2], leftOn[1] + 1);
  // The tolerance of 0.04 s admits frames 18 to 22 for the first beam to go, around the 20 frames
  // of an exact third of a second.
  EXPECT_NEAR(leftOn[0] / 60.0f, 1.0f / 3.0f, 0.04f) << "a beam fades in a third of a second";
}

TEST_F(PropertiesTest, EnemyWaitsFiveToSevenIntervalsAfterEachEnableThenTwoToThree) {
  Engine::GameObject* go = ctx.scene().CreateObject("Enemy");
  // The object is switched off before the components go on, so that its first enable comes in the
  // loop below, when the fire rate, bullet template and tell have all been assigned.
  go->SetActive(false);
  auto* data = go->AddComponent<ShootingEnemy>();
  data->FireRate = 0.5f;
  data->BulletSpeed = 4;
  auto* gun = go->AddComponent<PropertiesEnemyShoot>();
  gun->_shootingEnemy = data;
  gun->_bulletTemplate = Engine::TemplateRef(Engine::Assets::GetTemplate("shooting/BulletFront"));
  Engine::GameObject* tell = ctx.scene().CreateObject("Tell");
  tell->transform()->SetParent(go->transform(), false);
  gun->_tell = tell->transform();
  // The delays are random, so one round proves little. Each of the four draws a new first wait and
  // a new second one. At a fire rate of 0.5 an interval is 2 s, which makes the first wait 10 to
  // 14 s and the next 4 to 6 s.
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    go->SetActive(true);
    EXPECT_EQ(gun->Level(), 0);
    bool tellSeenEarly = false;
    int frame = 0;
    for (; frame < 20 * 60; ++frame) {
      const size_t before = bullets->ActiveCount();
      // The time left is read before the step, while NextShotTime still belongs to the shot being
      // waited for; after a shot it would already describe the next one.
      const float left = gun->NextShotTime() - Engine::Time::time();
      ctx.Step();
      if (bullets->ActiveCount() > before) break;
      if (left > 0.7f && tell->activeSelf()) tellSeenEarly = true;
    }
    EXPECT_FALSE(tellSeenEarly) << "the tell shows only in the last moments";
    // The loop counts from 0 and breaks before adding the frame that fired, so the steps taken are
    // frame + 1. If no shot comes, the value is just over 20 s and fails the upper bound.
    const float first = (frame + 1) / 60.0f;
    EXPECT_GE(first, 10.0f - 1e-3f);
    EXPECT_LE(first, 14.0f + 1.0f / 60.0f);
    const Game::Bullet* b = bullets->ActiveBullets().back().Get();
    EXPECT_NEAR(b->Velocity.z, -20.0f, 1e-4f) << "back along the track: -directionForward x BulletSpeed";
    const int second = StepUntilShot(8 * 60);
    EXPECT_GE(second / 60.0f, 4.0f - 1e-3f);
    EXPECT_LE(second / 60.0f, 6.0f + 1.0f / 60.0f);
    // Pooled enemies: going away mid-wait and coming back starts the delay again.
    ctx.Step(60);
    go->SetActive(false);
    ctx.Step(10);
  }
}

// A drone under a moving parent, with a known drift stream.
class DroneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx.Load(R"({"objects": [{"name": "Tank", "children": [
      {"name": "Drone", "position": [1, 0.5, 0], "components": [{"type": "Drone", "_randomSize": 0.2}]}]}]})");
    tank = ctx.scene().Find("Tank")->transform();
    drone = ctx.scene().Find("Tank/Drone")->GetComponent<Drone>();
  }
  TestKit::GameTestContext ctx;
  Engine::Transform* tank = nullptr;
  Drone* drone = nullptr;
};

TEST_F(DroneTest, LagsBehindASidewaysMoveClampedAndSettlesAtHomePlusDrift) {
  // 10 units a second to the right: the lag saturates at -0.5.
  for (int i = 0; i < 120; ++i) {
    // A sixth of a unit per frame is 10 units a second. The lag is kept as a positive number and
    // taken off the drone's x, so from home at 1 it should trail at about 0.5.
    tank->SetPosition(tank->position() + Vec3(10.0f / 60.0f, 0, 0));
    ctx.Step();
  }
  EXPECT_FLOAT_EQ(drone->SideSpeed(), 0.5f);
  const Vec3 local = drone->transform()->localPosition();
  // Home 1 less the clamped lag, within the drift box.
  EXPECT_NEAR(local.x, 1.0f - 0.5f, 0.1f + 0.01f);
  // Standing still: the lag goes, the drone wobbles inside the drift box,
  // the drift moving at no more than 0.25 units a second.
  Vec3 lastDrift = drone->RandomOffset();
  for (int i = 0; i < 180; ++i) {
    ctx.Step();
    // This bounds the step of the drift and not its size: 0.25 / 60 is about 0.004 units a frame,
    // so a jump to a newly drawn offset would fail here even inside the box.
    EXPECT_LE(glm::length(drone->RandomOffset() - lastDrift), 0.25f / 60.0f + 1e-6f);
    lastDrift = drone->RandomOffset();
  }
  // Its own settling and drift (up to 0.25 units a second, drawn at random)
  // move it a little, which it feels as a small lag, far below the 0.5 of a
  // sideways run.
  EXPECT_NEAR(drone->SideSpeed(), 0.0f, 0.1f);
  const Vec3 home = drone->StartOffset();
  const Vec3 offset = drone->transform()->localPosition() - home;
  for (int axis = 0; axis < 3; ++axis) EXPECT_LE(std::abs(offset[axis]), 0.1f + 0.01f);
  // The offset being steered for must lie in the box too: _randomSize 0.2 is the full width, so
  // 0.1 to either side on each axis.
  for (int axis = 0; axis < 3; ++axis) EXPECT_LE(std::abs(drone->NeedRandomOffset()[axis]), 0.1f);
}

TEST_F(DroneTest, AStoppedFrameLeavesTheLagAsItWas) {
  for (int i = 0; i < 10; ++i) {
    tank->SetPosition(tank->position() + Vec3(0.02f, 0, 0));
    ctx.Step();
  }
  const float lag = drone->SideSpeed();
  ASSERT_GT(lag, 0.0f);
  Engine::Time::SetTimeScale(0);
  // The parent jumps half a unit while no time passes. A speed worked out as distance over frame
  // time would divide by zero here, which is why the test ends by asking for a finite position as
  // well as an unchanged lag.
  tank->SetPosition(tank->position() + Vec3(0.5f, 0, 0));
  ctx.Step(3);
  // The time scale is global state, so it is put back before the checks and does not leak into
  // later tests.
  Engine::Time::SetTimeScale(1);
  EXPECT_FLOAT_EQ(drone->SideSpeed(), lag);
  EXPECT_TRUE(std::isfinite(drone->transform()->localPosition().x));
}

}  // namespace
