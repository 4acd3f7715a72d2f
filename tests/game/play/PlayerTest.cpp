// The vehicle: multipliers, damage and the shield, stages and its power-ups,
// and steering under a paused clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "core/App.h"
#include "core/Controllers.h"
#include "core/Events.h"
#include "core/GameTestContext.h"
#include "core/PlayerState.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/play/GameController.h"
#include "game/play/Level.h"
#include "game/play/LevelDressing.h"
#include "game/play/Obstacle.h"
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

TEST(PlayerWithoutHolders, FiresAtTheBaseRateAndDamage) {
  // A vehicle whose template has no FireRate or Damage holder: its bonus
  // factors stay neutral (not 0, which would never fire and never hurt).
  TestKit::GameTestContext ctx;
  ctx.Load(R"({"objects": [{"name": "Bare", "components": [{"type": "Player"}]}]})");
  Player* player = ctx.scene().Find("Bare")->GetComponent<Player>();
  player->UpdateBonusMult();
  EXPECT_EQ(player->BonusFireRateMult(), 1.0f);
  EXPECT_EQ(player->BonusDamageMult(), 1.0f);
  EXPECT_GT(player->ShootFireRateMult(), 0.0f);
  EXPECT_GT(player->ShootDamageMult(), 0.0f);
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

namespace {

// A run of the real scene at a given frame rate, steered through the real
// pointer input, as a finger would.
struct FingerRun {
  explicit FingerRun(float fps) : ctx(1.0f / fps) {
    ctx.runtime().LoadScene("Main");
    ctx.StepSeconds(0.5f);
    // An empty track: no rows, no spike bars; only the walls.
    if (Game::Level* level = Controllers::Level.Get())
      if (level->_blockSpawner) level->_blockSpawner->SetEnabled(false);
    std::vector<Game::Obstacle*> hazards;
    ctx.scene().FindObjectsOfType<Game::Obstacle>(hazards);
    for (Game::Obstacle* o : hazards) o->gameObject()->SetActive(false);
    Controllers::Game->StartGame();
    ctx.StepSeconds(1.0f);
    player = Controllers::Player.Get();
  }
  float X() const { return player->BodyTransform()->position().x; }
  // Drags from `fromX` to `toX` (screen pixels, on the lower part of the
  // screen) in `seconds`, one move a frame, lifts the finger and waits.
  // Returns the widest |x| the vehicle reached meanwhile.
  float Drag(float fromX, float toX, float seconds, float holdSeconds = 0.5f) {
    const float y = 0.3f * static_cast<float>(Engine::Screen::height());
    Engine::Input::QueuePress({fromX, y});
    ctx.Step();
    float widest = std::abs(X());
    const int frames = std::max(1, static_cast<int>(std::lround(seconds / ctx.dt())));
    for (int i = 1; i <= frames; ++i) {
      Engine::Input::QueueMove({fromX + (toX - fromX) * static_cast<float>(i) / static_cast<float>(frames), y});
      ctx.Step();
      widest = std::max(widest, std::abs(X()));
    }
    Engine::Input::QueueRelease({toX, y});
    const int hold = static_cast<int>(std::lround(holdSeconds / ctx.dt()));
    for (int i = 0; i < hold; ++i) {
      ctx.Step();
      widest = std::max(widest, std::abs(X()));
    }
    return widest;
  }
  TestKit::GameTestContext ctx;
  Player* player = nullptr;
};

// The walls' inner faces stand 3.6 from the middle and the vehicle is 1.4
// wide: its centre stays within 2.9, give or take what a physics step of
// ordinary steering presses into the wall (the body is swept only when a step
// would carry it further than half its half-height, 0.225), however fast the
// finger and however long the frame. A 500 px flick in 50 ms on a 540 px
// screen sends it sideways at about 200 units a second (3 units a physics
// step); the whole screen in one frame is the fastest a finger can give.
TEST(FlickTest, NoFlickThrowsTheVehicleThroughAWall) {
  constexpr float kInnerLimit = 3.6f - 0.7f + 0.25f;
  const float w = static_cast<float>(Engine::Screen::width());
  struct Flick {
    const char* name;
    float from, to, seconds;
  };
  const Flick flicks[] = {
      {"500 px right in 50 ms", 20, 520, 0.05f},
      {"500 px left in 50 ms", 520, 20, 0.05f},
      {"the whole screen right in one frame", 0, w, 0.0f},
      {"the whole screen left in one frame", w, 0, 0.0f},
  };
  for (float fps : {20.0f, 30.0f, 60.0f}) {
    FingerRun run(fps);
    ASSERT_TRUE(run.player && run.player->IsActive());
    for (const Flick& f : flicks) {
      const float widest = run.Drag(f.from, f.to, f.seconds);
      EXPECT_LE(widest, kInnerLimit) << f.name << " at " << fps << " fps";
      EXPECT_GT(widest, 2.5f) << f.name << " at " << fps << " fps should reach the wall";
      EXPECT_LE(std::abs(run.X()), kInnerLimit) << f.name << " at " << fps << " fps";
    }
    EXPECT_TRUE(run.player->IsActive()) << fps << " fps";
  }
}

// The same drag in time steers the same at 30, 60 and 120 fps: the vehicle's
// sideways speed follows the finger by halves every 1/60 s, not every frame.
TEST(FlickTest, ADragSteersTheSameAt30_60And120Fps) {
  auto path = [](float fps) {
    FingerRun run(fps);
    const float start = run.X();
    std::vector<float> xs;
    // 150 px to the right in 0.3 s, then held still, sampled every 0.1 s.
    const float y = 0.3f * static_cast<float>(Engine::Screen::height());
    Engine::Input::QueuePress({200, y});
    run.ctx.Step();
    const int frames = static_cast<int>(std::lround(0.8f / run.ctx.dt()));
    const int per = static_cast<int>(std::lround(0.1f / run.ctx.dt()));
    for (int i = 1; i <= frames; ++i) {
      const float t = std::min(1.0f, static_cast<float>(i) * run.ctx.dt() / 0.3f);
      Engine::Input::QueueMove({200 + 150 * t, y});
      run.ctx.Step();
      if (i % per == 0) xs.push_back(run.X() - start);
    }
    return xs;
  };
  const std::vector<float> at60 = path(60);
  ASSERT_GT(at60.back(), 1.0f) << "the drag moves the vehicle";
  for (float fps : {30.0f, 120.0f}) {
    const std::vector<float> other = path(fps);
    ASSERT_EQ(other.size(), at60.size());
    for (size_t i = 0; i < at60.size(); ++i)
      EXPECT_NEAR(other[i], at60[i], 0.12f) << fps << " fps at " << 0.1f * static_cast<float>(i + 1) << " s";
  }
}

// A gap left in a wall lets the vehicle off the road; off it, it goes over the
// edge a quarter of a second later and the run is lost, rather than driving on
// the grass for ever with the finish never met.
TEST(FlickTest, AVehicleOffTheTrackGoesOverTheEdge) {
  FingerRun run(60);
  for (const char* wall : {"Level01/WallLeft", "Level01/BoundLeft"})
    if (Engine::GameObject* go = run.ctx.scene().Find(wall)) go->SetActive(false);
  ASSERT_TRUE(run.player->IsActive());
  run.Drag(500, 20, 0.1f, 0.2f);
  ASSERT_LT(run.X(), -3.6f) << "through the gap";
  run.ctx.StepSeconds(0.5f);
  EXPECT_FALSE(run.player->IsActive());
  EXPECT_TRUE(Controllers::Game->IsLost());
}

// A new player's first run: whatever the finger does in the first seconds
// (nothing, or a hard drag to either wall and held there), nothing can end
// the run for four seconds after the vehicle sets off; they are for learning
// to steer. The same holds on the first run of every band of levels, with
// that band's hazards on the track.
TEST(FirstSecondsTest, NothingCanEndTheFirstRunInItsFirstFourSeconds) {
  std::vector<int> firstLevels;
  {
    TestKit::GameTestContext ctx;
    const Game::LevelBandsSO* bands = Engine::Assets::GetConfig<Game::LevelBandsSO>("LevelBands");
    ASSERT_NE(bands, nullptr);
    for (const Game::LevelBand& band : bands->_bands) firstLevels.push_back(band.FromLevel);
  }
  for (int level : firstLevels)
    for (float to : {-1.0f, 0.0f, 1.0f}) {
      TestKit::GameTestContext ctx;
      ctx.runtime().LoadScene("Main");
      ctx.StepSeconds(0.5f);
      if (level > 0) {
        App::PlayerState()->_playerLevel = level;
        Controllers::Game->RestartLevel();
        ctx.StepSeconds(1.5f);
      }
      Controllers::Game->StartGame();
      Player* player = Controllers::Player.Get();
      while (!player->IsActive()) ctx.Step();
      const float w = static_cast<float>(Engine::Screen::width());
      const float y = 0.3f * static_cast<float>(Engine::Screen::height());
      if (to != 0.0f) {
        Engine::Input::QueuePress({w * 0.5f, y});
        ctx.Step();
        Engine::Input::QueueMove({w * (0.5f + 0.45f * to), y});
      }
      ctx.StepSeconds(4.0f);
      EXPECT_TRUE(player->IsActive()) << "level " << level + 1 << ", finger " << to << ": the run ended at z "
                                      << player->BodyTransform()->position().z;
      if (to != 0.0f) {
        EXPECT_GT(std::abs(player->BodyTransform()->position().x), 2.0f) << "the drag steered";
      }
    }
}

}  // namespace
