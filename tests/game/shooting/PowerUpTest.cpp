// Power-ups: the level holders' clamping and offer weights, the pacing of
// offers along a level, and the choice panel (the weighted draw on the task
// pool, the pause it holds, the pop-in and the one level per offer).
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "TestContext.h"
#include "core/App.h"
#include "core/Controllers.h"
#include "core/Events.h"
#include "core/GameTestContext.h"
#include "core/PlayerState.h"
#include "core/Settings.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "game/play/GameController.h"
#include "game/play/Level.h"
#include "game/play/Player.h"
#include "game/shooting/BonusController.h"
#include "game/shooting/BoostManager.h"
#include "game/shooting/SelectPowerUp.h"
#include "ui/PausePanel.h"
#include "ui/ProgressBar.h"

using namespace BaseCore;
using Game::BonusController;
using Game::BoostManager;
using Game::GameController;
using Game::SelectPowerUp;

namespace {

// Bonus assets of the fixture: a limited one (levels 0..4), one without a
// limit, and ones whose weights the draw tests set.
const std::vector<std::pair<std::string, std::string>> kAssets = {
    {"TestLimited",
     R"({"type": "BonusSO", "_name": "Limited", "_startLevel": 0, "_maxLevel": 4, "_startProb": 1, "_endProb": 0.2})"},
    {"TestUnbounded",
     R"({"type": "BonusSO", "_name": "Unbounded", "_startLevel": -1, "_maxLevel": 0, "_startProb": 0.5, "_endProb": 0.5})"},
    {"TestW0",
     R"({"type": "BonusSO", "_name": "Zero", "_startLevel": -1, "_maxLevel": 3, "_startProb": 0, "_endProb": 0})"},
    {"TestW1",
     R"({"type": "BonusSO", "_name": "One", "_startLevel": -1, "_maxLevel": 3, "_startProb": 1, "_endProb": 1})"},
    {"TestW3",
     R"({"type": "BonusSO", "_name": "Three", "_startLevel": -1, "_maxLevel": 3, "_startProb": 3, "_endProb": 3})"},
};

// Puts the kAssets configs on disk in a temporary directory and makes it an asset root for the
// length of one test, so GetConfig can load them by name. Derived fixtures that override SetUp or
// TearDown have to call these versions too, or the roots are not set or stay changed for later
// tests.
class AssetsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& [name, json] : kAssets) TestKit::WriteFile(dir + "/config/" + name + ".json", json);
    // The temporary directory goes ahead of the earlier roots, which stay in the list so that the
    // regular assets can still be looked up.
    std::vector<std::string> with{dir};
    with.insert(with.end(), roots.begin(), roots.end());
    Engine::Assets::SetRoots(with);
  }
  void TearDown() override {
    // The roots are process-wide, so they are put back first; the directory is deleted once it is
    // no longer a root.
    Engine::Assets::SetRoots(roots);
    TestKit::RemoveTree(dir);
  }
  std::string dir = TestKit::MakeTempDir();
  // Read while the fixture is constructed, before SetUp replaces the roots, so TearDown has the
  // untouched list to restore.
  std::vector<std::string> roots = Engine::Assets::Roots();
};

// ------------------------------------------------------------- level holders

class BonusControllerTest : public AssetsFixture {
 protected:
  // Adds a fresh holder to the scene and gives it the named config directly, without a scene
  // description. The scene owns the object; the returned pointer is good as long as ctx is.
  BonusController* Make(const char* asset) {
    Engine::GameObject* go = ctx.scene().CreateObject("Bonus");
    auto* c = go->AddComponent<Game::AbilityBonusController>();
    c->_bonus = Engine::Assets::GetConfig<Data::BonusSO>(asset);
    return c;
  }
  TestKit::GameTestContext ctx;
};

// One holder goes through all rows in turn, so a row also shows that a level clamped before it
// leaves nothing behind.
TEST_F(BonusControllerTest, LevelsAreClampedToTheAssetsRangeAndCanUpgradeStopsAtTheTop) {
  BonusController* limited = Make("TestLimited");
  struct Row {
    int set, stored;
    bool canUpgrade;
  };
  const Row rows[] = {
      {7, 4, false},  // MaxLevel + 3 stores MaxLevel
      {4, 4, false},  // the top level itself
      {3, 3, true},
      {-5, -1, true},  // below "not owned"
  };
  for (const Row& r : rows) {
    limited->SetLevel(r.set);
    EXPECT_EQ(limited->Level(), r.stored) << "SetLevel(" << r.set << ")";
    EXPECT_EQ(limited->CanUpgrade(), r.canUpgrade) << "SetLevel(" << r.set << ")";
  }
  // Without a limit there is no top.
  BonusController* unbounded = Make("TestUnbounded");
  // This asset has _maxLevel 0, which means no limit rather than a top level of 0: the level is
  // stored as given and can still go up.
  unbounded->SetLevel(1000000);
  EXPECT_EQ(unbounded->Level(), 1000000);
  EXPECT_TRUE(unbounded->CanUpgrade());
  // Moves off the start level first, so the 0 read below can come only from SetStartLevel and the
  // asset's _startLevel.
  limited->SetLevel(2);
  limited->SetStartLevel();
  EXPECT_EQ(limited->Level(), 0);
}

// The weight is a straight line between the two probabilities, held at the start value below the
// start level. For level 2 of 0 to 4 that is 1 + (0.2 - 1) * 2 / 4 = 0.6.
TEST_F(BonusControllerTest, OfferWeightRunsFromStartToEndProbabilityAcrossTheLevels) {
  BonusController* c = Make("TestLimited");  // start level 0, max 4, 1 -> 0.2
  struct Row {
    int level;
    float prob;
  };
  const Row rows[] = {
      {-1, 1.0f},  // below the start level: the start weight
      {0, 1.0f},   // the start level
      {2, 0.6f},   // half way
      {4, 0.2f},   // StartLevel + MaxLevel
  };
  for (const Row& r : rows) {
    c->SetLevel(r.level);
    EXPECT_NEAR(c->GetProb(), r.prob, 1e-5f) << "level " << r.level;
  }
}

// ------------------------------------------------------------- pacing

const char* kPacingScene = R"({"objects": [
  {"name": "Game", "components": [{"type": "GameController"}]},
  {"name": "Boost", "components": [{"type": "BoostManager", "_blockLinesLayer": ["Blocks"]}]},
  {"name": "Line", "layer": "Blocks", "position": [0, 0, 0], "components": [{"type": "BoxCollider", "size": [2, 2, 2]}]}
]})";

// Runs a BoostManager against a started game and notes when it asks for a bonus. The tests call
// Plan first, then Start, and then step the clock and read needs.
class PacingTest : public AssetsFixture {
 protected:
  void SetUp() override {
    AssetsFixture::SetUp();
    ctx.Load(kPacingScene);
    game = ctx.scene().Find("Game")->GetComponent<GameController>();
    Controllers::Game = game;
    boost = ctx.scene().Find("Boost")->GetComponent<BoostManager>();
    // The subscription holds this fixture's address and the event outlives the test, so TearDown
    // has to remove it before the fixture is destroyed.
    Events::OnBonusNeed.Subscribe(this, &PacingTest::Need);
    // No settings are loaded here: the base speed is the vehicle's default, 3.
  }
  void TearDown() override {
    Events::OnBonusNeed.Unsubscribe(this, &PacingTest::Need);
    AssetsFixture::TearDown();
  }
  // Stores the moment of the request in seconds of game time since the last Start, so the expected
  // values don't depend on how long loading took.
  void Need() { needs.push_back(Engine::Time::time() - started); }
  void Start() {
    // Taken before the game is flagged as started, so the recorded times count from the very
    // beginning of play.
    started = Engine::Time::time();
    game->SetIsGameStarted(true);
    boost->GameStarted();
  }
  TestKit::GameTestContext ctx;
  GameController* game = nullptr;
  BoostManager* boost = nullptr;
  std::vector<float> needs;
  float started = 0;
};

// Distances are time multiplied by the speed of 3: the first offer is at 10 * 3 = 30 and the next
// ones 13 * 3 = 39 apart. In play the request comes earlier than the planned time by the 16 units
// a line travels, 16 / 3 = 5.33 s, hence 10 - 5.33 = 4.67 s.
TEST_F(PacingTest, BonusLinesOnTheFirstStageComeAfter4_67sThenEvery13sAndThePlanListsTheirDistances) {
  boost->Plan(200);
  EXPECT_FLOAT_EQ(boost->StartInterval(), 10);
  EXPECT_FLOAT_EQ(boost->Interval(), 13);
  const std::vector<float> planned = boost->BonusesDistances();
  ASSERT_EQ(planned.size(), 5u);  // 30, 69, 108, 147, 186; 225 is past the end
  for (size_t i = 0; i < planned.size(); ++i) EXPECT_NEAR(planned[i], 30 + 39 * static_cast<float>(i), 1e-3f);

  Start();
  // The requests fall at about 4.67, 17.67 and 30.67 s, so 31 s is just enough for the third.
  ctx.StepSeconds(31);
  ASSERT_EQ(needs.size(), 3u);
  EXPECT_NEAR(needs[0], 10 - 16.0f / 3, 0.02f);
  EXPECT_NEAR(needs[1], needs[0] + 13, 0.02f);
  EXPECT_NEAR(needs[2], needs[1] + 13, 0.02f);
  // The boss stops them.
  Events::BossStart();
  // Play reaches 51 s here, well past 43.67 s, when a fourth request would have come without the
  // boss.
  ctx.StepSeconds(20);
  EXPECT_EQ(needs.size(), 3u);
}

TEST_F(PacingTest, PlanningCornerCases) {
  // A level shorter than the first offer still lists that one distance.
  boost->Plan(12);
  ASSERT_EQ(boost->BonusesDistances().size(), 1u);
  EXPECT_FLOAT_EQ(boost->BonusesDistances()[0], 30);
  // The choice panel paces every 15 s.
  boost->_showPanelOnLevel = true;
  // The flag changes the pacing from 13 s to 15 s, so it is set before planning anew.
  boost->Plan(200);
  EXPECT_FLOAT_EQ(boost->Interval(), 15);
  // Test mode: three offers at most, never closer than 6 units of track (2 s).
  boost->_showPanelOnLevel = false;
  boost->_testMode = true;
  // At speed 3 half a second is 1.5 units of track; the minimum of 6 units raises the interval to
  // 6 / 3 = 2 s.
  boost->_testInterval = 0.5f;
  boost->Plan(1000);
  EXPECT_FLOAT_EQ(boost->Interval(), 2);
  EXPECT_EQ(boost->BonusesDistances().size(), 3u);
  Start();
  // At 2 s apart, 30 s would have room for many more requests, so the count shows that the limit
  // of three also holds in play and not just in the plan.
  ctx.StepSeconds(30);
  EXPECT_EQ(needs.size(), 3u);
}

TEST_F(PacingTest, AVehicleTooSlowForASecondOfferGetsTheFirstOnly) {
  // A later stage's first offer comes a spawn delay (16 units) into play; at
  // 0.4 units a second that is all 40 s of the budget, and the interval
  // after it is 0 (below 0 slower still).
  BaseCore::Settings settings;
  // App::Init receives the addresses of both locals, so ResetForTests at the end of the test has
  // to run before they go out of scope.
  BaseCore::PlayerState state;
  state._playerStage = 1;
  // At 0.4 the 16 units take 16 / 0.4 = 40 s and leave nothing of the budget; at 0.3 they take
  // 53.3 s, which makes the interval negative.
  for (float speed : {0.4f, 0.3f}) {
    settings.Game._defaultPlayerSettings.speed = speed;
    BaseCore::App::Init(nullptr, nullptr, &settings, &state);
    boost->_showPanelOnLevel = true;
    boost->Plan(200);
    EXPECT_LE(boost->Interval(), 0) << speed;
    EXPECT_EQ(boost->BonusesDistances().size(), 1u) << speed;
    // The two speeds share this vector, so without clearing it the second round would count the
    // first round's request as well.
    needs.clear();
    // Panel mode is needed for the plan above; it is switched off for play so that the offer
    // arrives as the OnBonusNeed event that Need records.
    boost->_showPanelOnLevel = false;
    Start();
    // Five seconds are many frames, so an interval of 0 or less that was treated as a period would
    // show up as extra requests.
    ctx.StepSeconds(5);
    EXPECT_EQ(needs.size(), 1u) << speed;
    // Ends this round, so that the next speed begins with a new plan and a new start.
    boost->GameFinished();
  }
  BaseCore::App::ResetForTests();
}

TEST_F(PacingTest, AFiveSecondPauseDelaysTheNextOfferByFiveSeconds) {
  boost->Plan(200);
  Start();
  ctx.StepSeconds(2);
  game->SetGamePause(true);  // the pause flag alone: game time runs on
  ctx.StepSeconds(5);
  // Play is 7 s old by now, past the 4.67 s at which the request would have come without the
  // pause.
  EXPECT_TRUE(needs.empty());
  game->SetGamePause(false);
  // This ends at 17 s: the delayed request at 9.67 s has come, and the one after it, at about
  // 22.67 s, has not.
  ctx.StepSeconds(10);
  ASSERT_EQ(needs.size(), 1u);
  EXPECT_NEAR(needs[0], 10 - 16.0f / 3 + 5, 0.05f);
}

// The collider is 2 units wide around the origin, where the vehicle is created, so the two overlap
// from the start and the offer falls due inside the line.
TEST_F(PacingTest, TheChoiceWaitsUntilTheVehicleHasLeftTheBlockLine) {
  // The vehicle, with one power-up to offer, inside the line's collider
  // when the offer falls due.
  Engine::GameObject* playerGO = ctx.scene().CreateObject("Vehicle");
  auto* bonus = playerGO->AddComponent<Game::AbilityBonusController>();
  bonus->_bonus = Engine::Assets::GetConfig<Data::BonusSO>("TestW1");
  auto* player = playerGO->AddComponent<Game::Player>();
  player->_bonuses.emplace_back(bonus);
  Controllers::Player = player;
  // The component gets no panel, buttons or labels, so the test is about when the choice opens and
  // not about what it draws.
  auto* select = ctx.scene().CreateObject("Select")->AddComponent<SelectPowerUp>();
  Controllers::SelectPowerUp = select;
  boost->_showPanelOnLevel = true;
  boost->Plan(200);
  Start();
  ctx.StepSeconds(10.1f);
  // The offer is counted as soon as it falls due, at 10 s, although its panel still has to wait
  // for the vehicle.
  EXPECT_EQ(boost->BonusesSpawn(), 1);
  ctx.StepSeconds(2);
  EXPECT_FALSE(select->InProcess()) << "no draw while the vehicle is in the line";
  // At z 5 the vehicle is clear of the collider, which ends at z 1.
  playerGO->transform()->SetPosition(Engine::Vec3(0, 0, 5));
  ctx.Step();  // the frame that finds it clear
  EXPECT_FALSE(select->IsShown());
  ctx.Step();  // the first frame after it: the choice opens
  EXPECT_TRUE(select->IsShown());
  EXPECT_TRUE(game->IsGamePause());
  EXPECT_EQ(Engine::Time::timeScale(), 0.0f);
}

// ------------------------------------------------------------- the choice

const char* kChoiceScene = R"({"objects": [
  {"name": "Game", "components": [{"type": "GameController"}]},
  {"name": "Vehicle", "components": [{"type": "Player", "_bonuses": ["Vehicle/A", "Vehicle/B", "Vehicle/C", "Vehicle/D", "Vehicle/E"]}],
   "children": [
    {"name": "A", "components": [{"type": "AbilityBonusController", "_type": "Ricochet", "_bonus": "TestW1"}]},
    {"name": "B", "components": [{"type": "AbilityBonusController", "_type": "Damage", "_bonus": "TestW0"}]},
    {"name": "C", "components": [{"type": "AbilityBonusController", "_type": "FireRate", "_bonus": "TestW3"}]},
    {"name": "D", "components": [{"type": "AbilityBonusController", "_type": "Shield", "_bonus": "TestW0"}]},
    {"name": "E", "components": [{"type": "AbilityBonusController", "_type": "SideShot", "_bonus": "TestW0"}]}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Select", "components": [{"type": "RectTransform"},
      {"type": "SelectPowerUp", "_transformRoot": "Canvas/Select/Panel/Root", "_panel": "Canvas/Select/Panel",
       "_buttons": ["Canvas/Select/Panel/Root/I0", "Canvas/Select/Panel/Root/I1", "Canvas/Select/Panel/Root/I2"],
       "_bonusNames": ["Canvas/Select/Panel/Root/N0", "Canvas/Select/Panel/Root/N1", "Canvas/Select/Panel/Root/N2"]}],
     "children": [{"name": "Panel", "active": false, "components": [{"type": "RectTransform"}], "children": [
       {"name": "Root", "components": [{"type": "RectTransform"}], "children": [
         {"name": "I0", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
         {"name": "I1", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
         {"name": "I2", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
         {"name": "N0", "components": [{"type": "RectTransform"}, {"type": "Label"}]},
         {"name": "N1", "components": [{"type": "RectTransform"}, {"type": "Label"}]},
         {"name": "N2", "components": [{"type": "RectTransform"}, {"type": "Label"}]}]}]}]},
    {"name": "Pause", "components": [{"type": "RectTransform"},
      {"type": "PausePanel", "_pausePopupGO": "Canvas/Pause/Popup"}],
     "children": [{"name": "Popup", "components": [{"type": "RectTransform"}], "active": false}]}]}
]})";

// Drives SelectPowerUp directly: the scene has no BoostManager, so a choice opens when a test
// calls ShowPanel. Granted levels are collected from OnUpdateBonus in updates.
class ChoiceTest : public AssetsFixture {
 protected:
  void SetUp() override {
    AssetsFixture::SetUp();
    // The quiet flag is global to the log, so TearDown switches it off again for the tests that
    // follow.
    Engine::Log::SetQuiet(true);  // the cards' labels have no font in this fixture
    ctx.Load(kChoiceScene);
    game = ctx.scene().Find("Game")->GetComponent<GameController>();
    Controllers::Game = game;
    select = ctx.scene().Find("Canvas/Select")->GetComponent<SelectPowerUp>();
    pause = ctx.scene().Find("Canvas/Pause")->GetComponent<PausePanel>();
    // The order matches the _bonuses list of the vehicle in the scene, so an index here is also
    // the bonus's place in the vehicle's order, which the offer tests compare against.
    for (const char* n : {"A", "B", "C", "D", "E"})
      bonuses.push_back(ctx.scene().Find(std::string("Vehicle/") + n)->GetComponent<BonusController>());
    game->SetIsGameStarted(true);
    Events::OnUpdateBonus.Subscribe(this, &ChoiceTest::Updated);
  }
  void TearDown() override {
    Events::OnUpdateBonus.Unsubscribe(this, &ChoiceTest::Updated);
    Engine::Log::SetQuiet(false);
    AssetsFixture::TearDown();
  }
  // Keeps the type and the number of levels gained; the value between them is not needed by the
  // tests.
  void Updated(BonusType type, int, int delta) { updates.emplace_back(type, delta); }
  // Every power-up but these at its top level (not upgradable).
  void OnlyUpgradable(std::initializer_list<int> which) {
    // Level 3 is the _maxLevel of all the weight assets in this scene, and -1 below means not
    // owned. The tests rely on SetLevel adding nothing to updates, since they count its entries as
    // grants.
    for (size_t i = 0; i < bonuses.size(); ++i) bonuses[i]->SetLevel(3);
    for (int i : which) bonuses[static_cast<size_t>(i)]->SetLevel(-1);
  }
  bool Visible(int slot) { return ctx.scene().Find("Canvas/Select/Panel/Root/I" + std::to_string(slot))->activeSelf(); }
  std::string NameOf(int slot) {
    return ctx.scene().Find("Canvas/Select/Panel/Root/N" + std::to_string(slot))->GetComponent<Engine::Label>()->text();
  }
  // Asks for both the pause flag and a stopped clock. If just one of them is set, neither Paused
  // nor Running is true, so a half-finished pause or resume fails either check.
  bool Paused() { return game->IsGamePause() && Engine::Time::timeScale() == 0; }
  bool Running() { return !game->IsGamePause() && Engine::Time::timeScale() == 1; }

  TestKit::GameTestContext ctx;
  GameController* game = nullptr;
  SelectPowerUp* select = nullptr;
  PausePanel* pause = nullptr;
  std::vector<BonusController*> bonuses;
  std::vector<std::pair<BonusType, int>> updates;
};

TEST_F(ChoiceTest, TwoUpgradableBonusesAreBothOfferedInTheVehiclesOrderAndTheThirdSlotIsHidden) {
  // The indices are given in reverse on purpose of the check below: the offers have to come out as
  // 0 and then 3. Bonus 3 has weight 0 and is offered all the same, as there are fewer candidates
  // than slots.
  OnlyUpgradable({3, 0});
  select->ShowPanel();
  ASSERT_TRUE(select->IsShown());
  ASSERT_EQ(select->Offers().size(), 2u);
  EXPECT_EQ(select->Offers()[0], bonuses[0]);
  EXPECT_EQ(select->Offers()[1], bonuses[3]);
  EXPECT_TRUE(Visible(0));
  EXPECT_TRUE(Visible(1));
  EXPECT_FALSE(Visible(2));
  EXPECT_EQ(NameOf(0), "One");
  EXPECT_TRUE(Paused());
}

TEST_F(ChoiceTest, NoUpgradableBonusGivesNoPanelAndNoPause) {
  OnlyUpgradable({});
  select->ShowPanel();
  ctx.Step();
  EXPECT_FALSE(select->IsShown());
  EXPECT_FALSE(select->InProcess());
  EXPECT_FALSE(ctx.scene().Find("Canvas/Select/Panel")->activeSelf());
  EXPECT_TRUE(Running());
}

TEST_F(ChoiceTest, AFailedDrawGivesNoPanelAndLeavesPlayRunning) {
  // Five candidates for three slots, so a draw is needed to choose among them.
  OnlyUpgradable({0, 1, 2, 3, 4});
  // Stands in for the draw and throws. The exception must not escape ShowPanel or the following
  // frames, and it must not leave the pause held.
  select->_draw = [](const std::vector<float>&, int, Engine::Rng&) -> std::vector<int> {
    throw std::runtime_error("out of memory");
  };
  select->ShowPanel();
  ctx.Step(2);
  EXPECT_FALSE(select->IsShown());
  EXPECT_FALSE(select->InProcess());
  EXPECT_TRUE(Running());
  // The next offer draws again.
  select->_draw = &SelectPowerUp::DrawOffers;
  select->ShowPanel();
  EXPECT_TRUE(select->IsShown());
}

// With a total weight of 0 there is nothing to draw by, so the first indices are taken in order.
// The generator runs on through the 50 rounds to show that its state has no influence.
TEST_F(ChoiceTest, AllZeroWeightsOfferTheFirstThreeInOrder) {
  Engine::Rng rng(7);
  for (int run = 0; run < 50; ++run)
    EXPECT_EQ(SelectPowerUp::DrawOffers({0, 0, 0, 0, 0}, 3, rng), (std::vector<int>{0, 1, 2}));
  // A negative weight is refused with an exception instead of being treated as 0.
  EXPECT_THROW(SelectPowerUp::DrawOffers({1, -1}, 1, rng), std::invalid_argument);
}

// Index 0 has 1 of the total weight 1 + 3, so it should come first in a quarter of the draws. The
// fixed seed makes the count the same on each run.
TEST_F(ChoiceTest, WeightsOneZeroThreeSplitTheFirstOfferAQuarterToThreeQuartersAndNeverOfferTheZero) {
  Engine::Rng rng(12345);
  int firstIsA = 0;
  const int runs = 8000;
  for (int run = 0; run < runs; ++run) {
    const std::vector<int> drawn = SelectPowerUp::DrawOffers({1, 0, 3}, 2, rng);
    // Stops the test on a wrong size, since drawn[0] is read further down.
    ASSERT_EQ(drawn.size(), 2u);
    // The second offer is always the other one of the two with weight.
    ASSERT_TRUE((drawn == std::vector<int>{0, 2}) || (drawn == std::vector<int>{2, 0}));
    firstIsA += drawn[0] == 0;
  }
  // 4 standard deviations of a binomial(8000, 1/4) is about 0.019.
  EXPECT_NEAR(static_cast<double>(firstIsA) / runs, 0.25, 0.02);
}

TEST_F(ChoiceTest, ATapDuringThePopInDoesNothingAndTheFirstTapAfterItGrantsExactlyOneLevel) {
  OnlyUpgradable({0, 2});
  select->ShowPanel();
  ASSERT_TRUE(select->IsShown());
  // Fetched while the panel is open, so the test doesn't depend on which bonus landed in the
  // second slot or on the offers outliving the panel.
  BonusController* offered = select->Offers()[1];
  const int before = offered->Level();
  ctx.StepSeconds(0.1f);  // popping in (real time: the clock stands still)
  select->ActivePowerUp(1);
  ctx.StepSeconds(0.5f);
  EXPECT_TRUE(select->IsShown()) << "the tap during the pop-in closed the panel";
  EXPECT_TRUE(updates.empty());
  select->ActivePowerUp(1);
  // Aimed at the other slot, so a second grant would show up as another entry in updates.
  select->ActivePowerUp(0);  // a second tap while it closes
  ctx.StepSeconds(0.1f);
  EXPECT_TRUE(Paused()) << "play resumes only once the panel has shrunk";
  ctx.StepSeconds(0.4f);
  select->ActivePowerUp(0);  // and one after it has gone
  ctx.Step();
  EXPECT_FALSE(select->IsShown());
  EXPECT_FALSE(select->InProcess());
  EXPECT_TRUE(Running());
  // Four taps were made in all; the single entry belongs to the one that came after the pop-in and
  // before the closing.
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].first, offered->Type());
  EXPECT_EQ(updates[0].second, 1);
  EXPECT_EQ(offered->Level(), before + 1);
}

// The choice and the pause pop-up both need the clock stopped and can overlap either way round.
// Whichever closes first must leave play paused for the other, and the last one to close restarts
// it.
TEST_F(ChoiceTest, APauseDuringTheChoiceResumesIntoTheChoiceAndClosingEitherRestoresTimeOnce) {
  OnlyUpgradable({0, 2});
  select->ShowPanel();
  ctx.StepSeconds(0.5f);
  // The pause button (or the application losing focus) over the open choice.
  pause->OnApplicationPause(true);
  ctx.StepSeconds(0.5f);
  EXPECT_TRUE(ctx.scene().Find("Canvas/Pause/Popup")->activeSelf());
  pause->Continue();
  ctx.StepSeconds(0.5f);
  EXPECT_TRUE(Paused()) << "continue went into play with the choice still open";
  EXPECT_TRUE(select->IsShown());
  // A tap, then a pause while the panel shrinks: the pop-up keeps play paused.
  select->ActivePowerUp(0);
  // Short enough to land inside the shrinking, which the tap test finds still going on after 0.1
  // s.
  ctx.StepSeconds(0.05f);
  pause->PauseGame();
  ctx.StepSeconds(0.6f);
  EXPECT_FALSE(select->IsShown());
  // The level was granted by the tap, so the pause that came during the closing neither cancels
  // nor repeats it.
  EXPECT_EQ(updates.size(), 1u);
  EXPECT_TRUE(Paused()) << "the closed choice started the clock under the pause pop-up";
  pause->Continue();
  ctx.StepSeconds(0.5f);
  EXPECT_TRUE(Running());
}

// Leaving the game has to release both holds on the clock, the pop-up's and the choice's, without
// counting as a pick.
TEST_F(ChoiceTest, ExitingFromThePauseOverTheChoiceClosesItGrantingNothing) {
  OnlyUpgradable({0, 2});
  select->ShowPanel();
  ctx.StepSeconds(0.5f);
  pause->PauseGame();
  ctx.StepSeconds(0.5f);
  pause->ExitGame();
  ctx.StepSeconds(0.5f);
  EXPECT_FALSE(select->IsShown());
  EXPECT_FALSE(select->InProcess());
  EXPECT_TRUE(updates.empty());
  EXPECT_TRUE(Running());
}

}  // namespace

// ------------------------------------------------------------- progress bar markers

namespace {

// The track is 80 units long, from Start at the origin to Finish at z 80. The bar begins inactive
// so that the test can switch it on after the plan exists.
const char* kMarkersScene = R"({"objects": [
  {"name": "Boost", "components": [{"type": "BoostManager", "_showPanelOnLevel": true}]},
  {"name": "Level", "components": [{"type": "Level", "_playerStart": "Level/Start", "_playerFinish": "Level/Finish",
    "_bossSets": [{"BossesTemplates": ["bosses/BossScout"]}, {"BossesTemplates": ["bosses/BossScout"]},
                  {"BossesTemplates": ["bosses/BossScout"]}]}],
   "children": [{"name": "Start"}, {"name": "Finish", "position": [0, 0, 80]}]},
  {"name": "Vehicle", "components": [{"type": "Player"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Bar", "active": false, "components": [{"type": "RectTransform"},
      {"type": "ProgressBar", "_ProgressLine": "Canvas/Bar/Track", "_bonusAheadColor": "#00FF00", "_bonusPassedColor": "#808080",
       "_bonusPoints": ["Canvas/Bar/Track/M0", "Canvas/Bar/Track/M1", "Canvas/Bar/Track/M2"]}],
     "children": [{"name": "Track", "components": [{"type": "RectTransform", "sizeDelta": [500, 40]}], "children": [
       {"name": "M0", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
       {"name": "M1", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
       {"name": "M2", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]}]}]}
]})";

// In panel mode at the default speed of 3 the offers are 15 * 3 = 45 units apart: 30, 75 and then
// 120, which is past the end. Two of the three markers are therefore used.
TEST(ProgressBarMarkersTest, AMarkerStandsAtEachPlannedOfferAndIsTickedOffOncePassed) {
  TestKit::GameTestContext ctx;
  Engine::Log::SetQuiet(true);  // a level without bosses says so
  ctx.Load(kMarkersScene);
  // Set before Initiation, which plans the offers on this BoostManager.
  Controllers::BoostManager = ctx.scene().Find("Boost")->GetComponent<BoostManager>();
  ctx.scene().Find("Level")->GetComponent<Game::Level>()->Initiation();  // plans 30 and 75 of 80
  Engine::Log::SetQuiet(false);
  Engine::GameObject* bar = ctx.scene().Find("Canvas/Bar");
  // Switching the bar on lays out the markers from the list of distances planned just before, so
  // it has to come after Initiation.
  bar->SetActive(true);
  auto marker = [&](int i) { return ctx.scene().Find("Canvas/Bar/Track/M" + std::to_string(i)); };
  EXPECT_TRUE(marker(0)->activeSelf());
  EXPECT_TRUE(marker(1)->activeSelf());
  EXPECT_FALSE(marker(2)->activeSelf()) << "more markers than planned offers";
  // Position along the 500 wide track is distance over length, less 10: 500 * 30 / 80 - 10 = 177.5
  // here, and 458.75 for the second marker.
  EXPECT_NEAR(marker(0)->GetComponent<Engine::RectTransform>()->anchoredPosition.x, 500 * 30 / 80.0f - 10, 1e-3f);
  EXPECT_NEAR(marker(1)->GetComponent<Engine::RectTransform>()->anchoredPosition.x, 500 * 75 / 80.0f - 10, 1e-3f);
  auto* bonusBar = bar->GetComponent<ProgressBar>();
  // The vehicle past the first offer's distance, short of the second.
  ctx.scene().Find("Vehicle")->transform()->SetPosition(Engine::Vec3(0, 0, 40));
  ctx.Step(3);
  EXPECT_EQ(bonusBar->BonusMarkersPassed(), 1);
  // The passed colour is a grey with equal red and green, while the colour ahead has red 0 and
  // full green, so comparing the two channels tells them apart.
  EXPECT_EQ(marker(0)->GetComponent<Engine::Image>()->color.r, marker(0)->GetComponent<Engine::Image>()->color.g);
  EXPECT_EQ(marker(1)->GetComponent<Engine::Image>()->color.r, 0.0f) << "the marker ahead keeps its colour";
}

}  // namespace
