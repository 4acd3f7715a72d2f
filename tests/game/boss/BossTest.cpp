// The boss on the real scene: steering between walls and within its band,
// thorns coming loose, which gun fires, the blocks' hit points, the end of
// the fight with and without a lost run, the template check; and the endless
// track under the fight.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "core/App.h"
#include "core/Controllers.h"
#include "core/Events.h"
#include "core/GameTestContext.h"
#include "core/PlayerState.h"
#include "engine/Assets.h"
#include "engine/DataError.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "game/blocks/Block3D.h"
#include "game/blocks/BlockFactory.h"
#include "game/blocks/Difficulty.h"
#include "game/blocks/DifficultySettingsSO.h"
#include "game/boss/BossAI.h"
#include "game/boss/EndlessLevel.h"
#include "game/play/GameController.h"
#include "game/play/Player.h"
#include "game/shooting/Bullet.h"

using namespace BaseCore;
using Engine::Vec3;
using Game::BossAI;

namespace {

class BossTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx.runtime().LoadScene("Main");
    ctx.StepSeconds(0.5f);
    game = Controllers::Game.Get();
    player = Controllers::Player.Get();
    // A fatal failure in SetUp keeps the test body from running, so the tests use both pointers
    // unchecked.
    ASSERT_NE(game, nullptr);
    ASSERT_NE(player, nullptr);
    BaseCore::Events::OnGameWin.Subscribe(this, [this](bool) { ++wins; });
  }

  // A boss of the given blocks ("S", "T" letters: plain, thorn), one unit
  // apart in x, `ahead` units in front of the vehicle, default ranges.
  BossAI* SnippetBoss(const std::string& kinds, float ahead, const std::string& fields = "") {
    std::string blocks;
    for (size_t i = 0; i < kinds.size(); ++i) {
      if (i) blocks += ",";
      const char* type = kinds[i] == 'T' ? "Thorn" : "Simple";
      blocks += R"({"template": "blocks/Block", "name": "B)" + std::to_string(i) + R"(", "position": [)" +
                std::to_string(static_cast<float>(i)) + R"(, 0, 0], "overrides": {"Block3D": {"_blockType": ")" + type +
                R"("}}})";
    }
    const Vec3 p = player->transform()->position();
    ctx.Load(R"({"objects": [{"name": "TestBoss", "position": [)" + std::to_string(p.x) + ", 0, " +
             std::to_string(p.z + ahead) + R"(], "components": [{"type": "BossAI", "_wallsLayer": ["Walls"],
             "_blocksLayer": ["Blocks"], "_center": "TestBoss", "_blocksParent": "TestBoss/Blocks")" +
             fields + R"(}], "children": [{"name": "Blocks", "children": [)" + blocks + "]}]}]}");
    return ctx.scene().Find("TestBoss")->GetComponent<BossAI>();
  }

  BossAI* TemplateBoss(const std::string& name, float ahead) {
    const Vec3 p = player->transform()->position();
    Engine::GameObject* go = Engine::Instantiate(Engine::TemplateRef(Engine::Assets::GetTemplate("bosses/" + name)),
                                                 Vec3(p.x, 0, p.z + ahead), Engine::Quat(1, 0, 0, 0), nullptr);
    return go->GetComponent<BossAI>();
  }

  int EnemyBullets() const {
    int n = 0;
    // Entries whose reference is empty are skipped before their type is read, and bullets of other
    // types are left out of the count.
    for (const auto& b : Controllers::Bullets->ActiveBullets())
      if (b.Get() && b->Type == BulletType::Enemy) ++n;
    return n;
  }

  TestKit::GameTestContext ctx;
  Game::GameController* game = nullptr;
  Game::Player* player = nullptr;
  int wins = 0;
};

TEST_F(BossTest, DefaultRangesMoveOneUnitPerSecondSidewaysThenBackOffTheWall) {
  // A wall whose inner face is 2.5 to the right of the boss's start.
  const Vec3 p = player->transform()->position();
  ctx.Load(R"({"objects": [{"name": "TestWall", "layer": "Walls", "position": [)" + std::to_string(p.x + 3.0f) +
           ", 0.5, " + std::to_string(p.z + 11) +
           R"(], "components": [{"type": "BoxCollider", "size": [1, 2, 60]}]}]})");
  BossAI* boss = SnippetBoss("S", 11.5f);
  const Vec3 start = boss->transform()->position();
  // Only the size of the sideways speed is checked, since its sign is not relied on; the call
  // after Init then sets the direction to the right, so that the boss does meet the wall.
  EXPECT_FLOAT_EQ(std::fabs(boss->MovingSpeed().x), 1.0f);
  EXPECT_FLOAT_EQ(boss->MovingSpeed().z, -1.0f);
  boss->Init();
  boss->SetMovingSpeed(Vec3(1, 0, boss->MovingSpeed().z));
  ctx.StepSeconds(1.0f);
  Vec3 moved = boss->transform()->position() - start;
  EXPECT_NEAR(moved.x, 1.0f, 0.05f);
  EXPECT_NEAR(moved.z, -1.0f, 0.05f);  // the vehicle stands: the boss drops back towards it
  // One unit from the wall (at x 1.5) it turns back at the same speed; the
  // walls are looked at every 0.1 s plus a frame, so the turn comes up to
  // that late.
  ctx.StepSeconds(2.0f);
  // Three seconds in all: 1.5 out and 1.5 back would end at 0. A turn that comes d seconds late
  // ends 2d to the right, so 0.1 s plus a 1/60 s frame gives about 0.23, just inside the
  // tolerance.
  moved = boss->transform()->position() - start;
  EXPECT_FLOAT_EQ(boss->MovingSpeed().x, -1.0f);
  EXPECT_NEAR(moved.x, 0.0f, 0.25f);
  EXPECT_NEAR(moved.z, -3.0f, 0.1f);
}

TEST_F(BossTest, ThornStaysAtExactlyHalfAndComesLooseJustBelow) {
  BossAI* boss = SnippetBoss("TS", 11.0f);
  boss->Init();
  ASSERT_EQ(boss->Blocks().size(), 2u);
  Game::Block3D* thorn = boss->Blocks()[0].Get();
  ASSERT_EQ(thorn->BlockType(), BlockType::Thorn);
  thorn->ApplyDamage(thorn->FullHP() * 0.5f, false, thorn->transform()->position());
  ASSERT_EQ(thorn->CurrentHPMean(), 0.5f);
  ctx.StepSeconds(0.3f);
  EXPECT_EQ(boss->Blocks().size(), 2u) << "at exactly half the thorn stays";
  EXPECT_TRUE(thorn->transform()->IsChildOf(boss->transform()));

  thorn->ApplyDamage(0.01f, false, thorn->transform()->position());
  ctx.StepSeconds(0.3f);
  ASSERT_EQ(boss->Blocks().size(), 1u);
  EXPECT_EQ(boss->Blocks()[0]->BlockType(), BlockType::Simple);
  // Left on the track: no longer carried by the boss, still a hazard.
  EXPECT_FALSE(thorn->transform()->IsChildOf(boss->transform()));
  EXPECT_TRUE(thorn->gameObject()->activeInHierarchy());
  const float z = thorn->transform()->position().z;
  ctx.StepSeconds(0.5f);
  EXPECT_FLOAT_EQ(thorn->transform()->position().z, z);
  // Something solid on the blocks' layer overlapping its footprint (its near
  // face 0.3 to the right of the thorn's middle) shoves it out to the left:
  // the cast to the right and the two to the right-hand corners each find
  // the face 0.2 short of their end, and their pushes add up to 0.6. Then it
  // is clear of the face and stays.
  const Vec3 at = thorn->transform()->position();
  ctx.Load(R"({"objects": [{"name": "Crate", "layer": "Blocks", "position": [)" + std::to_string(at.x + 0.8f) + ", " +
           std::to_string(at.y + 0.5f) + ", " + std::to_string(at.z) +
           R"(], "components": [{"type": "BoxCollider", "size": [1, 1, 1]}]}]})");
  ctx.StepSeconds(0.3f);
  const Vec3 shoved = thorn->transform()->position();
  EXPECT_NEAR(shoved.x, at.x - 0.6f, 0.02f);
  EXPECT_NEAR(shoved.z, at.z, 1e-4f);
  EXPECT_FLOAT_EQ(shoved.y, at.y);
  ctx.StepSeconds(0.3f);
  EXPECT_NEAR(thorn->transform()->position().x, shoved.x, 1e-4f) << "out of the way, it stays";
}

TEST_F(BossTest, NearestGunFiresEarlierOnATieAndABossWithoutGunsNeverShoots) {
  // The fortress's two guns stand at either end of its middle row, as far
  // from the vehicle on its left as on its right.
  const float x = player->transform()->position().x;
  BossAI* boss = TemplateBoss("BossFortress", 11.0f);
  boss->Init();
  ASSERT_EQ(boss->WeaponControllers().size(), 2u);
  const Engine::Transform* first = boss->WeaponControllers()[0]->transform();
  const Engine::Transform* second = boss->WeaponControllers()[1]->transform();
  ASSERT_FLOAT_EQ(first->position().x - x, x - second->position().x);
  ASSERT_EQ(first->position().z, second->position().z);
  {
    // The debug line that scripts/screens.sh times its boss pictures by:
    // this frame and the gun that fired.
    Engine::LogCapture log;
    const Engine::LogLevel was = Engine::Log::Level();
    Engine::Log::SetLevel(Engine::LogLevel::Debug);
    boss->Shoot();
    Engine::Log::SetLevel(was);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Debug, "Boss shot at frame " +
                                                          std::to_string(Engine::Time::frameCount()) + " from " +
                                                          boss->WeaponControllers()[0]->gameObject()->Path()));
  }
  ASSERT_EQ(EnemyBullets(), 1);
  for (const auto& b : Controllers::Bullets->ActiveBullets()) {
    if (b->Type == BulletType::Enemy) {
      EXPECT_NEAR(b->transform()->position().z, first->position().z - 0.75f, 0.01f);
      EXPECT_NEAR(b->transform()->position().x, first->position().x, 0.01f);
    }
  }
  EXPECT_EQ(boss->ShootTime(), 0.0f);
  Engine::Destroy(boss->gameObject());
  Controllers::Bullets->StopAllEnemyBullets();

  BossAI* unarmed = SnippetBoss("SS", 11.0f, R"(, "_minShootPeriod": 0.2, "_maxShootPeriod": 0.2)");
  unarmed->Init();
  ctx.StepSeconds(6.0f);  // the first shot is due 4.2 s after creation
  EXPECT_EQ(EnemyBullets(), 0);
  EXPECT_GT(unarmed->ShootTime(), unarmed->ShootPeriod()) << "the shot timer is never reset";
}

TEST_F(BossTest, BlocksStartAtThreeQuartersOfTheEndOfTrackHitPoints) {
  const Game::Difficulty* difficulty = Controllers::Difficulty.Get();
  const PlayerState* state = App::PlayerState();
  const float atEnd = difficulty->GetTotalMult(state->PlayerLevel(), state->PlayerStage(), 1.0f) *
                      difficulty->Settings()->BlockBaseHP();
  EXPECT_FLOAT_EQ(BossAI::StartHP(), 0.75f * atEnd);
  BossAI* boss = TemplateBoss("BossFortress", 11.0f);
  boss->Init();
  const Game::BlockFactory* factory = Controllers::BlockFactory.Get();
  for (const auto& ref : boss->Blocks()) {
    // The boss's own scale, the class multiplier and the random 0.95-1.05
    // apply on top, then rounding.
    const float base = 0.75f * atEnd * boss->_hitPointsScale * factory->GetColorMult(ref->ColorType());
    EXPECT_GE(ref->FullHP(), std::floor(base * 0.95f)) << ref->gameObject()->name();
    EXPECT_LE(ref->FullHP(), std::ceil(base * 1.05f)) << ref->gameObject()->name();
  }
}

TEST_F(BossTest, LastBlockStopsEnemyBulletsAndWinsOneFrameLater) {
  game->StartGame();  // only a run in progress can be won
  BossAI* boss = TemplateBoss("BossScout", 11.0f);
  boss->Init();
  boss->Shoot();
  ASSERT_EQ(EnemyBullets(), 1);
  for (const auto& ref : boss->Blocks()) ref->BlockBroken();
  int frames = 0;
  while (boss->IsAlive() && frames < 300) {
    ctx.Step();
    ++frames;
  }
  ASSERT_FALSE(boss->IsAlive());
  EXPECT_EQ(EnemyBullets(), 0);
  EXPECT_EQ(wins, 0);
  ctx.Step();
  EXPECT_EQ(wins, 1);
  EXPECT_TRUE(game->GameFinished());
  ctx.StepSeconds(1.0f);
  EXPECT_EQ(wins, 1);
}

TEST_F(BossTest, LastBlockAfterALostRunStopsTheBossWithoutAWin) {
  BossAI* boss = TemplateBoss("BossScout", 11.0f);
  boss->Init();
  boss->Shoot();
  ASSERT_EQ(EnemyBullets(), 1);
  game->StartGame();
  game->GameLose();
  for (const auto& ref : boss->Blocks()) ref->BlockBroken();
  ctx.StepSeconds(2.0f);
  EXPECT_FALSE(boss->IsAlive());
  EXPECT_EQ(EnemyBullets(), 0);
  EXPECT_EQ(wins, 0);
}

TEST(BossTemplate, AChildOfTheBlocksParentWithoutABlockStopsLoading) {
  TestKit::GameTestContext ctx;
  ctx.runtime().LoadScene("Main");
  const nlohmann::json j = nlohmann::json::parse(R"({"name": "Bad", "components": [{"type": "BossAI",
    "_center": ".", "_blocksParent": "Blocks"}], "children": [{"name": "Blocks", "children": [
    {"template": "blocks/Block", "name": "B0"}, {"name": "Decoration"}]}]})");
  // Compiling stays outside the try block: the bad child must be reported by validation, and an
  // error thrown here fails the test. B0 is a proper block, which leaves Decoration as the only
  // culprit.
  auto t = Engine::CompileTemplate("bosses/Bad", "templates/bosses/Bad.json", j);
  try {
    Engine::ValidateTemplate(*t);
    // FAIL returns from the test rather than throwing, so it cannot end up in the catch below.
    FAIL() << "loaded";
  } catch (const Engine::DataError& e) {
    const std::string m = e.what();
    EXPECT_NE(m.find("templates/bosses/Bad.json"), std::string::npos) << m;
    EXPECT_NE(m.find("object 'Bad'"), std::string::npos) << m;
    EXPECT_NE(m.find("BossAI._blocksParent"), std::string::npos) << m;
    EXPECT_NE(m.find("Decoration"), std::string::npos) << m;
  }
}

// Attacks that cannot be played stop loading with the field named.
TEST(BossTemplate, AttacksThatCannotBePlayedStopLoading) {
  TestKit::GameTestContext ctx;
  ctx.runtime().LoadScene("Main");
  struct Case {
    const char* fields;
    const char* field;  // expected in the message
  };
  const Case cases[] = {
      {R"("_attacks": [{"_kind": "Aimed", "_tell": -0.5}])", "_attacks[0]._tell"},
      {R"("_attacks": [{"_kind": "Aimed"}, {"_kind": "Spread", "_shots": 0}])", "_attacks[1]._shots"},
      {R"("_attacks": [{"_kind": "Spread", "_variant": -1}])", "_attacks[0]._variant"},
      {R"("_attacks": [{"_kind": "Thorns", "_shots": 2}])", "_thornTemplate"},
      {R"("_attacks": [{"_kind": "Thorns"}], "_thornTemplate": "shooting/BulletEnemy")", "no Block3D"},
      {R"("_lanes": 0)", "_lanes"},
      {R"("_hitPointsScale": 0)", "_hitPointsScale"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    const nlohmann::json j = nlohmann::json::parse(std::string(R"({"name": "Bad", "components": [{"type": "BossAI",
      "_center": ".", "_blocksParent": "Blocks", )") +
                                                   c.fields + R"(}], "children": [{"name": "Blocks", "children": [
      {"template": "blocks/Block", "name": "B0"}]}]})");
    try {
      auto t = Engine::CompileTemplate("bosses/Bad", "templates/bosses/Bad.json", j);
      Engine::ValidateTemplate(*t);
      ADD_FAILURE() << "loaded";
    } catch (const Engine::DataError& e) {
      const std::string m = e.what();
      EXPECT_NE(m.find("templates/bosses/Bad.json"), std::string::npos) << m;
      EXPECT_NE(m.find(c.field), std::string::npos) << m;
    }
  }
}

TEST_F(BossTest, EndlessPiecesLeapfrogOnlyWhenMoreThanTheSwitchDistanceBehind) {
  ctx.Load(R"({"objects": [{"name": "Endless", "components": [{"type": "EndlessLevel",
    "_spawnGOs": ["Endless/P0", "Endless/P1", "Endless/P2", "Endless/P3"]}], "children": [
    {"name": "P0", "position": [0, 0, 0]}, {"name": "P1", "position": [0, 0, 10]},
    {"name": "P2", "position": [0, 0, 20]}, {"name": "P3", "position": [0, 0, 30]}]}]})");
  Game::EndlessLevel* endless = ctx.scene().Find("Endless")->GetComponent<Game::EndlessLevel>();
  auto z = [&](int i) { return ctx.scene().Find("Endless/P" + std::to_string(i))->transform()->position().z; };
  struct Case {
    float vehicleZ;
    float p0;
    const char* what;
  };
  const Case cases[] = {
      {9.5f, 0, "9.5 past the first piece: nothing moves"},
      {10.0f, 0, "exactly the switch distance: not moved"},
      {11.0f, 40, "11 past: the first piece jumps beyond the last"},
  };
  for (const Case& c : cases) {
    endless->MovePiecesBehind(c.vehicleZ);
    EXPECT_FLOAT_EQ(z(0), c.p0) << c.what;
    EXPECT_FLOAT_EQ(z(1), 10) << c.what;
    EXPECT_FLOAT_EQ(z(3), 30) << c.what;
  }

  // Driven by the fight: checks every half second from the boss start ...
  EXPECT_FALSE(endless->IsChecking());
  Events::BossStart();
  EXPECT_TRUE(endless->IsChecking());
  player->transform()->SetPosition(Vec3(0, 0.5f, 25));
  ctx.StepSeconds(0.6f);
  EXPECT_FLOAT_EQ(z(1), 50);
  EXPECT_FLOAT_EQ(z(2), 20);
  // ... and none after the run has finished.
  Events::GameFinished();
  EXPECT_FALSE(endless->IsChecking());
  player->transform()->SetPosition(Vec3(0, 0.5f, 100));
  ctx.StepSeconds(1.5f);
  EXPECT_FLOAT_EQ(z(2), 20);
  EXPECT_FLOAT_EQ(z(3), 30);
}

}  // namespace
