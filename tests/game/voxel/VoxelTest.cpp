// Cube records of voxel bodies, the burst into loose cubes and the cleaner.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/RixPool.h"
#include "core/GameTestContext.h"
#include "engine/Assets.h"
#include "engine/DataError.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderers.h"
#include "engine/render/VoxFile.h"
#include "engine/render/VoxWriter.h"
#include "engine/render/VoxelModel.h"
#include "game/voxel/BlockBuilder.h"
#include "game/voxel/BlockSplitter.h"
#include "game/voxel/CubeLoop.h"
#include "game/voxel/CubesBudget.h"
#include "game/voxel/CubesCleaner.h"

using Engine::IVec3;
using Engine::Vec3;

namespace {

TEST(VoxelTest, LoopOfSizeThreeInOrder) {
  const std::vector<IVec3> loop = CubeLoop().GetLoop(3, 1);
  ASSERT_EQ(loop.size(), 26u);
  const std::vector<IVec3> ring = {{0, 0, -1}, {1, 0, -1}, {-1, 0, -1}, {1, 0, 0},
                                   {-1, 0, 0}, {1, 0, 1},  {-1, 0, 1},  {0, 0, 1}};
  EXPECT_EQ(std::vector<IVec3>(loop.begin(), loop.begin() + 8), ring);
  size_t i = 8;
  for (int y : {1, 2})
    for (int z : {-1, 0, 1})
      for (int x : {0, 1, -1}) EXPECT_EQ(loop[i++], IVec3(x, y, z));
  // Loops 1, 3 and 5 together are exactly the 5 x 5 x 5 block.
  EXPECT_EQ(CubeLoop().GetLoop(5, 1).size(), 98u);
}

class VoxelSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx.Load(R"({"objects": [
      {"name": "Pool", "components": [{"type": "RixPool", "templateDatas": [{"template": "voxel/LooseCube", "initPoolSize": 200}]}]},
      {"name": "Cubes", "components": [{"type": "CubesCleaner"}]},
      {"name": "Block", "position": [0, 0, 5], "components": [
        {"type": "BoxCollider", "size": [0.75, 0.3, 0.15]},
        {"type": "BlockBuilder", "_volume": "Block"},
        {"type": "BlockSplitter", "_cubeTemplate": "voxel/LooseCube"}]}]})");
    block = ctx.scene().Find("Block");
    builder = block->GetComponent<BlockBuilder>();
    splitter = block->GetComponent<BlockSplitter>();
    cubes = ctx.scene().Find("Cubes")->transform();
    BlockSplitter::FallbackCubesParent = cubes;
  }
  void TearDown() override { BlockSplitter::FallbackCubesParent.Reset(); }

  TestKit::GameTestContext ctx;
  Engine::GameObject* block = nullptr;
  BlockBuilder* builder = nullptr;
  BlockSplitter* splitter = nullptr;
  Engine::Transform* cubes = nullptr;
};

TEST_F(VoxelSceneTest, RecordsByCountAndByVolume) {
  builder->InitCount(125, nullptr);
  ASSERT_EQ(builder->Cubes().size(), 125u);
  EXPECT_EQ(builder->CubesCount(), 125);
  EXPECT_NEAR(glm::distance(builder->Cubes()[0].NeedLocalPosition, Vec3(0, 0.075f, 0)), 0, 1e-6f);
  EXPECT_NEAR(builder->Cubes()[124].NeedLocalPosition.y, 0.675f, 1e-5f);

  // 0.75 x 0.3 x 0.15: 5 x 2 x 1 cubes.
  builder->InitVolume(nullptr);
  ASSERT_EQ(builder->CubesCount(), 10);
  EXPECT_NEAR(builder->Cubes().front().NeedLocalPosition.x, -0.3f, 1e-5f);
  EXPECT_NEAR(builder->Cubes().back().NeedLocalPosition.x, 0.3f, 1e-5f);
  EXPECT_NEAR(builder->Cubes()[0].NeedLocalPosition.y, -0.075f, 1e-5f);
  EXPECT_NEAR(builder->Cubes()[1].NeedLocalPosition.y, 0.075f, 1e-5f);
  EXPECT_NEAR(builder->Cubes()[0].NeedLocalPosition.z, 0.0f, 1e-6f);
}

TEST_F(VoxelSceneTest, SplitPlacesTintedPooledCubesAndReportsEveryRecord) {
  builder->InitCount(125, nullptr);
  int reported = -1;
  splitter->OnSplit.Subscribe(this, [&](int n) { reported = n; });
  const Engine::Color red{1, 0, 0, 1};
  splitter->Split(block->transform()->position(), 1.25f, 2, red, 1.0f);
  EXPECT_EQ(reported, 125);
  ASSERT_EQ(cubes->children().size(), 125u);
  Engine::Transform* first = cubes->children()[0];
  EXPECT_TRUE(first->gameObject()->activeSelf());
  EXPECT_NEAR(glm::distance(first->position(), Vec3(0, 0.075f, 5)), 0, 1e-5f);
  EXPECT_EQ(first->localScale(), Vec3(0.15f));
  EXPECT_EQ(first->gameObject()->GetComponent<Engine::MeshRenderer>()->GetColor(), red);
  ctx.Step(5);
  // Cubes fly away from the centre of the burst.
  const Vec3 top = cubes->children()[124]->position();
  EXPECT_GT(top.y, 0.675f);

  // Probability 0: no cube, the full count still reported.
  reported = -1;
  const size_t before = cubes->children().size();
  splitter->Split(Vec3(0, 0, 5), 1.25f, 2, red, 0.0f);
  EXPECT_EQ(reported, 125);
  EXPECT_EQ(cubes->children().size(), before);
}

// A part drawn as a voxel model bursts into one cube per voxel, each where
// its voxel was drawn (the model on a turned, offset child) and in its colour.
TEST_F(VoxelSceneTest, ModelSeedsTheBurstWhereItsVoxelsAreDrawn) {
  const std::string bytes = TestKit::VoxWriter()
                                .Model(2, 1, 2, {{0, 0, 0, 3}, {1, 0, 0, 3}, {0, 0, 1, 7}})
                                .Palette({{3, {255, 0, 0, 255}}, {7, {0, 0, 255, 255}}})
                                .Bytes();
  auto model = Engine::VoxelModel::FromFile(Engine::VoxFile::Parse(bytes, "L.vox"), "L.vox");
  model->SetName("TestL");
  Engine::Assets::AddResource("models", std::move(model));
  ctx.Load(R"({"objects": [
    {"name": "Part", "position": [1, 0, 2], "rotation": [0, 90, 0], "components": [
      {"type": "BlockBuilder", "_model": "Part/Look"},
      {"type": "BlockSplitter", "_cubeTemplate": "voxel/LooseCube"}],
     "children": [{"name": "Look", "position": [0, 0.3, 0], "components": [
      {"type": "VoxelRenderer", "model": "TestL", "voxelSize": 0.15}]}]}]})");
  Engine::GameObject* part = ctx.scene().Find("Part");
  auto* partBuilder = part->GetComponent<BlockBuilder>();
  auto* look = part->transform()->Find("Look")->GetComponent<Engine::VoxelRenderer>();
  partBuilder->InitModel();
  ASSERT_EQ(partBuilder->CubesCount(), 3);
  part->GetComponent<BlockSplitter>()->Split(part->transform()->position(), 0.0f, 1, Engine::Color(1, 1, 1, 1), 1.0f);
  ASSERT_EQ(cubes->children().size(), 3u);
  const std::pair<IVec3, Engine::Color> expected[] = {
      {{0, 0, 0}, {1, 0, 0, 1}}, {{1, 0, 0}, {1, 0, 0, 1}}, {{0, 1, 0}, {0, 0, 1, 1}}};
  for (size_t i = 0; i < 3; ++i) {
    Engine::Transform* t = cubes->children()[i];
    const Vec3 drawn = look->transform()->TransformPoint(look->CellCenter(expected[i].first));
    EXPECT_LT(glm::distance(t->position(), drawn), 1e-4f) << i;
    EXPECT_EQ(t->gameObject()->GetComponent<Engine::MeshRenderer>()->GetColor(), expected[i].second) << i;
  }
}

TEST_F(VoxelSceneTest, CleanerBudgetAndTheLifeOfASmallCube) {
  auto* cleaner = cubes->gameObject()->GetComponent<CubesCleaner>();
  Engine::TemplateRef cube(Engine::Assets::GetTemplate("voxel/LooseCube"));
  auto fill = [&](int n) {
    while (cubes->children().size() < static_cast<size_t>(n)) {
      Engine::GameObject* go = SimplePool::RixPool::GetObject(cube, Vec3(0, -50, 0), Engine::Quat(1, 0, 0, 0), cubes);
      go->SetActive(true);
      go->GetComponent<Engine::Rigidbody>()->SetIsKinematic(true);
    }
  };
  auto pass = [&] { ctx.StepSeconds(1.05f); };
  // 100 cubes: nothing happens.
  fill(100);
  pass();
  EXPECT_EQ(cubes->children()[0]->localScale().x, 0.15f);
  // 250 cubes: each pass handles 2 (250 / 100 truncated).
  fill(250);
  pass();
  int shrunk = 0;
  for (Engine::Transform* t : cubes->children()) shrunk += t->localScale().x < 0.15f ? 1 : 0;
  EXPECT_EQ(shrunk, 2);
  // A 0.15 cube shrinks on 15 passes that reach it and goes back on the 16th.
  cleaner->_minCount = 1;
  cleaner->_clearPerFrameMin = 1000;  // every cube on every pass
  Engine::Transform* probe = cubes->children().back();
  for (int i = 0; i < 15; ++i) pass();
  EXPECT_EQ(probe->parent(), cubes);
  EXPECT_LT(probe->localScale().x, 0.01f);
  pass();
  EXPECT_NE(probe->parent(), cubes);
  EXPECT_FALSE(probe->gameObject()->activeSelf());  // back in the pool, not destroyed
}

// The loose cube as designed: a block burst next to a wall lands on the
// track and stays inside the wall, and cubes pass through each other, so
// after the burst none rests on another (all lie at one cube's height).
TEST(VoxelBurstTest, CubesLandOnTheTrackInsideTheWallsWithoutStacking) {
  TestKit::GameTestContext ctx;
  ctx.Load(R"({"objects": [
    {"name": "Pool", "components": [{"type": "RixPool", "templateDatas": [{"template": "voxel/LooseCube", "initPoolSize": 125}]}]},
    {"name": "Cubes"},
    {"name": "Track", "layer": "Track", "position": [0, -0.1, 0], "scale": [7, 0.2, 20], "components": [{"type": "BoxCollider"}]},
    {"name": "Wall", "layer": "Walls", "position": [3.65, 1.5, 0], "scale": [0.3, 3, 20], "components": [{"type": "BoxCollider"}]},
    {"name": "Block", "position": [3, 0, 0], "components": [
      {"type": "BlockBuilder"}, {"type": "BlockSplitter", "_cubeTemplate": "voxel/LooseCube"}]}]})");
  Engine::Transform* cubes = ctx.scene().Find("Cubes")->transform();
  BlockSplitter::FallbackCubesParent = cubes;
  Engine::GameObject* block = ctx.scene().Find("Block");
  block->GetComponent<BlockBuilder>()->InitCount(125, nullptr);
  // Hit on the inner side, so the burst throws cubes at the wall.
  block->GetComponent<BlockSplitter>()->Split(Vec3(2.6f, 0.3f, 0), 1.5f, 2, Engine::Color(1, 1, 1, 1), 1.0f);
  ASSERT_EQ(cubes->children().size(), 125u);
  ctx.StepSeconds(4);
  float highest = 0, rightmost = -10;
  for (Engine::Transform* t : cubes->children()) {
    highest = std::max(highest, t->position().y);
    rightmost = std::max(rightmost, t->position().x);
    EXPECT_GT(t->position().y, 0.0f) << "a cube fell through the track";
  }
  EXPECT_LT(highest, 0.15f);   // a cube on top of another would sit at about 0.2
  EXPECT_LT(rightmost, 3.5f);  // the wall's inner face
  BlockSplitter::FallbackCubesParent.Reset();
}

// The budget on the cubes' parent: a burst bigger than one frame's share
// comes out over the next frames, in order, each cube exactly once; and past
// the cap the oldest moving cubes stop (asleep when landed, else pooled).
class CubesBudgetTest : public ::testing::Test {
 protected:
  void Load(int perFrame, int maxAwake) {
    ctx.Load(R"({"objects": [
      {"name": "Pool", "components": [{"type": "RixPool", "templateDatas": [{"template": "voxel/LooseCube", "initPoolSize": 260}]}]},
      {"name": "Cubes", "components": [{"type": "CubesBudget", "_activationsPerFrame": )" +
             std::to_string(perFrame) + R"(, "_maxAwake": )" + std::to_string(maxAwake) + R"(}]},
      {"name": "Track", "layer": "Track", "position": [0, -0.1, 0], "scale": [20, 0.2, 20], "components": [{"type": "BoxCollider"}]},
      {"name": "Block", "position": [0, 0, 0], "components": [
        {"type": "BlockBuilder"}, {"type": "BlockSplitter", "_cubeTemplate": "voxel/LooseCube"}]}]})");
    cubes = ctx.scene().Find("Cubes")->transform();
    budget = cubes->gameObject()->GetComponent<CubesBudget>();
    BlockSplitter::FallbackCubesParent = cubes;
    Engine::GameObject* block = ctx.scene().Find("Block");
    block->GetComponent<BlockBuilder>()->InitCount(125, nullptr);
    splitter = block->GetComponent<BlockSplitter>();
  }
  void Burst() { splitter->Split(Vec3(0, 0.2f, -0.5f), 1.25f, 2, Engine::Color(1, 1, 1, 1), 1.0f); }
  void TearDown() override { BlockSplitter::FallbackCubesParent.Reset(); }

  TestKit::GameTestContext ctx;
  Engine::Transform* cubes = nullptr;
  CubesBudget* budget = nullptr;
  BlockSplitter* splitter = nullptr;
};

TEST_F(CubesBudgetTest, ABurstBiggerThanTheBudgetComesOutOverTheNextFramesEachCubeOnce) {
  Load(40, 1000);
  Burst();
  Burst();  // a second block in the same frame queues behind the first
  EXPECT_EQ(cubes->children().size(), 40u);
  EXPECT_EQ(budget->queued(), 210);
  std::vector<Engine::GameObject*> seen;
  const Vec3 firstRecord = cubes->children()[0]->position();
  for (int frame = 1; frame <= 6; ++frame) {
    ctx.Step();
    EXPECT_EQ(cubes->children().size(), std::min<size_t>(250, 40u * static_cast<size_t>(frame + 1))) << frame;
  }
  EXPECT_EQ(budget->queued(), 0);
  for (Engine::Transform* t : cubes->children()) {
    EXPECT_TRUE(t->gameObject()->activeInHierarchy());
    EXPECT_FALSE(t->gameObject()->GetComponent<Engine::Rigidbody>()->IsSleeping());
    seen.push_back(t->gameObject());
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end()) << "a cube came out twice";
  // A late cube starts from its own record, pushed like the first ones: the
  // first record of the second block (the 126th cube) started where the
  // first block's first record did, and flies off.
  EXPECT_GT(glm::distance(cubes->children()[125]->position(), firstRecord), 0.01f);

  // Clearing the level forgets what is still queued.
  Burst();
  budget->Clear();
  ctx.Step();
  EXPECT_EQ(budget->queued(), 0);
}

TEST_F(CubesBudgetTest, PastTheCapTheOldestMovingCubesSleepWhenLandedOrGoBackToThePool) {
  Load(1000, 100);
  Burst();
  std::vector<Engine::Transform*> spawned(cubes->children().begin(), cubes->children().end());
  ASSERT_EQ(spawned.size(), 125u);
  ctx.Step();
  // All were in flight: the 25 oldest went back to the pool.
  ASSERT_EQ(cubes->children().size(), 100u);
  EXPECT_TRUE(std::equal(spawned.begin() + 25, spawned.end(), cubes->children().begin()));
  EXPECT_FALSE(spawned[0]->gameObject()->activeSelf());

  // Let the survivors land (each slow for the budget's rest time), then burst again.
  auto body = [](Engine::Transform* t) { return t->gameObject()->GetComponent<Engine::Rigidbody>(); };
  for (int frame = 0; frame < 240; ++frame) {
    bool landed = true;
    for (Engine::Transform* t : cubes->children())
      landed = landed && (body(t)->IsSleeping() || body(t)->restingTime() >= 0.25f);
    if (landed) break;
    ctx.Step();
  }
  std::vector<Engine::Transform*> first(cubes->children().begin(), cubes->children().end());
  int stillAwake = 0;
  for (Engine::Transform* t : first) stillAwake += body(t)->IsSleeping() ? 0 : 1;
  EXPECT_GT(stillAwake, 0) << "all slept on their own: the cap was not exercised";
  Burst();
  ctx.Step();
  // The landed ones were stopped where they lie; only the new burst moves.
  for (Engine::Transform* t : first) {
    ASSERT_EQ(t->parent(), cubes);
    EXPECT_TRUE(body(t)->IsSleeping());
    EXPECT_LT(t->position().y, 0.2f) << "put to sleep in the air";
  }
  int awake = 0;
  for (Engine::Transform* t : cubes->children()) awake += body(t)->IsSleeping() ? 0 : 1;
  EXPECT_EQ(awake, 100);
  EXPECT_EQ(budget->tracked(), 100);
}

TEST(CubesBudgetDataTest, BadDesignerValuesAreRefused) {
  const char* cases[][2] = {{"_activationsPerFrame", "0"}, {"_maxAwake", "-1"}, {"_restTime", "-0.5"}};
  for (const auto& c : cases) {
    TestKit::GameTestContext bad;
    const std::string json = std::string(R"({"objects": [{"name": "Cubes", "components": [{"type": "CubesBudget", ")") +
                             c[0] + "\": " + c[1] + "}]}]}";
    EXPECT_THROW(bad.Load(json), Engine::DataError) << c[0];
  }
}

}  // namespace
