// The track filling itself on the real scene: the spawner's presets and
// steps, the end of the stretch, deferred bonus lines, conveyors, bonus
// gates and their offers, track enemies, the hexagon field and the
// designer-data checks.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/RixPool.h"
#include "core/App.h"
#include "core/BonusType.h"
#include "core/Controllers.h"
#include "core/Events.h"
#include "core/GameTestContext.h"
#include "core/PlayerState.h"
#include "engine/Assets.h"
#include "engine/DataError.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderers.h"
#include "game/blocks/Block3D.h"
#include "game/blocks/BlockFactory.h"
#include "game/blocks/BlockLine.h"
#include "game/blocks/BlockLinePresetSO.h"
#include "game/blocks/BlockSpawner.h"
#include "game/blocks/BlockTexts.h"
#include "game/blocks/BonusLine.h"
#include "game/blocks/Conveyor.h"
#include "game/blocks/Difficulty.h"
#include "game/blocks/DifficultySettingsSO.h"
#include "game/blocks/GridHexagon.h"
#include "game/boss/BossAI.h"
#include "game/boss/EnemyHitPoints.h"
#include "game/boss/MovingObstacle.h"
#include "game/play/DestructibleBlock.h"
#include "game/play/GameController.h"
#include "game/play/Level.h"
#include "game/play/Obstacle.h"
#include "game/play/Player.h"
#include "game/shooting/Bullet.h"
#include "game/shooting/EnemyShotStats.h"

using BaseCore::App;
using BaseCore::BlockLineType;
using BaseCore::Controllers;
using Game::BlockLinePresetSO;
using Game::BlockSpawner;

namespace {

// Lays track pieces and checks where they land, what they carry and when they leave. The plain
// tests feed boundary or bad values to line presets, spawner templates and the offer draw;
// TrackTest loads the Main scene for its controllers, then works on a separate stretch starting at
// kZ with its own vehicle transform. There a spawner takes presets from this helper, is started
// with Initiation and advances as frames are stepped, while belts and single bonus lines come
// straight from the pool. The hexagon field and the crumbling block are built by hand in a bare
// context.
std::unique_ptr<BlockLinePresetSO> Preset(std::vector<BlockLineType> lines, float weight = 1, float from = 0,
                                          float to = 1) {
  auto p = std::make_unique<BlockLinePresetSO>();
  p->SetName("TestPreset");
  p->_lines = std::move(lines);
  p->_startProb = p->_endProb = weight;
  p->_startProgress = from;
  p->_endProgress = to;
  return p;
}

TEST(LinePresets, WeightRunsAcrossItsWindowAndIsZeroOutside) {
  auto p = Preset({BlockLineType::Line}, 0, 0.2f, 0.6f);
  p->_startProb = 0.5f;
  p->_endProb = 1.5f;
  struct Case {
    float progress, weight;
  };
  const Case cases[] = {{0.1f, 0}, {0.2f, 0.5f}, {0.4f, 1.0f}, {0.6f, 1.5f}, {0.7f, 0}, {0.6001f, 0}};
  for (const Case& c : cases) EXPECT_NEAR(p->GetProb(c.progress), c.weight, 1e-5) << c.progress;
  p->_startProgress = p->_endProgress = 0.3f;  // a window of one point
  EXPECT_FLOAT_EQ(p->GetProb(0.3f), 0.5f);
}

// The stage choice: no stage windows, the own window on every stage; with
// windows, the stage's entry (a stage past the last takes the last, a
// negative one the first), the own window then unused.
TEST(LinePresets, EachStageDrawsByItsOwnWindowAndPresetsWithoutWindowsAreTheSameOnEveryStage) {
  auto plain = Preset({BlockLineType::Line}, 0, 0.2f, 0.6f);
  plain->_startProb = 0.5f;
  plain->_endProb = 1.5f;
  auto staged = Preset({BlockLineType::Line}, 9, 0, 1);                            // own weight 9: must never show
  staged->_stageWindows = {{0, 0, 0, 1}, {0.5f, 1, 0.2f, 0.6f}, {1, 2, 0, 0.5f}};  // prob, prob, from, to
  struct Case {
    const BlockLinePresetSO* preset;
    int stage;
    float progress, weight;
  };
  const Case cases[] = {
      {plain.get(), 0, 0.4f, 1.0f}, {plain.get(), 1, 0.4f, 1.0f}, {plain.get(), 2, 0.4f, 1.0f},
      {plain.get(), 2, 0.7f, 0},    {staged.get(), 0, 0.9f, 0},   {staged.get(), 1, 0.5f, 0.875f},
      {staged.get(), 1, 0.7f, 0},   {staged.get(), 2, 0, 1},      {staged.get(), 2, 0.25f, 1.5f},
      {staged.get(), 2, 0.6f, 0},   {staged.get(), 7, 0.5f, 2},   {staged.get(), -1, 0.5f, 0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(c.preset->GetProb(c.progress, c.stage), c.weight, 1e-5)
        << (c.preset == plain.get() ? "plain" : "staged") << " stage " << c.stage << " at " << c.progress;
}

TEST(LinePresets, AWindowOutsideTheTrackOrABadWeightStopsLoadingNamingTheField) {
  struct Case {
    const char* field;
    void (*spoil)(BlockLinePresetSO&);
  };
  const Case cases[] = {
      {"_stageWindows[1].StartProgress", [](BlockLinePresetSO& p) { p._stageWindows[1].StartProgress = -0.5f; }},
      {"_stageWindows[0].EndProgress", [](BlockLinePresetSO& p) { p._stageWindows[0].EndProgress = 2; }},
      {"_stageWindows[2].EndProgress", [](BlockLinePresetSO& p) { p._stageWindows[2].StartProgress = 0.9f; }},
      {"_stageWindows[1].StartProb", [](BlockLinePresetSO& p) { p._stageWindows[1].StartProb = -0.1f; }},
      {"_stageWindows[2].EndProb", [](BlockLinePresetSO& p) { p._stageWindows[2].EndProb = INFINITY; }},
      {"_startProgress", [](BlockLinePresetSO& p) { p._startProgress = -0.1f; }},
      {"_endProgress", [](BlockLinePresetSO& p) { p._endProgress = 1.2f; }},
      {"_endProgress", [](BlockLinePresetSO& p) { p._startProgress = 0.8f, p._endProgress = 0.5f; }},
      {"_startProb", [](BlockLinePresetSO& p) { p._startProb = -1; }},
      {"_endProb", [](BlockLinePresetSO& p) { p._endProb = std::nanf(""); }},
      {"_lines", [](BlockLinePresetSO& p) { p._lines.clear(); }},
      {"_fromLevel", [](BlockLinePresetSO& p) { p._fromLevel = -1; }},
      {"_toLevel", [](BlockLinePresetSO& p) { p._fromLevel = 3, p._toLevel = 2; }},
  };
  for (const Case& c : cases) {
    auto p = Preset({BlockLineType::Line});
    p->_stageWindows = {{0.5f, 1, 0, 1}, {0, 0, 0.2f, 0.8f}, {1, 1, 0.1f, 0.5f}};
    EXPECT_NO_THROW(p->OnLoaded());
    c.spoil(*p);
    try {
      p->OnLoaded();
      ADD_FAILURE() << "accepted a preset with a bad " << c.field;
    } catch (const Engine::DataError& e) {
      EXPECT_EQ(e.field(), c.field);
    }
  }
}

TEST(LineTemplates, SpawnerRejectsTemplatesOutOfLineKindOrderNamingTheEntry) {
  TestKit::GameTestContext ctx;
  struct Case {
    const char* templates;
    const char* message;
  };
  const Case cases[] = {
      {R"(["track/Line", "track/Chess3", "track/Chess2", "track/Conveyor"])", "_blockLineTemplates[1]"},
      {R"(["track/Line", "track/Chess2", "track/Chess3", "track/Line"])", "_blockLineTemplates[3]"},
      {R"(["track/Line", "track/Chess2", "track/Chess3"])", "_blockLineTemplates"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "test/BadSpawner" + std::to_string(n++);
    const std::string text = std::string(R"({"name": "Level", "children": [{"name": "Spawner", "components": [)"
                                         R"({"type": "BlockSpawner", "_blockLineTemplates": )") +
                             c.templates + "}]}]}";
    try {
      Engine::Assets::AddTemplate(name, text);
      ADD_FAILURE() << "accepted " << c.templates;
    } catch (const Engine::DataError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(c.message), std::string::npos) << message;
      EXPECT_EQ(e.objectPath(), "Level/Spawner") << message;
    }
  }
}

TEST(TrackEnemies, BadEnemyDataStopsLoadingNamingTheObjectAndField) {
  TestKit::GameTestContext ctx;
  const std::string spawner =
      R"({"name": "Level", "children": [{"name": "Spawner", "components": [{"type": "BlockSpawner",
    "_blockLineTemplates": ["track/Line", "track/Chess2", "track/Chess3", "track/Conveyor"],
    "_blockLinePresets": ["LinePresetSentry"], )";
  const std::string enemy = R"({"name": "Turret", "components": [{"type": "EnemyHitPoints", )";
  struct Case {
    std::string text, object, field, words;
  };
  const Case cases[] = {
      {spawner + R"("_enemyLines": []}]}]})", "Level/Spawner", "BlockSpawner._enemyLines", "Enemy entry"},
      {spawner + R"("_enemyLines": [{"Template": "track/Line", "Lanes": [0]}]}]}]})", "Level/Spawner",
       "BlockSpawner._enemyLines[0]", "no EnemyHitPoints"},
      {spawner + R"("_enemyLines": [{"Template": "enemies/Sentry", "Lanes": []}]}]}]})", "Level/Spawner",
       "BlockSpawner._enemyLines[0]", "lane"},
      // Hazard entries lay fixed hazards: an Obstacle and its box on the root.
      {R"({"name": "Level", "children": [{"name": "Spawner", "components": [{"type": "BlockSpawner",
        "_blockLineTemplates": ["track/Line", "track/Chess2", "track/Chess3", "track/Conveyor"],
        "_blockLinePresets": ["LinePresetSpikeRun"]}]}]})",
       "Level/Spawner", "BlockSpawner._hazardLines", "Hazard entry"},
      {spawner + R"("_enemyLines": [{"Template": "enemies/Sentry", "Lanes": [0]}],
        "_hazardLines": [{"Template": "obstacles/SwingBar", "Lanes": [0]}]}]}]})",
       "Level/Spawner", "BlockSpawner._hazardLines[0]", "fixed hazard"},
      {spawner + R"("_enemyLines": [{"Template": "enemies/Sentry", "Lanes": [0]}],
        "_hazardLines": [{"Template": "obstacles/SpikeBarShort", "Lanes": []}]}]}]})",
       "Level/Spawner", "BlockSpawner._hazardLines[0]", "lane"},
      {spawner + R"("_enemyLines": [{"Template": "enemies/Sentry", "Lanes": [0]}], "_sideSpeed": 0}]}]})",
       "Level/Spawner", "BlockSpawner._sideSpeed", "above 0"},
      {enemy + R"("_block": ".", "_hitPointsMult": 0}, {"type": "Block3D"}]})", "Turret",
       "EnemyHitPoints._hitPointsMult", "above 0"},
      {enemy + R"("_block": ".", "_progress": 1.5}, {"type": "Block3D"}]})", "Turret", "EnemyHitPoints._progress",
       "0 to 1"},
      {enemy + R"("_hitPointsMult": 2}]})", "Turret", "EnemyHitPoints._block", "Block3D"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    const std::string name = "test/BadEnemy" + std::to_string(n++);
    try {
      Engine::Assets::AddTemplate(name, c.text);
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const Engine::DataError& e) {
      EXPECT_EQ(e.objectPath(), c.object);
      EXPECT_EQ(e.field(), c.field);
      EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
    }
  }
}

TEST(BonusOffers, WeightedDrawTakesDifferentPowerUpsAndZeroWeightsOnlyWhenNothingElseIsLeft) {
  // A fixed seed makes the random picks below the same from run to run.
  Engine::Rng rng(7);
  using W = std::vector<float>;
  using I = std::vector<int>;
  // No more candidates than offers: all of them, in the player's order.
  EXPECT_EQ(Game::BonusLine::GenerateBonuses(W{1, 1}, 3, rng), (I{0, 1}));
  // Three candidates for three offers leave nothing to draw, so the one with weight does not move
  // to the front.
  EXPECT_EQ(Game::BonusLine::GenerateBonuses(W{0, 2, 0}, 3, rng), (I{0, 1, 2}));
  // Every weight 0: the first remaining candidate each time.
  EXPECT_EQ(Game::BonusLine::GenerateBonuses(W{0, 0, 0, 0, 0}, 3, rng), (I{0, 1, 2}));
  // One with weight: drawn first, then the zero-weight ones in order.
  EXPECT_EQ(Game::BonusLine::GenerateBonuses(W{0, 0, 0, 0, 5}, 3, rng), (I{4, 0, 1}));
  // Five candidates, one of weight 0: three different ones, never the zero one.
  for (int draw = 0; draw < 300; ++draw) {
    // Four candidates have weight and only three are needed, so index 1 must stay out. A picked
    // candidate leaves the draw, which keeps the three different.
    const I picks = Game::BonusLine::GenerateBonuses(W{1, 0, 1, 1, 1}, 3, rng);
    ASSERT_EQ(picks.size(), 3u);
    EXPECT_NE(picks[0], picks[1]);
    EXPECT_NE(picks[0], picks[2]);
    EXPECT_NE(picks[1], picks[2]);
    for (int i : picks) EXPECT_NE(i, 1);
  }
  // Four candidates for three offers, so the weights really are used and the NaN cannot slip by
  // unread.
  EXPECT_THROW(Game::BonusLine::GenerateBonuses(W{1, std::nanf(""), 1, 1}, 3, rng), std::invalid_argument);
}

class TrackTest : public ::testing::Test {
 protected:
  // The half second of stepping lets the scene's own objects start; the tests rely on the block
  // factory and the other controllers it registers.
  void SetUp() override {
    ctx.runtime().LoadScene("Main");
    ctx.StepSeconds(0.5f);
    ASSERT_NE(Controllers::BlockFactory.Get(), nullptr);
    // Far beyond the level's own track, so nothing of it is in the way.
    vehicle = ctx.scene().CreateObject("TestVehicle")->transform();
    // The spawner and belts of these tests read this bare transform as the vehicle, so a test can
    // move it anywhere without driving the real player.
    vehicle->SetPosition(Engine::Vec3(0, 0, kZ));
  }

  static constexpr float kZ = 400;

  // Builds a spawner whose track runs from kZ to kZ + length. It lays nothing yet: the test sets
  // _spawnDistance and then calls Initiation. The fixture keeps the presets because the spawner
  // gets only raw pointers, so a second call in one test would destroy the presets the first
  // spawner uses.
  BlockSpawner* MakeSpawner(std::vector<std::unique_ptr<BlockLinePresetSO>> list, float length) {
    presets = std::move(list);
    Engine::GameObject* go = ctx.scene().CreateObject("TestSpawner");
    // Kept inactive until all fields are filled, so that the spawner doesn't wake with empty
    // points and lists.
    go->SetActive(false);
    Engine::Transform* from = ctx.scene().CreateObject("From")->transform();
    Engine::Transform* to = ctx.scene().CreateObject("To")->transform();
    from->SetPosition(Engine::Vec3(0, 0, kZ));
    to->SetPosition(Engine::Vec3(0, 0, kZ + length));
    lines = ctx.scene().CreateObject("Lines")->transform();
    auto* s = go->AddComponent<BlockSpawner>();
    s->_startPoint = from;
    s->_endPoint = to;
    s->_blocksParent = lines;
    s->_vehicle = vehicle;
    // The order is the one the spawner demands, one template per line kind.
    for (const char* name : {"track/Line", "track/Chess2", "track/Chess3", "track/Conveyor"})
      s->_blockLineTemplates.emplace_back(Engine::Assets::GetTemplate(name));
    s->_bonusLineTemplate = Engine::TemplateRef(Engine::Assets::GetTemplate("track/BonusLine"));
    for (auto& p : presets) s->_blockLinePresets.push_back(p.get());
    go->SetActive(true);
    return s;
  }

  // Active children of the lines' parent that carry a T, in child order; the tests read that order
  // as the order of laying.
  template <class T> std::vector<T*> Laid() const {
    std::vector<T*> out;
    for (Engine::Transform* child : lines->children())
      if (T* c = child->gameObject()->GetComponent<T>(); c && child->gameObject()->activeSelf()) out.push_back(c);
    return out;
  }

  // Steps until `done` holds; false after `frames` frames.
  template <class F> bool StepUntil(F done, int frames = 600) {
    // The condition is tested before each step, so nothing is stepped when it already holds.
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      ctx.Step();
    }
    // The last step may be the one that made it true.
    return done();
  }

  Game::Conveyor* MakeConveyor(float halfLength, float step) {
    Engine::GameObject* go =
        SimplePool::RixPool::GetObject(Engine::TemplateRef(Engine::Assets::GetTemplate("track/Conveyor")),
                                       Engine::Vec3(0, 0, kZ), Engine::Identity(), nullptr);
    go->SetActive(true);
    auto* belt = go->GetComponent<Game::Conveyor>();
    belt->_startPoint->SetLocalPosition(Engine::Vec3(-halfLength, 0, 0));
    belt->_endPoint->SetLocalPosition(Engine::Vec3(halfLength, 0, 0));
    belt->_step = step;
    belt->_vehicle = vehicle;
    return belt;
  }

  TestKit::GameTestContext ctx;
  Engine::Transform* vehicle = nullptr;
  Engine::Transform* lines = nullptr;
  std::vector<std::unique_ptr<BlockLinePresetSO>> presets;
};

TEST_F(TrackTest, APresetOfThreeLinesMovesTheSpawnPointThreePlusFiveUnits) {
  std::vector<std::unique_ptr<BlockLinePresetSO>> list;
  list.push_back(Preset({BlockLineType::Line, BlockLineType::Line, BlockLineType::Line}));
  BlockSpawner* s = MakeSpawner(std::move(list), 100);
  s->_spawnDistance = 5;  // only the first preset is near enough
  s->Initiation();
  ASSERT_TRUE(StepUntil([&] { return s->PresetsLaid() == 1; }));
  EXPECT_FLOAT_EQ(s->Distance(), 8);
  EXPECT_FLOAT_EQ(s->NextPoint().z, kZ + 8);
  EXPECT_FLOAT_EQ(s->SpawnProgress(), 0.08f);
  const auto laid = Laid<Game::BlockLine>();
  ASSERT_EQ(laid.size(), 3u);
  for (size_t i = 0; i < laid.size(); ++i) {
    EXPECT_FLOAT_EQ(laid[i]->transform()->position().z, kZ + static_cast<float>(i));  // one unit apart
    EXPECT_FLOAT_EQ(laid[i]->CurrentProgress(), 0);  // the progress at the preset's start
    int blocks = 0;
    for (Engine::Transform* c : laid[i]->transform()->children())
      blocks += c->gameObject()->GetComponent<Game::Block3D>() ? 1 : 0;
    EXPECT_EQ(blocks, 5);
  }
  ctx.StepSeconds(1.0f);
  EXPECT_EQ(s->PresetsLaid(), 1);  // the spawn point is now out of reach
}

TEST_F(TrackTest, NearTheEndOnlyPresetsThatFitAreLaidAndNothingPassesTheEnd) {
  std::vector<std::unique_ptr<BlockLinePresetSO>> list;
  list.push_back(Preset({BlockLineType::Line, BlockLineType::Line, BlockLineType::Line}, 1));
  list.push_back(Preset(std::vector<BlockLineType>(12, BlockLineType::Chess_2), 100));  // never fits
  // Ten units in all, so the twelve-line preset is too long from the very start, even with a
  // weight of 100 against 1.
  BlockSpawner* s = MakeSpawner(std::move(list), 10);
  // The reach covers the whole track, leaving the track's end as the only thing that can stop the
  // laying.
  s->_spawnDistance = 50;
  s->Initiation();
  ctx.StepSeconds(3.0f);
  EXPECT_EQ(s->PresetsLaid(), 1);  // 8 units used, and 8 + 3 would pass 10
  EXPECT_FLOAT_EQ(s->Distance(), 8);
  // A preset that doesn't fit has its chance set to 0, which takes it out of the draw whatever its
  // weight.
  EXPECT_EQ(s->PresetProbs()[1], 0.0f);
  EXPECT_EQ(Laid<Game::BlockLine>().size(), 3u);
  for (Game::BlockLine* l : Laid<Game::BlockLine>()) EXPECT_EQ(l->BlockLineType, BlockLineType::Line);
}

TEST_F(TrackTest, AnEmptyEntryTakesOneUnitAndNoFrame) {
  std::vector<std::unique_ptr<BlockLinePresetSO>> list;
  list.push_back(Preset({BlockLineType::Line, BlockLineType::Empty, BlockLineType::Empty, BlockLineType::Line}));
  BlockSpawner* s = MakeSpawner(std::move(list), 100);
  s->_spawnDistance = 5;
  s->Initiation();
  ASSERT_TRUE(StepUntil([&] { return s->IsSpawningPreset(); }));
  int frames = 0;
  // The limit on frames turns a preset that doesn't finish into a failed check instead of an
  // endless loop.
  while (s->IsSpawningPreset() && frames < 100) {
    ctx.Step();
    ++frames;
  }
  EXPECT_EQ(frames, 10);  // two lines of five cells, a frame per cell
  // All four entries count for distance, the two empty ones included, and the gap of 5 follows.
  EXPECT_FLOAT_EQ(s->Distance(), 4 + 5);
  const auto laid = Laid<Game::BlockLine>();
  ASSERT_EQ(laid.size(), 2u);
  // The lines are entries 0 and 3, so the two empty entries show up as missing units between them.
  EXPECT_FLOAT_EQ(laid[1]->transform()->position().z - laid[0]->transform()->position().z, 3);
}

TEST_F(TrackTest, TheSpawnerDrawsByThePlayersStageAndAPresetMissingAStageStopsTheStart) {
  // Chess_2 rows only on stage 0, Chess_3 rows only on stage 1.
  std::vector<std::unique_ptr<BlockLinePresetSO>> list;
  list.push_back(Preset({BlockLineType::Chess_2}));
  list.push_back(Preset({BlockLineType::Chess_3}));
  list[0]->_stageWindows = {{1, 1, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
  list[1]->_stageWindows = {{0, 0, 0, 1}, {1, 1, 0, 1}, {0, 0, 0, 1}};
  BaseCore::PlayerState* state = BaseCore::App::PlayerState();
  ASSERT_NE(state, nullptr);
  state->_playerStage = 1;
  BlockSpawner* s = MakeSpawner(std::move(list), 100);
  s->_spawnDistance = 30;
  s->Initiation();
  EXPECT_EQ(s->Stage(), 1);
  ASSERT_TRUE(StepUntil([&] { return s->PresetsLaid() >= 3; }));
  for (Game::BlockLine* l : Laid<Game::BlockLine>()) EXPECT_EQ(l->BlockLineType, BlockLineType::Chess_3);
  state->_playerStage = 0;

  auto shortOne = Preset({BlockLineType::Line});
  shortOne->SetName("LinePresetShort");
  shortOne->_stageWindows.resize(2);  // three stages per level
  Engine::GameObject* go = ctx.scene().CreateObject("ShortSpawner");
  go->AddComponent<BlockSpawner>()->_blockLinePresets.push_back(shortOne.get());
  try {
    ctx.Step();
    ADD_FAILURE() << "started";
  } catch (const Engine::DataError& e) {
    EXPECT_EQ(e.field(), "_stageWindows");
    EXPECT_NE(e.file().find("LinePresetShort.json"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("3 stages"), std::string::npos) << e.what();
  }
  ctx.scene().DestroyImmediate(go);
}

TEST_F(TrackTest, ABonusRequestDuringAPresetIsServedAfterItWithBlocksOfTwiceTheHitPoints) {
  std::vector<std::unique_ptr<BlockLinePresetSO>> list;
  list.push_back(Preset({BlockLineType::Line, BlockLineType::Line, BlockLineType::Line}));
  BlockSpawner* s = MakeSpawner(std::move(list), 100);
  s->_spawnDistance = 5;
  s->Initiation();
  ASSERT_TRUE(StepUntil([&] { return s->IsSpawningPreset(); }));
  // Sent while lines are still being laid: the request has to wait, or the bonus line would land
  // in the middle of the preset.
  BaseCore::Events::BonusNeed();
  ASSERT_TRUE(StepUntil([&] { return !s->IsSpawningPreset(); }));
  // Still none at the moment the preset ends; the line comes in the frames after it.
  EXPECT_EQ(s->BonusLinesLaid(), 0);
  ASSERT_TRUE(StepUntil([&] { return s->BonusLinesLaid() == 1; }, 30));
  const auto bonus = Laid<Game::BonusLine>();
  ASSERT_EQ(bonus.size(), 1u);
  EXPECT_FLOAT_EQ(bonus[0]->transform()->position().z, kZ + 8);  // where the next preset would have gone
  // The preset's 8 units, one for the bonus line itself and the usual gap of 5, so 14.
  EXPECT_FLOAT_EQ(s->Distance(), 8 + 1 + 5);
  // Serving the request clears it, so one request yields one line.
  EXPECT_FALSE(s->BonusNeedSpawn());

  // Its blocks: twice the base hit points of an ordinary block here, before
  // the colour multiplier and the +-5 % of each block.
  const BaseCore::PlayerState* state = BaseCore::App::PlayerState();
  // The difficulty is taken at progress 0.08, where the bonus line stands: 8 units of 100.
  const float base = Controllers::Difficulty->GetTotalMult(state->PlayerLevel(), state->PlayerStage(), 0.08f) *
                     Controllers::Difficulty->Settings()->BlockBaseHP();
  ASSERT_EQ(bonus[0]->Blocks().size(), 2u);
  for (const auto& ref : bonus[0]->Blocks()) {
    const Game::Block3D* b = ref.Get();
    const float expected = 2 * base * Controllers::BlockFactory->GetColorMult(b->ColorType());
    // The 5 % covers the random spread and the extra 0.5 the rounding to whole points. An expected
    // 40 may thus come out up to 2.5 away.
    EXPECT_NEAR(b->FullHP(), expected, expected * 0.05f + 0.5f);
  }
}

TEST_F(TrackTest, ABonusRequestAfterTheStretchIsFullIsLaidAtItsEndWhileThereIsTimeLeft) {
  // Three lines and a gap of 5 fill a stretch of 8: the spawn point is at
  // its end and no preset is laid any more.
  std::vector<std::unique_ptr<BlockLinePresetSO>> list;
  list.push_back(Preset({BlockLineType::Line, BlockLineType::Line, BlockLineType::Line}));
  BlockSpawner* s = MakeSpawner(std::move(list), 8);
  s->_spawnDistance = 50;
  s->Initiation();
  ASSERT_TRUE(StepUntil([&] { return s->SpawnProgress() >= 1; }));
  ctx.StepSeconds(0.3f);
  // The vehicle 8 units short of the end: time enough for a gate.
  BaseCore::Events::BonusNeed();
  ASSERT_TRUE(StepUntil([&] { return s->BonusLinesLaid() == 1; }, 30));
  const auto bonus = Laid<Game::BonusLine>();
  ASSERT_EQ(bonus.size(), 1u);
  EXPECT_FLOAT_EQ(bonus[0]->transform()->position().z, kZ + 8);
  EXPECT_FALSE(s->BonusNeedSpawn());
  // Closer than kLateBonusLead to the end: too late, dropped and counted.
  vehicle->SetPosition(Engine::Vec3(0, 0, kZ + 8 - BlockSpawner::kLateBonusLead + 0.5f));
  BaseCore::Events::BonusNeed();
  ctx.StepSeconds(0.3f);
  EXPECT_EQ(s->BonusLinesLaid(), 1);
  EXPECT_EQ(s->BonusLinesDropped(), 1);
  EXPECT_FALSE(s->BonusNeedSpawn());
}

TEST_F(TrackTest, AGateGrantsOneLevelOfOnePowerUpAndTheWholeLineBursts) {
  Game::Player* player = Controllers::Player.Get();
  ASSERT_NE(player, nullptr);
  Engine::GameObject* go =
      SimplePool::RixPool::GetObject(Engine::TemplateRef(Engine::Assets::GetTemplate("track/BonusLine")),
                                     Engine::Vec3(0, 0, kZ), Engine::Identity(), nullptr);
  go->SetActive(true);
  auto* line = go->GetComponent<Game::BonusLine>();
  line->ShowBonuses(0.5f);
  ctx.Step(2);
  EXPECT_FALSE(line->InProcess());
  ASSERT_EQ(line->Bonuses().size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    BonusTrigger* gate = line->_bonusTriggers[i].Get();
    EXPECT_TRUE(gate->gameObject()->activeSelf());
    ASSERT_EQ(gate->BoundController(), line->Bonuses()[i].Get());
    EXPECT_EQ(gate->_bonusName->text(), gate->BoundController()->Bonus()->Name());
    EXPECT_NE(gate->_spriteRenderer->sprite, nullptr);
    for (size_t j = 0; j < i; ++j) EXPECT_NE(line->Bonuses()[j].Get(), line->Bonuses()[i].Get());
  }
  struct Grant {
    BaseCore::BonusType type;
    int level, delta;
  };
  std::vector<Grant> grants;
  BaseCore::Events::OnUpdateBonus.Subscribe(this, [&](BaseCore::BonusType t, int l, int d) {
    grants.push_back({t, l, d});
  });
  Game::BonusController* offered = line->Bonuses()[1].Get();
  const BaseCore::BonusType type = offered->Type();
  const int level = offered->Level();
  const int cubesBefore = Controllers::Game->CubesParent()->childCount();

  auto* hull = player->gameObject()->GetComponent<Engine::BoxCollider>();
  line->_bonusTriggers[1]->OnTriggerEnter(hull);
  line->_bonusTriggers[0]->OnTriggerEnter(hull);  // the vehicle brushing the next gate in the same step
  ASSERT_EQ(grants.size(), 1u);
  EXPECT_EQ(grants[0].type, type);
  EXPECT_EQ(grants[0].level, level);
  EXPECT_EQ(grants[0].delta, 1);
  EXPECT_FALSE(go->activeSelf());  // gone at once, back in the pool
  EXPECT_GT(Controllers::Game->CubesParent()->childCount(), cubesBefore + 50);
  BaseCore::Events::OnUpdateBonus.Unsubscribe(this);

  // A loose cube or anything else without the vehicle does nothing.
  line->gameObject()->SetActive(true);
  line->ShowBonuses(0.5f);
  ctx.Step(2);
  auto* stray = ctx.scene().CreateObject("Stray")->AddComponent<Engine::BoxCollider>();
  line->_bonusTriggers[0]->OnTriggerEnter(stray);
  EXPECT_TRUE(go->activeSelf());
}

TEST_F(TrackTest, HitPointsFollowThePlayersLevelAndStage) {
  // Away from level 0 stage 0, where both powers are 1: a caller that
  // swapped the level and the stage, or left one out, is off by far more
  // than the 5 % of a block's random share. The expectation is the
  // difficulty's formula from its numbers, not Difficulty::GetTotalMult.
  BaseCore::PlayerState* state = BaseCore::App::PlayerState();
  const Game::DifficultySettingsSO* d = Controllers::Difficulty->Settings();
  Game::BlockFactory* factory = Controllers::BlockFactory.Get();
  const Engine::Vec3 ahead(0, 0, kZ + 5);
  for (auto [level, stage] : {std::pair{2, 1}, {1, 2}, {3, 0}}) {
    SCOPED_TRACE(testing::Message() << "level " << level << " stage " << stage);
    state->_playerLevel = level;
    state->_playerStage = stage;
    auto base = [&](float progress) {
      return std::pow(d->LevelDiffMult(), static_cast<float>(level)) *
             std::pow(d->StageDiffMult(), static_cast<float>(stage) + progress) * d->BlockBaseHP();
    };
    // Each block: its share k of the base, its colour class, then 0.95 to 1.05.
    auto expectHP = [&](const Game::Block3D* b, float share) {
      const float hp = share * factory->GetColorMult(b->ColorType());
      EXPECT_GE(b->FullHP(), std::floor(hp * 0.95f)) << b->gameObject()->Path();
      EXPECT_LE(b->FullHP(), std::ceil(hp * 1.05f)) << b->gameObject()->Path();
    };
    // A row's block at progress 0.4: the base.
    expectHP(factory->SpawnBlock(ahead, BaseCore::BlockType::Simple, 0.4f, nullptr), base(0.4f));
    // A bonus line's blocks at 0.4: twice the base.
    Engine::GameObject* go = SimplePool::RixPool::GetObject(
        Engine::TemplateRef(Engine::Assets::GetTemplate("track/BonusLine")), ahead, Engine::Identity(), nullptr);
    go->SetActive(true);
    auto* line = go->GetComponent<Game::BonusLine>();
    line->ShowBonuses(0.4f);
    for (const auto& ref : line->Blocks()) expectHP(ref.Get(), 2 * base(0.4f));
    line->Recycle();
    // A boss's blocks: 0.75 of the base at the end of the track, times the
    // boss's own toughness.
    Engine::GameObject* bossGo = Engine::Instantiate(
        Engine::TemplateRef(Engine::Assets::GetTemplate("bosses/BossScout")), ahead, Engine::Identity(), nullptr);
    auto* boss = bossGo->GetComponent<Game::BossAI>();
    boss->Init();
    ASSERT_FALSE(boss->Blocks().empty());
    for (const auto& ref : boss->Blocks()) expectHP(ref.Get(), 0.75f * base(1.0f) * boss->_hitPointsScale);
    Engine::Destroy(bossGo);
    ctx.Step();
  }
}

TEST_F(TrackTest, ALinesOwnBlocksAreBuiltWithItAndGoWithIt) {
  Engine::GameObject* go =
      SimplePool::RixPool::GetObject(Engine::TemplateRef(Engine::Assets::GetTemplate("track/BonusLine")),
                                     Engine::Vec3(0, 0, kZ), Engine::Identity(), nullptr);
  go->SetActive(true);
  auto* line = go->GetComponent<Game::BonusLine>();
  line->ShowBonuses(0.5f);  // the first laying builds the blocks' cubes
  ctx.Step(2);
  ASSERT_EQ(line->Blocks().size(), 2u);

  // Laying it again draws no colour class (the factory's memory of the
  // classes stays as it was) and makes each block whole once: one random
  // draw per block, its share of 0.95 to 1.05.
  Game::BlockFactory* factory = Controllers::BlockFactory.Get();
  for (int i = 0; i < 5; ++i) factory->GetBlockColor(0.5f);
  const std::vector<float> memory = factory->ProbAdd();
  Engine::Rng expected = Engine::Random::Shared();
  for (size_t i = 0; i < line->Blocks().size(); ++i) expected.NextU32();
  line->ShowBonuses(0.5f);
  EXPECT_EQ(factory->ProbAdd(), memory);
  EXPECT_EQ(Engine::Random::Shared().Fingerprint(), expected.Fingerprint());
  ctx.Step(2);

  // Broken by a shielded ram, a block stays with its line, hidden, and is
  // whole again the next time the line is laid.
  Game::Block3D* first = line->Blocks()[0].Get();
  first->BlockBroken();
  ctx.StepSeconds(1.2f);
  ASSERT_TRUE(line->Blocks()[0]);
  EXPECT_FALSE(first->gameObject()->activeSelf());
  EXPECT_EQ(first->transform()->parent(), line->transform());

  // Taking a gate bursts the line's frame, not its blocks: they go with it,
  // without a break of their own.
  const int broken = Game::Block3D::BrokenCount();
  line->OnBonusGet();
  EXPECT_EQ(Game::Block3D::BrokenCount(), broken);
  EXPECT_FALSE(go->activeSelf());
  for (const auto& ref : line->Blocks()) {
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->transform()->parent(), line->transform());
  }
  go->SetActive(true);  // laid again, as the pool would hand it out
  line->ShowBonuses(0.5f);
  for (const auto& ref : line->Blocks()) {
    EXPECT_TRUE(ref->gameObject()->activeInHierarchy());
    EXPECT_GT(ref->CurrentHP(), 0.0f);
    EXPECT_EQ(ref->CurrentHP(), ref->FullHP());
  }
}

TEST_F(TrackTest, AFailedOfferDrawLaysTheLineWithNoOffersAndAWarning) {
  Engine::GameObject* go =
      SimplePool::RixPool::GetObject(Engine::TemplateRef(Engine::Assets::GetTemplate("track/BonusLine")),
                                     Engine::Vec3(0, 0, kZ), Engine::Identity(), nullptr);
  go->SetActive(true);
  auto* line = go->GetComponent<Game::BonusLine>();
  Engine::LogCapture log;
  Game::BonusLine::FailNextTaskForTests = true;
  line->ShowBonuses(0.5f);
  ctx.Step(3);
  EXPECT_FALSE(line->InProcess());
  EXPECT_TRUE(line->Bonuses().empty());
  for (const auto& gate : line->_bonusTriggers) EXPECT_FALSE(gate->gameObject()->activeSelf());
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "offer draw failed"));
  EXPECT_EQ(line->Blocks().size(), 2u);  // the line itself still stands
}

TEST_F(TrackTest, ABeltSevenAndAHalfUnitsLongCarriesSevenEvenlySpacedCells) {
  // The ends are 2 * 3.75 = 7.5 apart; at one cell per unit seven whole steps fit, and the half
  // left over holds no eighth cell.
  Game::Conveyor* belt = MakeConveyor(3.75f, 1);
  // Five units short of the belt, a distance at which it runs.
  vehicle->SetPosition(Engine::Vec3(0, 0, kZ - 5));
  ctx.Step(12);
  ASSERT_EQ(belt->LineCells().size(), 7u);
  EXPECT_FLOAT_EQ(belt->MoveLen(), 7.5f);
  for (size_t i = 0; i < belt->LineCells().size(); ++i) {
    const Engine::Vec3 p = belt->LineCells()[i]->transform()->position();
    // The belt runs along x, so the cells keep the belt's own z and differ only sideways.
    EXPECT_NEAR(p.z, kZ, 1e-4);
    if (i > 0) {
      const Engine::Vec3 q = belt->LineCells()[i - 1]->transform()->position();
      EXPECT_NEAR(glm::length(p - q), 1.0f, 1e-4);  // one step apart, front first
    }
    // Each cell carries a block.
    bool carries = false;
    for (Engine::Transform* c : belt->LineCells()[i]->transform()->children())
      carries |= c->gameObject()->GetComponent<Game::Block3D>() != nullptr;
    EXPECT_TRUE(carries) << i;
  }
  // Running for a while keeps seven cells: one leaves for each that enters.
  ctx.StepSeconds(4.0f);
  EXPECT_EQ(belt->LineCells().size(), 7u);
  // At least ten cells made while seven are carried means that three or more have left, so the
  // belt really moved and refilled.
  EXPECT_GT(belt->CellsMade(), 9);
}

TEST_F(TrackTest, TheBeltStandsStillWhileTheVehicleIsOnItAndForGoodOnceFarPast) {
  Game::Conveyor* belt = MakeConveyor(3.75f, 1);
  ctx.Step(10);
  struct Case {
    float dz;
    bool moves;
  };
  const Case cases[] = {{-5, true}, {-0.4f, false}, {0.3f, false}, {0.6f, true},
                        {9, true},  {10.5f, false}, {40, false}};
  for (const Case& c : cases) {
    vehicle->SetPosition(Engine::Vec3(0, 0, kZ + c.dz));
    ctx.Step();
    const float step = belt->CurrentStep();
    const Engine::Vec3 back = belt->LineCells().back()->transform()->position();
    ctx.Step(3);
    EXPECT_EQ(belt->CurrentStep() != step, c.moves) << c.dz;
    if (!c.moves) {
      EXPECT_EQ(belt->LineCells().back()->transform()->position(), back) << c.dz;
    }
  }
}

TEST_F(TrackTest, ABeltOpensTheShippedWallsBesideItAndNowhereElse) {
  // A belt laid across the level's own track at z 50.3: its cells run out
  // through both walls, so the wall pieces within 0.6 of it go dark.
  Engine::GameObject* go =
      SimplePool::RixPool::GetObject(Engine::TemplateRef(Engine::Assets::GetTemplate("track/Conveyor")),
                                     Engine::Vec3(0, 0, 50.3f), Engine::Identity(), nullptr);
  go->SetActive(true);
  go->GetComponent<Game::Conveyor>()->SetProgress(0.3f);
  const Engine::Transform* level = Controllers::Level->transform();
  for (const char* side : {"WallLeft", "WallRight"}) {
    const Engine::Transform* wall = level->Find(side);
    ASSERT_TRUE(wall) << side;
    EXPECT_TRUE(wall->gameObject()->GetComponent<Engine::BoxCollider>()->enabled()) << side;
    int dark = 0;
    for (const Engine::Transform* piece : wall->children()) {
      const auto* look = piece->gameObject()->GetComponent<Engine::MeshRenderer>();
      ASSERT_TRUE(look);
      const float z = piece->position().z, half = 0.5f * piece->lossyScale().z;
      const bool beside = z + half > 49.7f && z - half < 50.9f;
      EXPECT_EQ(look->enabled(), !beside) << side << " piece at z " << z;
      dark += beside ? 1 : 0;
    }
    EXPECT_EQ(dark, 2) << side;  // the pieces [49, 50) and [50, 51)
  }
}

TEST_F(TrackTest, ABeltWithBothEndsAtOnePlaceHasNoCellsAndMovesNothing) {
  // With no distance between the ends there is no direction to normalise; the belt must report a
  // zero vector rather than NaN.
  Game::Conveyor* belt = MakeConveyor(0, 1);
  vehicle->SetPosition(Engine::Vec3(0, 0, kZ - 5));
  ctx.Step(10);
  EXPECT_TRUE(belt->LineCells().empty());
  EXPECT_EQ(belt->MoveDir(), Engine::Vec3(0.0f));
  EXPECT_EQ(belt->MoveLen(), 0.0f);
  // A NaN or infinity here would spread into the positions of cells computed from it.
  EXPECT_TRUE(std::isfinite(belt->CurrentStep()));
}

TEST_F(TrackTest, LinesTheVehicleLeftBehindAndEverythingAtTheEndGoBackToThePool) {
  std::vector<std::unique_ptr<BlockLinePresetSO>> list;
  list.push_back(Preset({BlockLineType::Line, BlockLineType::Moving}));
  BlockSpawner* s = MakeSpawner(std::move(list), 100);
  // A preset takes two lines and the gap, 7 units, so a reach of 20 allows presets starting at 0,
  // 7 and 14.
  s->_spawnDistance = 20;
  s->Initiation();
  ctx.StepSeconds(1.0f);
  ASSERT_GE(Laid<Game::BlockLine>().size(), 4u);
  const int live = Game::Block3D::LiveCount();
  vehicle->SetPosition(Engine::Vec3(0, 0, kZ + 60));  // far past them all, nothing more in reach
  // Shortened together with the move and before the next step, so the lines that go back are not
  // replaced by new ones.
  s->_spawnDistance = 1;
  ctx.StepSeconds(0.3f);
  EXPECT_TRUE(Laid<Game::BlockLine>().empty());
  EXPECT_LT(Game::Block3D::LiveCount(), live);
  // Switched off (its level going away): no line, cell or block left under it.
  vehicle->SetPosition(Engine::Vec3(0, 0, kZ));
  // The vehicle is back at the start and the reach is long again, so there are fresh lines out
  // when the spawner is switched off.
  s->_spawnDistance = 40;
  ctx.StepSeconds(1.0f);
  ASSERT_FALSE(Laid<Game::BlockLine>().empty());
  s->gameObject()->SetActive(false);
  // childCount includes inactive children, so the lines must have been moved out from under the
  // parent and not merely hidden.
  EXPECT_EQ(lines->childCount(), 0);
}

TEST_F(TrackTest, AnEnemyEntryLaysAPooledSentryThatIsShotDownAndComesBackWholeWithAFreshDelay) {
  std::vector<std::unique_ptr<BlockLinePresetSO>> list;
  list.push_back(Preset({BlockLineType::Enemy}));
  BlockSpawner* s = MakeSpawner(std::move(list), 100);
  const Engine::TemplateRef sentry(Engine::Assets::GetTemplate("enemies/Sentry"));
  s->_enemyLines = {{sentry, {1.2f}}};
  s->_spawnDistance = 5;
  // The real vehicle just behind the spawn point: the sentry wakes, the
  // camera following the vehicle has it on screen.
  Game::Player* player = Controllers::Player.Get();
  ASSERT_NE(player, nullptr);
  player->BodyTransform()->SetPosition(Engine::Vec3(0, 0, kZ - 8));
  Controllers::Game->SetIsGameStarted(true);
  ctx.Step(5);
  s->Initiation();
  ASSERT_TRUE(StepUntil([&] { return s->EnemiesLaid() == 1; }));
  EXPECT_FLOAT_EQ(s->Distance(), 1 + 5) << "an enemy entry takes a unit of track, like a line";
  const auto laid = Laid<Game::EnemyHitPoints>();
  ASSERT_EQ(laid.size(), 1u);
  Game::EnemyHitPoints* enemy = laid[0];
  Engine::GameObject* go = enemy->gameObject();
  EXPECT_EQ(go->transform()->position(), Engine::Vec3(1.2f, 0, kZ));
  Game::Block3D* block = enemy->_block.Get();
  // A block's hit points at that place, times the enemy's factor and the
  // colour class's, within the +-5 % every block gets.
  const float expected = Game::EnemyHitPoints::BlockHitPoints(0) * enemy->_hitPointsMult *
                         Controllers::BlockFactory->GetColorMult(block->ColorType());
  EXPECT_NEAR(block->FullHP(), expected, expected * 0.05f + 0.5f);
  const auto* label = go->transform()->Find("Hover/Label")->gameObject()->GetComponent<Engine::TextLabel>();
  EXPECT_EQ(label->text(), Game::BlockTexts::ConvertFloatToString(static_cast<float>(block->CurrentVisualHP()), 2));

  // Its first shot after 5-7 intervals of its fire rate, counted from the lay.
  auto* gun = go->GetComponent<Game::PropertiesEnemyShoot>();
  auto enemyBullets = [&] {
    int n = 0;
    for (const auto& b : Controllers::Bullets->ActiveBullets()) n += b->Type == BaseCore::BulletType::Enemy ? 1 : 0;
    return n;
  };
  auto secondsToFirstShot = [&] {
    const int before = enemyBullets();
    for (int frame = 1; frame <= 600; ++frame) {
      ctx.Step();
      if (enemyBullets() > before) return frame / 60.0f;
    }
    return -1.0f;
  };
  const float first = secondsToFirstShot();
  EXPECT_GE(first, 5 * gun->ShootInterval() - 0.02f);
  EXPECT_LE(first, 7 * gun->ShootInterval() + 0.02f);

  // A bullet of the vehicle's flying up its lane breaks it: a burst of
  // cubes, and the gun stops at once.
  const long destroyed = Game::EnemyShotStats::destroyed;
  const int cubes = Controllers::Game->CubesParent()->childCount();
  Game::Bullet* shot =
      Controllers::Bullets->CreateBullet(Engine::TemplateRef(Engine::Assets::GetTemplate("shooting/BulletFront")));
  shot->Transform()->SetPosition(Engine::Vec3(1.2f, 0.75f, kZ - 4));
  shot->Velocity = Engine::Vec3(0, 0, 18);
  shot->ShootingPower = block->FullHP() + 1;
  shot->StartMove();
  Controllers::Bullets->AddActiveBullets(shot);
  ASSERT_TRUE(StepUntil([&] { return block->CurrentHP() <= 0; }, 30)) << "the bullet passed through";
  EXPECT_EQ(Game::EnemyShotStats::destroyed, destroyed + 1);
  EXPECT_GT(Controllers::Game->CubesParent()->childCount(), cubes + 20);
  EXPECT_FALSE(gun->enabled());
  EXPECT_EQ(secondsToFirstShot(), -1.0f) << "a broken sentry fired";
  EXPECT_FALSE(go->activeSelf()) << "back in the pool a second after breaking";

  // Laid again from the pool further on: whole, on its new lane, the random
  // first delay running again from this lay. (The sentries the scene warmed
  // up are taken out first, so the pool hands this one back.)
  const SimplePool::RixPool* pool = ctx.scene().FindObjectsOfType<SimplePool::RixPool>().at(0);
  while (pool->IdleCount(sentry) > 1)
    SimplePool::RixPool::GetObject(sentry, Engine::Vec3(0.0f), Engine::Identity(), nullptr);
  s->_enemyLines[0].Lanes = {-2.4f};
  player->BodyTransform()->SetPosition(Engine::Vec3(0, 0, s->NextPoint().z - 8));
  vehicle->SetPosition(s->NextPoint());
  ASSERT_TRUE(StepUntil([&] { return s->EnemiesLaid() == 2; }));
  EXPECT_TRUE(go->activeSelf()) << "the pooled sentry is used again";
  EXPECT_FLOAT_EQ(go->transform()->position().x, -2.4f);
  EXPECT_GT(block->CurrentHP(), 0);
  EXPECT_TRUE(gun->enabled());
  const float again = secondsToFirstShot();
  EXPECT_GE(again, 5 * gun->ShootInterval() - 0.02f);
  EXPECT_LE(again, 7 * gun->ShootInterval() + 0.02f);
}

// A spike bar two units before a Line (blocks may stand that close after a
// hazard, never before one in line with it): only the side away from the
// row's way leaves a way, so the bar stands there, or the row is laid the
// other way round; both come up.
TEST_F(TrackTest, AHazardEntryStandsWhereItAndTheRowBesideItLeaveAWay) {
  std::vector<std::unique_ptr<BlockLinePresetSO>> list;
  list.push_back(Preset({BlockLineType::Hazard, BlockLineType::Empty, BlockLineType::Line}));
  BlockSpawner* s = MakeSpawner(std::move(list), 100);
  s->_spawnDistance = 5;  // one preset
  s->_hazardLines = {{Engine::TemplateRef(Engine::Assets::GetTemplate("obstacles/SpikeBarShort")), {-2.2f, 2.2f}}};
  std::set<std::pair<bool, bool>> seen;
  for (uint64_t seed = 1; seed <= 16; ++seed) {
    Engine::Random::InitState(seed);
    s->Initiation();
    ASSERT_TRUE(StepUntil([&] { return s->PresetsLaid() == 1; }));
    ASSERT_EQ(s->HazardsLaid(), 1);
    const auto rows = Laid<Game::BlockLine>();
    const auto bars = Laid<Game::Obstacle>();
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_FLOAT_EQ(bars[0]->transform()->position().z, kZ);
    EXPECT_FLOAT_EQ(rows[0]->transform()->position().z, kZ + 2);
    // Unmirrored, the Line's way is right of the middle: the bar goes left.
    const bool mirrored = rows[0]->Mirrored(), barRight = bars[0]->transform()->position().x > 0;
    EXPECT_EQ(barRight, mirrored) << "seed " << seed;
    seen.insert({mirrored, barRight});
  }
  EXPECT_EQ(seen.size(), 2u);
}

// A preset kept to later player levels is not laid before them, not even as
// the fallback of a draw whose weights are all 0.
TEST_F(TrackTest, APresetOffThePlayersLevelIsNeverLaidNotEvenAsTheFallback) {
  std::vector<std::unique_ptr<BlockLinePresetSO>> list;
  list.push_back(Preset({BlockLineType::Line}));
  list.back()->_fromLevel = 3;
  list.push_back(Preset({BlockLineType::Chess_2}, 0));  // weight 0: the draw falls back to entry 0
  BlockSpawner* s = MakeSpawner(std::move(list), 40);
  s->_spawnDistance = 50;
  for (int level : {0, 2, 3, 7}) {
    App::PlayerState()->_playerLevel = level;
    s->Initiation();
    ctx.StepSeconds(1.0f);
    EXPECT_EQ(s->PresetsLaid() > 0, level >= 3) << "level " << level;
    for (Game::BlockLine* l : Laid<Game::BlockLine>()) EXPECT_EQ(l->BlockLineType, BlockLineType::Line);
  }
  App::PlayerState()->_playerLevel = 0;
}

TEST_F(TrackTest, TheSweepingSentrySweepsAboutWhereItIsLaidEachTime) {
  std::vector<std::unique_ptr<BlockLinePresetSO>> list;
  list.push_back(Preset({BlockLineType::Enemy}));
  BlockSpawner* s = MakeSpawner(std::move(list), 100);
  s->_enemyLines = {{Engine::TemplateRef(Engine::Assets::GetTemplate("enemies/SentrySweep")), {0.9f}}};
  s->_spawnDistance = 5;
  s->Initiation();
  ASSERT_TRUE(StepUntil([&] { return s->EnemiesLaid() == 1; }));
  Engine::GameObject* go = Laid<Game::EnemyHitPoints>().at(0)->gameObject();
  auto* mover = go->GetComponent<MovingObstacle>();
  EXPECT_NEAR(mover->startPosition().x, 0.9f, 1e-4f);
  // Back to the pool mid-sweep, then laid at another lane further on.
  ctx.StepSeconds(1.2f);
  vehicle->SetPosition(Engine::Vec3(0, 0, kZ + 30));
  ctx.StepSeconds(0.3f);
  ASSERT_FALSE(go->activeSelf());
  const Engine::TemplateRef sweep = s->_enemyLines[0].Template;
  const SimplePool::RixPool* pool = ctx.scene().FindObjectsOfType<SimplePool::RixPool>().at(0);
  while (pool->IdleCount(sweep) > 1)
    SimplePool::RixPool::GetObject(sweep, Engine::Vec3(0.0f), Engine::Identity(), nullptr);
  s->_enemyLines[0].Lanes = {-0.9f};
  vehicle->SetPosition(s->NextPoint());
  ASSERT_TRUE(StepUntil([&] { return s->EnemiesLaid() == 2; }));
  ASSERT_TRUE(go->activeSelf());
  EXPECT_NEAR(mover->startPosition().x, -0.9f, 1e-4f);
  EXPECT_FLOAT_EQ(mover->startPosition().z, s->NextPoint().z - 6);
  for (int i = 0; i < 240; ++i) {
    ctx.Step();
    ASSERT_LE(std::abs(go->transform()->position().x + 0.9f), mover->moveAmplitude.x + 1e-3f) << i;
  }
}

TEST(HexagonField, DefaultSizeLaysElevenRowsOfElevenWithOddRowsShifted) {
  TestKit::GameTestContext ctx;
  Engine::Assets::AddTemplate("test/HexTile", R"({"name": "Tile"})");
  Engine::GameObject* go = ctx.scene().CreateObject("Grid");
  go->SetActive(false);
  auto* grid = go->AddComponent<Game::GridHexagon>();
  grid->_templatesHex.emplace_back(Engine::Assets::GetTemplate("test/HexTile"));
  go->SetActive(true);
  go->transform()->SetPosition(Engine::Vec3(100, 0, 100));  // the tiles stand where the grid says, not here
  ctx.Step();
  EXPECT_EQ(go->transform()->childCount(), 121);
  auto tile = [&](int c, int r) {
    for (Engine::Transform* t : go->transform()->children())
      if (t->gameObject()->name() == "Hexagon" + std::to_string(c) + "|" + std::to_string(r)) return t->position();
    ADD_FAILURE() << "no tile " << c << "|" << r;
    return Engine::Vec3(0.0f);
  };
  const float w = grid->_hexWidth, h = grid->_hexHeight;
  EXPECT_NEAR(tile(0, 1).x - tile(0, 0).x, w * 0.5f, 1e-3);  // odd rows half a tile over
  EXPECT_NEAR(tile(0, 2).x, tile(0, 0).x, 1e-3);
  EXPECT_NEAR(tile(3, 7).x - tile(2, 7).x, w, 1e-3);
  EXPECT_NEAR(tile(0, 0).z - tile(0, 1).z, h * 0.75f, 1e-3);
  // Where each tile stands in the world, from the layout's own numbers (not
  // the component's): 11 tiles of 5.022149 a row, the start shifted by half
  // a tile (11 x 0.5 = 5.5 is not a multiple of 2), rows 0.75 of 5.7702 apart.
  const float x0 = w - w * 11 * 0.5f - w * 0.5f + w / -4.6f;
  const float z0 = 11 * 0.5f * h * 0.75f + h / -2.665f;
  EXPECT_NEAR(w, 5.022149f, 1e-6f);
  EXPECT_NEAR(h, 5.7702f, 1e-6f);
  for (auto [c, r] : {std::pair{0, 0}, {4, 4}, {3, 7}, {10, 10}, {10, 9}}) {
    const Engine::Vec3 want(x0 + w * static_cast<float>(c) + (r % 2 ? w * 0.5f : 0.0f), 0,
                            z0 - h * 0.75f * static_cast<float>(r));
    EXPECT_LT(glm::length(tile(c, r) - want), 1e-3f) << c << "|" << r;
  }
}

}  // namespace

namespace {

TEST(CrumblingBlock, PiecesFlyThenShrinkAndTheBlockGoesOnce) {
  TestKit::GameTestContext ctx;
  Engine::GameObject* go = ctx.scene().CreateObject("Crumbly");
  go->SetActive(false);
  auto* crumbly = go->AddComponent<Game::DestructibleBlock>();
  // The three lists run in parallel: index i must be the same piece in each of them.
  for (int i = 0; i < 2; ++i) {
    Engine::GameObject* piece = ctx.scene().CreateObject("Piece");
    piece->transform()->SetParent(go->transform(), false);
    piece->transform()->SetLocalPosition(Engine::Vec3(static_cast<float>(i), 1, 0));
    piece->AddComponent<Engine::BoxCollider>();
    auto* body = piece->AddComponent<Engine::Rigidbody>();
    // Kinematic pieces stay put until Crumble hands them over to the physics.
    body->SetIsKinematic(true);
    crumbly->_rigidbodies.emplace_back(body);
    crumbly->_transforms.emplace_back(piece->transform());
    crumbly->_renderers.emplace_back(piece->AddComponent<Engine::MeshRenderer>());
  }
  go->SetActive(true);
  crumbly->SetColor(Engine::Color(1, 0, 0));
  // Looks at the second piece, to show that the colour goes beyond the first.
  EXPECT_EQ(crumbly->_renderers[1]->GetColor(), Engine::Color(1, 0, 0));
  // The reference turns null once the object is destroyed, while the plain pointer would dangle.
  const Engine::Ref<Engine::GameObject> ref(go);
  crumbly->Crumble();
  crumbly->Crumble();  // a second call changes nothing
  for (const auto& body : crumbly->_rigidbodies) EXPECT_FALSE(body->isKinematic());
  // Pieces fly for 0.4 s and then shrink for 0.5 s. The checks fall at 0.3 s, still full size, at
  // 0.65 s, halfway through the shrinking, and at 1.05 s, after the end at 0.9 s.
  ctx.StepSeconds(0.3f);
  EXPECT_EQ(crumbly->_transforms[0]->localScale(), Engine::Vec3(1.0f));  // still flying at full size
  ctx.StepSeconds(0.35f);
  EXPECT_LT(crumbly->_transforms[0]->localScale().x, 1.0f);  // shrinking
  ctx.StepSeconds(0.4f);
  EXPECT_EQ(ref.Get(), nullptr);  // 0.4 + 0.5 s after the burst, gone
}

}  // namespace
