#pragma once
// The --autoplay bot: plays as a person would, through the real pointer
// input. It presses the first visible, interactable button of its list (play
// on the menu, restart on the lose panel, next on the win panel ...) and,
// while a run is on, holds a finger down and drags it to steer the vehicle
// towards the lane its policy picks. Without --autoplay it switches itself
// off. Later behaviours (aiming for blocks, dodging hazards, picking offers)
// plug in by overriding ChooseTargetX or by adding buttons to the list.
//
// It lives with the application, above the interface: it drives the whole
// game as a player would, pressing the interface's buttons and reading what
// every subsystem shows. Its two options are the game's own
// (RuntimeOptions::game, kept by recordings): "autoplay" and "botSkill".
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/BotPlanner.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/Reflection.h"

namespace Engine {
class Button;
class Collider;
class Scene;
}  // namespace Engine
class BonusTrigger;
class MovingObstacle;

namespace Game {

// The bot's game options, set by the command line (--autoplay, --bot-skill).
inline constexpr const char* kAutoplayOption = "autoplay";
inline constexpr const char* kBotSkillOption = "botSkill";
inline constexpr float kDefaultBotSkill = 0.7f;

class Block3D;
class Bullet;
class Conveyor;
class Obstacle;
class Player;

class AutoplayBot : public Engine::Component {
 public:
  // Scene paths of buttons in order of preference ("Canvas/Menu/Main/Play");
  // the first one that is on screen and interactable is pressed. Paths are
  // looked up when needed, so buttons of panels built later count too.
  std::vector<std::string> _buttons;
  // The menu's upgrades: the button that opens the pop-up, the pop-up's card
  // (its children with an UpgradeButton and a "Buy" child are the
  // upgrades) and its close button. Empty: the bot buys nothing.
  std::string _upgradeOpen = "Canvas/Menu/Main/Upgrade";
  std::string _upgradeCard = "Canvas/Menu/Upgrades/Card";
  std::string _upgradeClose = "Canvas/Menu/Upgrades/Card/Close";
  float _clickInterval = 0.75f;  // real seconds between two presses of buttons
  float _steerGain = 10.0f;      // sideways speed per unit of distance to the target
  float _maxSideSpeed = 12.0f;   // world units per second
  float _laneHalfWidth = 2.4f;   // the weave stays within +-this

  void Awake() override;
  void Update() override;

  // World x the vehicle should head for now. The policy: what it wants (an
  // offered bonus gate ahead, else the weakest block of the next row, so the
  // guns knock it out, else a slow weave; in a boss fight the boss's gun
  // block quickest to knock out) is handed to the path planner with every
  // hazard ahead and how it moves (spike bars, sweeping and spinning bars,
  // sentries and their shots, blocks on belts, thorns); the planner's path
  // keeps clear of all of them and goes through blocks only where nothing is
  // free, through the weakest, which the bot then lines up with to shoot.
  // The bot acts on the plan it made `ReactionFrames()` ticks of 1/60 s ago (it sees
  // the world late) plus a steering error, both set by --bot-skill and drawn
  // from the run's seeded generator.
  virtual float ChooseTargetX(float playerX, float time);
  float _inputLag = 0.05f;  // seconds from a drag to the vehicle moving by it
  float _aimAhead = 22;     // block rows count for aiming from this far ahead
  float _rowDepth = 1.6f;   // blocks this close behind one another along the track form one row

  int clicks() const { return _clicks; }
  // The bot's buying rule: the index of the cheapest price the bank
  // covers, -1 when none (prices that are not finite or below 0 never).
  static int CheapestAffordable(const float* prices, int count, double bank);
  float skill() const { return _skill; }
  // Ticks of 1/60 s between seeing the world and acting on it, now (as many
  // frames at 60 fps, half as many at 30).
  int ReactionFrames() const { return _reactionFrames; }
  const BotPlanner& planner() const { return _planner; }

  static void Reflect(Engine::ClassBuilder<AutoplayBot>& b);

 private:
  bool TryClickButton();
  bool Press(Engine::GameObject* go);
  Engine::GameObject* UpgradeToBuy() const;
  void Steer();
  void ReleaseSteering();
  // Fills the planner with every hazard within reach, from the scene as it
  // is this frame.
  void ScanHazards(const Player& player);
  void AddBelt(const Conveyor& belt, float vehicleZ, float speed);
  // The x the policy wants before hazards are taken into account.
  float WantedX(float playerX, float time);
  // During a boss fight: the x lined up with the boss's gun block quickest
  // to knock out (any block once the guns are gone). False when no fight is on.
  bool BossFightTargetX(float playerX, float& out);
  void UpdateSkillNoise();
  void LogLoss(const Player& player) const;
  bool _wasDriving = false;

  // What the scene searches found, kept while the scene's TrackedStamp
  // stands still: every obstacle, belt and bonus gate, on
  // or off, in the scene's order, with the parts of each obstacle the scan
  // reads. Whether each is on is read every frame.
  struct FoundObstacle {
    Obstacle* obstacle;
    const Engine::Collider* collider;
    const Bullet* shot;
    const Block3D* block;
    const MovingObstacle* mover;
    bool carried;  // on a belt or a boss: read from there, or never near
  };
  void RefreshSceneCache(Engine::Scene& scene);
  std::vector<FoundObstacle> _obstacles;
  std::vector<Conveyor*> _belts;
  std::vector<BonusTrigger*> _bonusGates;
  std::vector<Obstacle*> _foundObstacles;  // scratch of the searches
  const Engine::Scene* _cacheScene = nullptr;
  uint64_t _cacheStamp = 0;

  BotPlanner _planner;
  struct Target {
    float x, z, hp;
  };
  std::vector<Target> _blocks;  // standing blocks ahead (not on belts or the boss)
  struct BlockHazard {
    int index;
    float hp;
  };
  std::vector<BlockHazard> _blockHazards;  // planner hazards that are blocks, costed by hit points
  std::vector<float> _gates;               // x of offered bonus gates ahead
  float _blockHalf = 0.5f;                 // half a block's width, from the blocks seen

  // What the bot acts on: the paths of the last frames, newest at _head;
  // room for the slowest reaction at 120 fps.
  static constexpr int kMemory = 64;
  std::array<std::array<float, BotPlanner::kSteps>, kMemory> _paths{};
  std::array<float, kMemory> _pathDt{};  // frame time of each remembered plan
  int _head = -1;
  int _stored = 0;
  float _skill = 0.7f;
  int _reactionFrames = 0;
  float _pathSpeed = 0;  // sideways speed of the path acted on, units/s
  float _aimError = 0;   // the steering/aim error now (units), drifting to _aimErrorGoal
  float _aimErrorGoal = 0;
  float _nextNoiseTime = 0;
  Engine::Rng _rng;

  enum class Finger { Up, Clicking, Steering };
  Finger _finger = Finger::Up;
  Engine::Vec2 _fingerPos{0.0f};
  float _nextClickTime = 0;
  int _clicks = 0;
};

}  // namespace Game
