// The template spawner: one copy per frame up to the count, completion once,
// topping up, the spots it rejects, an area with no room left, and the
// recycler that hands copies behind the camera back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/RixPool.h"
#include "core/Controllers.h"
#include "core/Events.h"
#include "core/GameTestContext.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/LayerMask.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

#include "game/play/GameController.h"
#include "game/play/Level.h"
#include "game/play/Player.h"
#include "game/shooting/SelectPowerUp.h"
#include "game/shooting/WeaponBonusController.h"
#include "game/voxel/BehindCameraRecycler.h"
#include "game/voxel/TemplateSpawner.h"

using Engine::Vec3;

namespace {

class TemplateSpawnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Assets::AddTemplate("SpawnProp", R"({"name": "Prop", "layer": "Blocks",
      "components": [{"type": "BoxCollider", "isTrigger": true}]})");
  }
  // A spawner over a 200 x 200 area (so spots are rarely near each other)
  // with a parent "Props" already holding `existing` children.
  TemplateSpawner* Load(const std::string& fields, int existing = 0, const std::string& volume = "[200, 1, 200]",
                        const std::string& extraObjects = "") {
    std::string children;
    for (int i = 0; i < existing; ++i) children += std::string(i ? "," : "") + R"({"name": "Old"})";
    ctx.Load(R"({"objects": [)" + extraObjects + R"(
      {"name": "Props", "position": [0, 0, 0], "children": [)" +
             children + R"(]},
      {"name": "Spawner", "components": [{"type": "TemplateSpawner", "_spawnVolume": "Spawner/Area",
         "_blocksParent": "Props", "_blockTemplates": ["SpawnProp"], "_blockLayer": ["Blocks"], )" +
             fields + R"(}],
       "children": [{"name": "Area", "components": [{"type": "BoxCollider", "enabled": false,
         "size": )" +
             volume + R"(}]}]}]})");
    spawner = ctx.scene().Find("Spawner")->GetComponent<TemplateSpawner>();
    spawner->OnSpawnComplete.Subscribe(this, [this] { ++completions; });
    return spawner;
  }
  int Count() const { return spawner->BlocksParent()->childCount(); }
  TestKit::GameTestContext ctx;
  TemplateSpawner* spawner = nullptr;
  int completions = 0;
};

TEST_F(TemplateSpawnerTest, PlacesOneCopyPerFrameThenCompletesOnce) {
  Load(R"("_needBlocks": 10, "_minDistance": 1, "_spawnOnScreen": true)");
  spawner->Spawn(10);
  EXPECT_EQ(Count(), 0);  // nothing before the first end of frame
  for (int frame = 1; frame <= 10; ++frame) {
    ctx.Step();
    EXPECT_EQ(Count(), frame);
    // Completion is not reported on the frame that places the tenth copy but on a later one, so it
    // must still be 0 when `frame` is 10.
    EXPECT_EQ(completions, 0);
  }
  ctx.Step(5);
  EXPECT_EQ(Count(), 10);
  EXPECT_EQ(completions, 1);
}

TEST_F(TemplateSpawnerTest, FullParentCompletesAtOnceAndStartsOnLevelLoad) {
  Load(R"("_needBlocks": 3, "_spawnOnLevelLoad": true, "_spawnOnScreen": true)", 3);
  // `Spawn` is not called here. With `_spawnOnLevelLoad` set, the event starts the sequence, and
  // as the three existing children already meet the need of 3, it completes without adding any.
  BaseCore::Events::LevelCreatedCompletely(nullptr);
  ctx.Step();
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(Count(), 3);
}

TEST_F(TemplateSpawnerTest, RespawnTopsUpWhatGoesAndNeverCompletes) {
  Load(R"("_needBlocks": 5, "_respawn": true, "_minDistance": 1, "_spawnOnScreen": true, "_usePool": true)");
  spawner->Spawn(5);
  ctx.Step(8);
  ASSERT_EQ(Count(), 5);
  for (int i = 0; i < 3; ++i) SimplePool::RixPool::ReturnObject(spawner->BlocksParent()->GetChild(0)->gameObject());
  ctx.Step();  // the destroys land at the end of this frame
  // The exact number is left open, since the spawner may already have replaced a copy within this
  // frame. Four more frames are enough for three replacements at one per frame.
  EXPECT_LT(Count(), 5);
  ctx.Step(4);
  EXPECT_EQ(Count(), 5);
  EXPECT_EQ(completions, 0);
}

TEST_F(TemplateSpawnerTest, SpotsNearABlockAreRejected) {
  // A volume of no size: every attempt is the same spot, (0, 0, 20).
  const std::string block = R"({"name": "Block", "layer": "Blocks", "position": [4, 0, 20],
      "components": [{"type": "BoxCollider", "size": [0.1, 0.1, 0.1]}]},)";
  Load(R"("_minDistance": 5, "_spawnOnScreen": true)", 0, "[0, 0, 0]", block);
  ctx.scene().Find("Spawner/Area")->transform()->SetPosition(Vec3(0, 0, 20));
  spawner->Spawn(1);
  ctx.Step(3);
  EXPECT_EQ(Count(), 0);  // 4 units from the block: within 5
  // A frame that finds no free spot gives up after a limited number of attempts, and the request
  // stays open. That is why moving the block is enough below, with no second call to `Spawn`.
  EXPECT_GE(spawner->TotalChecks(), 100);
  ctx.scene().Find("Block")->transform()->SetPosition(Vec3(6, 0, 20));
  ctx.Step(3);
  EXPECT_EQ(Count(), 1);  // moved 6 away: the same spot is free now
}

TEST_F(TemplateSpawnerTest, SpotsInViewAreRejectedUnlessOnScreenIsAllowed) {
  const std::string camera = R"({"name": "Cam", "tag": "MainCamera", "position": [0, 5, 0], "rotation": [20, 0, 0],
      "components": [{"type": "Camera"}]},)";
  Load(R"("_minDistance": 1)", 0, "[0, 0, 0]", camera);
  ctx.scene().Find("Spawner/Area")->transform()->SetPosition(Vec3(0, 0, 20));
  // The camera is 5 up and pitched down by 20 degrees. The spot 20 ahead lies about 14 degrees
  // below the horizon, so it is only some 6 degrees off the centre of the view.
  EXPECT_TRUE(spawner->CheckVisible(Vec3(0, 0, 20)));
  EXPECT_FALSE(spawner->CheckVisible(Vec3(0, 0, -20)));  // behind
  spawner->Spawn(1);
  ctx.Step(3);
  EXPECT_EQ(Count(), 0);
  // The flag is changed while the request is still waiting, so it has to be read again on each
  // attempt for the copy to appear.
  spawner->_spawnOnScreen = true;
  ctx.Step(2);
  EXPECT_EQ(Count(), 1);
}

// The wall is 50 units wide and covers the whole 20 x 20 area, so no attempt can succeed. The
// limit of 100 attempts per frame holds for both sequences together, and is not multiplied by
// `_maxSpawnPerFrame`.
TEST_F(TemplateSpawnerTest, AnAreaWithNoRoomCapsTheAttemptsOfEveryFrame) {
  const std::string wall = R"({"name": "Wall", "layer": "Blocks", "components": [{"type": "BoxCollider",
      "size": [50, 10, 50]}]},)";
  Load(R"("_minDistance": 1, "_spawnOnScreen": true, "_maxSpawnPerFrame": 5)", 0, "[20, 0, 20]", wall);
  spawner->Spawn(3);
  spawner->Spawn(3);  // two sequences share the per-frame budget
  ctx.Step(1);
  for (int frame = 0; frame < 5; ++frame) {
    const long before = spawner->TotalChecks();
    ctx.Step();
    EXPECT_LE(spawner->TotalChecks() - before, 100);
    EXPECT_GT(spawner->TotalChecks() - before, 0);  // still trying, frame after frame
  }
  EXPECT_EQ(Count(), 0);
}

TEST_F(TemplateSpawnerTest, MissingPiecesAreReportedOnceAndSpawnNothing) {
  // This scene bypasses `Load` in order to leave out the volume, the parent and the templates. Two
  // calls and three frames may produce one log line between them, and no spot may be tried.
  ctx.Load(R"({"objects": [{"name": "Spawner", "components": [{"type": "TemplateSpawner", "_needBlocks": 4}]}]})");
  auto* lonely = ctx.scene().Find("Spawner")->GetComponent<TemplateSpawner>();
  Engine::Log::SetQuiet(true);
  Engine::LogCapture log;
  lonely->Spawn(4);
  lonely->Spawn(4);
  ctx.Step(3);
  Engine::Log::SetQuiet(false);
  EXPECT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(lonely->TotalChecks(), 0);
}

// A level holding a pooled spawner is rebuilt: its copies go back to the
// pool instead of dying with it, and the next level takes the very same
// copies, whole and working (woken, in its tree, their colliders in the
// physics world again). A copy destroyed on its own in the same frame is
// not kept.
TEST_F(TemplateSpawnerTest, PooledCopiesOutliveTheirLevelAndComeBackClean) {
  Engine::Assets::AddTemplate("SpawnTree", R"({"name": "Tree", "layer": "Blocks",
    "components": [{"type": "BoxCollider", "isTrigger": true}], "children": [{"name": "Crown"}]})");
  Engine::Assets::AddTemplate("SpawnLevel", R"({"name": "Level", "children": [
    {"name": "Props"},
    {"name": "Spawner", "components": [{"type": "TemplateSpawner", "_spawnVolume": "Spawner/Area",
       "_blocksParent": "Props", "_blockTemplates": ["SpawnTree"], "_blockLayer": ["Blocks"],
       "_minDistance": 1, "_spawnOnScreen": true, "_usePool": true}],
     "children": [{"name": "Area", "components": [{"type": "BoxCollider", "enabled": false,
       "size": [200, 1, 200]}]}]}]})");
  ctx.Load(R"({"objects": [{"name": "Pool", "components": [{"type": "RixPool"}]}]})");
  auto* pool = SimplePool::RixPool::Instance();
  const Engine::TemplateRef tree(Engine::Assets::GetTemplate("SpawnTree"));
  const Engine::TemplateRef levelTemplate(Engine::Assets::GetTemplate("SpawnLevel"));
  auto spawnLevel = [&]() {
    Engine::GameObject* level = Engine::Instantiate(levelTemplate);
    level->FindChild("Spawner")->GetComponent<TemplateSpawner>()->Spawn(4);
    ctx.Step(6);
    return level;
  };

  Engine::GameObject* first = spawnLevel();
  Engine::Transform* props = first->FindChild("Props")->transform();
  ASSERT_EQ(props->childCount(), 4);
  std::vector<Engine::Ref<Engine::GameObject>> copies;
  for (Engine::Transform* t : props->children()) copies.emplace_back(t->gameObject());
  Engine::Ref<Engine::GameObject> alone = copies.back();
  Engine::Destroy(first);
  Engine::Destroy(alone.Get());  // in the same frame, after the level
  ctx.Step();
  EXPECT_FALSE(alone.IsAlive());
  EXPECT_EQ(pool->IdleCount(tree), 3u);
  for (size_t i = 0; i + 1 < copies.size(); ++i) {
    Engine::GameObject* go = copies[i].Get();
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->transform()->parent(), pool->transform());
    EXPECT_FALSE(go->activeSelf());
    EXPECT_FALSE(go->IsBeingDestroyed());
    EXPECT_NE(go->FindChild("Crown"), nullptr);
  }

  Engine::GameObject* second = spawnLevel();
  Engine::Transform* again = second->FindChild("Props")->transform();
  ASSERT_EQ(again->childCount(), 4);
  EXPECT_EQ(pool->IdleCount(tree), 0u);
  int reused = 0;
  for (Engine::Transform* t : again->children()) {
    Engine::GameObject* go = t->gameObject();
    for (size_t i = 0; i + 1 < copies.size(); ++i) reused += copies[i].Get() == go;
    EXPECT_TRUE(go->activeInHierarchy());
    EXPECT_TRUE(go->FindChild("Crown")->activeInHierarchy());
    EXPECT_TRUE(TemplateSpawner::CheckSphere(t->position(), 0.1f, Engine::Layers::GetMask({"Blocks"})))
        << go->name() << " is not in the physics world";
  }
  EXPECT_EQ(reused, 3);
}

TEST_F(TemplateSpawnerTest, RecyclerReturnsWhatFellBehindTheCamera) {
  ctx.Load(R"({"objects": [
    {"name": "Cam", "tag": "MainCamera", "position": [0, 7, 30], "rotation": [38, 0, 0],
     "components": [{"type": "Camera"}]},
    {"name": "Props", "components": [{"type": "BehindCameraRecycler", "_distanceBehind": 8}], "children": [
      {"name": "FarBehind", "position": [12, 0, 10]}, {"name": "JustBehind", "position": [-12, 0, 25]},
      {"name": "Ahead", "position": [12, 0, 60]}]}]})");
  auto* recycler = ctx.scene().Find("Props")->GetComponent<BehindCameraRecycler>();
  // Measured along z, FarBehind is 20 units behind the camera and JustBehind 5, so only the first
  // is past the limit of 8. The return value is the number of objects handed back.
  EXPECT_EQ(recycler->RecycleNow(), 1);
  // A returned object may stay in the scene until the end of the frame, so one frame passes before
  // the lookups.
  ctx.Step();
  EXPECT_EQ(ctx.scene().Find("Props/FarBehind"), nullptr);
  EXPECT_NE(ctx.scene().Find("Props/JustBehind"), nullptr);
  EXPECT_NE(ctx.scene().Find("Props/Ahead"), nullptr);
}

}  // namespace

namespace {

// The real level, driven past the finish into the boss fight's endless
// stretch, through the stage won and into the next stage: no tree, rock or
// house ever stands on the road (the track and its walls, 3.9 either side of
// the middle), wherever the stretch's pieces go.
TEST(SceneryTest, NothingStandsOnTheRoadThroughARunAndTheEndlessStretch) {
  TestKit::GameTestContext ctx;
  ctx.runtime().LoadScene("Main");
  ctx.StepSeconds(0.5f);
  // Nothing to stop the vehicle: no rows, no swinging bar, and a shield that
  // is kept at its top level (three) for the boss's shots: spreads from two
  // guns can land several bullets in one frame.
  if (Game::Level* level = BaseCore::Controllers::Level.Get())
    if (level->_blockSpawner) level->_blockSpawner->SetEnabled(false);
  if (Engine::GameObject* hazards = ctx.scene().Find("Level01/MovingHazards")) hazards->SetActive(false);
  BaseCore::Controllers::Game->StartGame();
  Game::Player* player = BaseCore::Controllers::Player.Get();
  ASSERT_TRUE(player);
  // Its guns hold fire, so that the boss lives and the fight goes on down
  // the endless stretch, whose pieces jump ahead every 20 units.
  for (Game::WeaponBonusController* gun : ctx.scene().FindObjectsOfType<Game::WeaponBonusController>(true))
    if (gun->GetComponentInParent<Game::Player>() == player) gun->_autoShooting = false;
  int onRoad = 0, checked = 0;
  bool reachedBoss = false;
  std::string first;
  float lastZ = -1000;
  for (int frame = 0; frame < 60 * 60; ++frame) {
    if (player->ShieldLevel() < 3)
      BaseCore::Events::UpdateBonus(BaseCore::BonusType::Shield, player->ShieldLevel(), 3 - player->ShieldLevel());
    // The power-up choice pauses the run: take the first offer.
    if (Game::SelectPowerUp* select = BaseCore::Controllers::SelectPowerUp.Get(); select && select->IsShown())
      select->ActivePowerUp(0);
    // A block, a boss or a thorn that holds the vehicle back (the shield takes
    // the touch, the solid stays) is driven past: this test is about the
    // ground ahead, not the fight.
    if (Engine::Rigidbody* body = player->Rigidbody(); body && player->IsActive()) {
      const Engine::Vec3 at = body->position();
      if (at.z < lastZ + 0.02f) body->SetPosition(Engine::Vec3(at.x, at.y, lastZ + 0.09f));
      lastZ = body->position().z;
    } else {
      lastZ = -1000;
    }
    ctx.Step();
    if (frame % 15) continue;
    reachedBoss = reachedBoss || player->BodyTransform()->position().z > 260;
    for (const char* props : {"Level01/SceneryStart/Props", "Level01/SceneryAhead/Props"}) {
      Engine::GameObject* parent = ctx.scene().Find(props);
      if (!parent) continue;
      for (Engine::Transform* t : parent->transform()->children()) {
        if (!t->gameObject()->activeSelf()) continue;
        const auto* box = t->gameObject()->GetComponent<Engine::Collider>();
        if (!box) continue;
        ++checked;
        const Engine::Bounds b = box->bounds();
        if (b.min().x < 3.9f && b.max().x > -3.9f) {
          if (onRoad++ == 0)
            first =
                t->gameObject()->name() + " at x " + std::to_string(b.center.x) + " z " + std::to_string(b.center.z);
        }
      }
    }
  }
  EXPECT_TRUE(reachedBoss) << "the run should reach the endless stretch; z " << player->BodyTransform()->position().z
                           << " active " << player->IsActive();
  EXPECT_GT(checked, 100);
  EXPECT_EQ(onRoad, 0) << "first: " << first;
}

}  // namespace
