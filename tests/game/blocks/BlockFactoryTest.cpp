// The block factory's colour choice (chance curves, entropy, the weighted
// draw) and the checks of its designer data, on presets made in code.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/Controllers.h"
#include "core/GameTestContext.h"
#include "engine/Assets.h"
#include "engine/DataError.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "game/blocks/BlockFactory.h"
#include "game/blocks/ColorBlockPresetSO.h"
#include "game/blocks/Difficulty.h"

using BaseCore::ColorBlockType;
using Game::BlockFactory;
using Game::ColorBlockPresetSO;
using Game::ProbsSet;

namespace {

// Fixture for the factory tests: one preset per colour class, listed in the order of the enum so
// that a class's value is also its index in `presets`. The presets are owned here and the factory
// is handed plain pointers, so they must stay alive as long as a factory uses them.
class BlockFactoryTest : public ::testing::Test {
 protected:
  BlockFactoryTest() {
    const ColorBlockType types[] = {ColorBlockType::GREEEN, ColorBlockType::ORANGE, ColorBlockType::RED,
                                    ColorBlockType::PURPLE};
    for (ColorBlockType t : types) {
      auto p = std::make_unique<ColorBlockPresetSO>();
      // The name ends up in error reports: the missing curve test looks for PresetRED.json, built
      // from this string.
      p->SetName(std::string("Preset") + DescribeEnum(t).NameOf(static_cast<int>(t)));
      p->_colorType = t;
      p->_colors = {Engine::Color(1, 0, 0), Engine::Color(0, 0, 1)};
      // Weight 0 on each stage makes a class impossible until a test raises it with Curve(). There
      // are three curves because `stages` below sets three stages per level; fewer would stop the
      // start.
      p->_probsSets = {ProbsSet{0, 0, 0}, ProbsSet{0, 0, 0}, ProbsSet{0, 0, 0}};
      presets.push_back(std::move(p));
    }
    stages.SetName("TestDifficulty");
    stages._levelStages = 3;
  }

  // A factory (and a difficulty) on fresh objects, its fields set before it wakes.
  BlockFactory* MakeFactory(std::vector<ColorBlockPresetSO*> list) {
    Engine::GameObject* d = ctx.scene().CreateObject("Difficulty");
    // Kept inactive while the component is added, since on an active object it would wake before
    // `_settings` is filled in.
    d->SetActive(false);
    d->AddComponent<Game::Difficulty>()->_settings = &stages;
    d->SetActive(true);
    Engine::GameObject* go = ctx.scene().CreateObject("Factory");
    go->SetActive(false);
    auto* f = go->AddComponent<BlockFactory>();
    f->_colorBlockPresets = std::move(list);
    f->_blockTemplate = Engine::TemplateRef(Engine::Assets::GetTemplate("blocks/Block"));
    // Waking checks the preset list, so a list that does not match the classes throws a DataError
    // out of MakeFactory. The curves per stage are checked later, on the first step.
    go->SetActive(true);
    return f;
  }
  std::vector<ColorBlockPresetSO*> All() {
    std::vector<ColorBlockPresetSO*> all;
    for (auto& p : presets) all.push_back(p.get());
    return all;
  }
  // Replaces the whole curve of one class on one stage; the class's other stages keep theirs.
  void Curve(int cls, ProbsSet set, int stage = 0) {
    presets[static_cast<size_t>(cls)]->_probsSets[static_cast<size_t>(stage)] = set;
  }

  TestKit::GameTestContext ctx;
  std::vector<std::unique_ptr<ColorBlockPresetSO>> presets;
  Game::DifficultySettingsSO stages;
};

TEST_F(BlockFactoryTest, ChanceCurvesRunThroughStartMidAndEndPerStage) {
  Curve(0, {0.2f, 1.0f, 0.4f}, 0);
  Curve(0, {3, 3, 3}, 1);
  const ColorBlockPresetSO& p = *presets[0];
  struct Case {
    float progress;
    float weight;
  };
  // The weight runs in straight lines, start to mid over the first half and mid to end over the
  // second. Progress 0.25 is halfway from 0.2 to 1.0, giving 0.6; 0.75 is halfway from 1.0 to 0.4,
  // giving 0.7.
  const Case stage0[] = {
      {0, 0.2f}, {0.25f, 0.6f}, {0.5f, 1.0f}, {0.75f, 0.7f},
      {1, 0.4f}, {-1, 0.2f},    {2, 0.4f},  // outside the track: held at the ends
  };
  for (const Case& c : stage0) EXPECT_NEAR(p.GetProb(c.progress, 0), c.weight, 1e-6) << c.progress;
  // The first half climbs 1.6 per unit of progress, so 0.0001 before the middle the weight is only
  // 0.00016 lower, well inside the tolerance.
  EXPECT_NEAR(p.GetProb(0.4999f, 0), p.GetProb(0.5f, 0), 1e-3);  // continuous at the middle
  EXPECT_FLOAT_EQ(p.GetProb(0.3f, 1), 3);                        // each stage has its own curve
}

TEST_F(BlockFactoryTest, EntropyFavoursTheClassesNotChosenAndResets) {
  // Two classes of weight 1; the others impossible.
  Curve(0, {1, 1, 1});
  Curve(1, {1, 1, 1});
  BlockFactory* f = MakeFactory(All());
  for (int draw = 0; draw < 50; ++draw) {
    // A copy, because the draw on the next line changes the factory's own values.
    const std::vector<float> before = f->ProbAdd();
    const int k = static_cast<int>(f->GetBlockColor(0.3f));
    ASSERT_TRUE(k == 0 || k == 1);
    const int other = 1 - k;
    EXPECT_EQ(f->ProbAdd()[static_cast<size_t>(k)], 0);  // the chosen class starts again
    // Exact comparison is fine: the values grow from 0 in whole steps of 1, which a float holds
    // without rounding.
    EXPECT_EQ(f->ProbAdd()[static_cast<size_t>(other)], before[static_cast<size_t>(other)] + 1);
    // Classes 2 and 3 are passed over on every draw too, but with weight 0 they must collect
    // nothing, or they would become possible.
    EXPECT_EQ(f->ProbAdd()[2], 0);
    EXPECT_EQ(f->ProbAdd()[3], 0);
  }
  f->ClearEntropy();
  for (float add : f->ProbAdd()) EXPECT_EQ(add, 0);
}

TEST_F(BlockFactoryTest, ImpossibleClassesNeverComeAndForgetWhatTheyCollected) {
  // Class 2 is likely at the start of the track and impossible at its end.
  Curve(0, {1, 1, 1});
  Curve(2, {1, 0.5f, 0});
  BlockFactory* f = MakeFactory(All());
  // A draw that picks class 2 sets its collected value back to 0, so 20 draws may still end on 0;
  // the loop after them goes on until class 0 was the last one picked.
  for (int i = 0; i < 20; ++i) f->GetBlockColor(0);
  while (f->ProbAdd()[2] == 0) f->GetBlockColor(0);  // until class 2 has collected something
  // At progress 1 the curve of class 2 is 0. What it collected earlier has to be dropped here,
  // otherwise it could still win a later draw.
  f->GetBlockColor(1);
  EXPECT_EQ(f->ProbAdd()[2], 0);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(f->GetBlockColor(1), ColorBlockType::GREEEN);

  // With one possible class every block gets it and nothing is collected.
  for (float add : f->ProbAdd()) EXPECT_EQ(add, 0);
  // With every weight 0 the first class comes.
  Curve(0, {0, 0, 0});
  EXPECT_EQ(f->GetBlockColor(1), ColorBlockType::GREEEN);
}

TEST_F(BlockFactoryTest, WeightedDrawFallsBackToTheFirstIndex) {
  const std::vector<float> none{0, 0, 0};
  const std::vector<float> last{0, 0, 2};
  const std::vector<float> empty;
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(BlockFactory::Choose(none), 0);
    EXPECT_EQ(BlockFactory::Choose(last), 2);
    // For an empty list 0 is not a valid index, so a caller that looks something up with the
    // result must know the list has entries.
    EXPECT_EQ(BlockFactory::Choose(empty), 0);
  }
  // Roughly in proportion to the weights.
  const std::vector<float> w{1, 3};
  int ones = 0;
  // Choose returns 0 or 1 here, so the sum counts how often index 1 came.
  for (int i = 0; i < 4000; ++i) ones += BlockFactory::Choose(w);
  // Expected share 3 / (1 + 3) = 0.75. Over 4000 draws the standard deviation is about 0.007, so
  // 0.04 leaves nearly six of them and chance hardly ever fails the test.
  EXPECT_NEAR(ones / 4000.0, 0.75, 0.04);
}

TEST_F(BlockFactoryTest, PresetsThatDoNotMatchTheClassesStopLoading) {
  struct Case {
    const char* what;
    std::vector<ColorBlockPresetSO*> list;
    const char* field;
  };
  std::vector<ColorBlockPresetSO*> three = All();
  three.pop_back();
  std::vector<ColorBlockPresetSO*> swapped = All();
  // Entries 1 and 2 are now both wrong; the error is expected to name the first, index 1.
  std::swap(swapped[1], swapped[2]);
  std::vector<ColorBlockPresetSO*> hole = All();
  hole[3] = nullptr;
  const Case cases[] = {
      {"one short", three, "_colorBlockPresets"},
      {"out of order", swapped, "_colorBlockPresets[1]"},
      {"an empty entry", hole, "_colorBlockPresets[3]"},
  };
  for (const Case& c : cases) {
    // Caught by hand rather than with EXPECT_THROW, because the test also checks which field,
    // object and file the error names.
    try {
      MakeFactory(c.list);
      ADD_FAILURE() << c.what << ": loaded";
    } catch (const Engine::DataError& e) {
      EXPECT_EQ(e.field(), c.field) << c.what;
      EXPECT_EQ(e.objectPath(), "Factory") << c.what;
      EXPECT_NE(e.file().find(".json"), std::string::npos) << c.what;
      EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
    }
  }
}

TEST_F(BlockFactoryTest, APresetWithoutACurveForAReachableStageStopsTheStart) {
  // Stages 0 and 1 keep their curves and stage 2 has none. The list itself is still complete and
  // in order, so MakeFactory succeeds and the error comes only from the first step.
  presets[2]->_probsSets.resize(2);  // three stages per level
  MakeFactory(All());
  try {
    ctx.Step();
    ADD_FAILURE() << "started";
  } catch (const Engine::DataError& e) {
    EXPECT_EQ(e.field(), "_probsSets");
    EXPECT_NE(e.file().find("PresetRED.json"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("3 stages"), std::string::npos) << e.what();
  }
}

TEST(ColorBlockPresetSO, RejectsPresetsTheBlocksCannotUse) {
  struct Case {
    const char* what;
    void (*spoil)(ColorBlockPresetSO&);
    const char* field;
  };
  const Case cases[] = {
      {"one colour", [](ColorBlockPresetSO& p) { p._colors.pop_back(); }, "_colors"},
      {"no curve", [](ColorBlockPresetSO& p) { p._probsSets.clear(); }, "_probsSets"},
      {"negative weight", [](ColorBlockPresetSO& p) { p._probsSets[1].MidProb = -1; }, "_probsSets[1].MidProb"},
      {"zero multiplier", [](ColorBlockPresetSO& p) { p._multiplier = 0; }, "_multiplier"},
  };
  for (const Case& c : cases) {
    ColorBlockPresetSO p;
    p._colors = {Engine::Color(1, 1, 1), Engine::Color(0, 0, 0)};
    p._probsSets = {ProbsSet{1, 1, 1}, ProbsSet{1, 1, 1}};
    // The untouched preset must pass first, so that the error after `spoil` can come only from the
    // one value it changed.
    EXPECT_NO_THROW(p.OnLoaded());
    c.spoil(p);
    try {
      p.OnLoaded();
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const Engine::DataError& e) {
      EXPECT_EQ(e.field(), c.field) << c.what;
    }
  }
}

TEST(DifficultySettingsSO, RejectsValuesThatGiveBlocksOfHalfAHitPointOrLess) {
  // The weakest block is a boss's: 0.75 of the base times the random factor's
  // low end 0.95; at 0.5 or less it rounds to 0 and can never be destroyed.
  // Growth below 1 shrinks hit points with every stage or level, down to that.
  struct Case {
    const char* what;
    void (*spoil)(Game::DifficultySettingsSO&);
    const char* field;  // "" when accepted
  };
  // The bound is 0.5 / (0.75 x 0.95), about 0.702. A base of 0.71 gives 0.506, which rounds to 1;
  // at the bound the result is 0.5, and halves round to the even 0. NaN needs its own cases
  // because every ordering comparison with it is false, so a plain "too small" test would let it
  // pass.
  const Case cases[] = {
      {"base just above the bound", [](Game::DifficultySettingsSO& d) { d._blockBaseHP = 0.71f; }, ""},
      {"base at the bound", [](Game::DifficultySettingsSO& d) { d._blockBaseHP = 0.5f / (0.75f * 0.95f); },
       "_blockBaseHP"},
      {"base 0", [](Game::DifficultySettingsSO& d) { d._blockBaseHP = 0; }, "_blockBaseHP"},
      {"base NaN", [](Game::DifficultySettingsSO& d) { d._blockBaseHP = std::nanf(""); }, "_blockBaseHP"},
      {"stages grow by 1", [](Game::DifficultySettingsSO& d) { d._stageDiffMult = 1; }, ""},
      {"stages shrink", [](Game::DifficultySettingsSO& d) { d._stageDiffMult = 0.9f; }, "_stageDiffMult"},
      {"levels shrink", [](Game::DifficultySettingsSO& d) { d._levelDiffMult = 0.5f; }, "_levelDiffMult"},
      {"levels infinite", [](Game::DifficultySettingsSO& d) { d._levelDiffMult = INFINITY; }, "_levelDiffMult"},
      {"no stage", [](Game::DifficultySettingsSO& d) { d._levelStages = 0; }, "_levelStages"},
      {"first level a share", [](Game::DifficultySettingsSO& d) { d._firstLevelMult = 0.5f; }, ""},
      {"first level 0", [](Game::DifficultySettingsSO& d) { d._firstLevelMult = 0; }, "_firstLevelMult"},
      {"first level above 1", [](Game::DifficultySettingsSO& d) { d._firstLevelMult = 1.5f; }, "_firstLevelMult"},
      {"first level NaN", [](Game::DifficultySettingsSO& d) { d._firstLevelMult = std::nanf(""); }, "_firstLevelMult"},
      {"first level's share under the bound",
       [](Game::DifficultySettingsSO& d) {
         // Each value is accepted alone, but together the weakest block gets 1 x 0.5 x 0.7125 =
         // 0.356 hit points. The error names the base, not the multiplier.
         d._blockBaseHP = 1;
         d._firstLevelMult = 0.5f;
       },
       "_blockBaseHP"},
  };
  for (const Case& c : cases) {
    Game::DifficultySettingsSO d;
    EXPECT_NO_THROW(d.OnLoaded());
    c.spoil(d);
    if (!*c.field) {
      EXPECT_NO_THROW(d.OnLoaded()) << c.what;
      continue;
    }
    try {
      d.OnLoaded();
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const Engine::DataError& e) {
      EXPECT_EQ(e.field(), c.field) << c.what;
    }
  }
}

TEST(DifficultySettingsSO, TheGameRefusesToLoadAWeakDifficultyNamingFileAndField) {
  TestKit::GameTestContext ctx;
  const std::string dir = TestKit::MakeTempDir();
  // The asset roots are shared by the whole process, so they are saved here and put back at the
  // end.
  const std::vector<std::string> roots = Engine::Assets::Roots();
  std::vector<std::string> with{dir};
  // The temporary folder stands before the usual roots, so its DifficultySettings.json is found
  // ahead of the game's own.
  with.insert(with.end(), roots.begin(), roots.end());
  Engine::Assets::SetRoots(with);
  // A base of 0.6 gives 0.6 x 0.7125 = 0.4275, under one half; the other values are valid, so only
  // `_blockBaseHP` can be reported.
  TestKit::WriteFile(dir + "/config/DifficultySettings.json",
                     R"({"type": "DifficultySettingsSO", "_blockBaseHP": 0.6, "_levelStages": 3,
                         "_stageDiffMult": 1.6, "_levelDiffMult": 2.2})");
  try {
    Engine::Assets::GetConfig<Game::DifficultySettingsSO>("DifficultySettings");
    ADD_FAILURE() << "loaded";
  } catch (const Engine::DataError& e) {
    EXPECT_NE(e.file().find("config/DifficultySettings.json"), std::string::npos) << e.what();
    EXPECT_EQ(e.field(), "_blockBaseHP");
  }
  // Restored before the folder is deleted, so that no root points at a folder that is gone.
  Engine::Assets::SetRoots(roots);
  TestKit::RemoveTree(dir);
}

}  // namespace
