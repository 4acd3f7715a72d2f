#pragma once
// The --autoplay bot: plays as a person would, through the real pointer
// input. It presses the first visible, interactable button of its list (play
// on the menu, restart on the lose panel, next on the win panel ...) and,
// while a run is on, holds a finger down and drags it to steer the vehicle
// towards the lane its policy picks. Without --autoplay it switches itself
// off. Later behaviours (aiming for blocks, dodging hazards, picking offers)
// plug in by overriding ChooseTargetX or by adding buttons to the list.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Reflection.h"

namespace Engine { class Button; }

namespace Game {

class AutoplayBot : public Engine::Component {
 public:
  // Scene paths of buttons in order of preference ("Canvas/Menu/Main/Play");
  // the first one that is on screen and interactable is pressed. Paths are
  // looked up when needed, so buttons of panels built later count too.
  std::vector<std::string> _buttons;
  float _clickInterval = 0.75f;  // real seconds between two presses of buttons
  float _steerGain = 6.0f;       // sideways speed per unit of distance to the target
  float _maxSideSpeed = 10.0f;   // world units per second
  float _laneHalfWidth = 2.4f;   // the weave stays within +-this

  void Awake() override;
  void Update() override;

  // World x the vehicle should head for now: an offered bonus gate ahead,
  // else the weave; a row of blocks still far enough ahead is aimed at first
  // (the block that is quickest to break, for its points and its distance),
  // so the guns knock points off before the vehicle swerves past; nearer
  // rows are threaded: the vehicle heads for the free range of the nearest
  // row that is quickest to reach and lines up for the rows after it
  // (blocks on belts count where they will be).
  virtual float ChooseTargetX(float playerX, float time);
  float _lookAhead = 14;       // world units ahead that count
  float _clearance = 0.75f;    // half the vehicle's width plus a margin
  float _aimUntil = 7;         // a block row nearer than this is dodged, not aimed at
  float _aimAhead = 22;        // block rows count from this far ahead
  float _rowDepth = 1.6f;      // obstacles this close behind one another along the track form one row

  int clicks() const { return _clicks; }

  static void Reflect(Engine::ClassBuilder<AutoplayBot>& b);

 private:
  bool TryClickButton();
  void Steer();
  void ReleaseSteering();
  void RefreshObstacles();
  struct Span { float z, minX, maxX; bool block; };  // block: can be shot away
  struct Range { float lo, hi; };
  void FreeRanges(float rowZ, bool blocksCount, std::vector<Range>& out) const;
  bool BestInRow(float rowZ, float want, float from, float fromWeight, float& out);
  // During a boss fight: the x to head for, lined up with the boss's gun
  // block quickest to knock out (any block once the guns are gone), moved
  // clear of enemy bullets about to arrive and of thorns left on the track
  // ahead. False when no fight is on.
  bool BossFightTargetX(float playerX, float& out);
  std::vector<Range> _avoid;     // reused: x ranges to keep the vehicle's centre out of
  std::vector<Span> _obstacles;  // reused
  struct Target { float x, z, hp; };
  std::vector<Target> _blocks;   // every standing block, reused
  std::vector<Span> _gates;      // offered bonus gates ahead (minX = maxX = the gate's x)
  std::vector<Range> _ranges;    // reused
  float _nextObstacleScan = 0;

  enum class Finger { Up, Clicking, Steering };
  Finger _finger = Finger::Up;
  Engine::Vec2 _fingerPos{0.0f};
  float _nextClickTime = 0;
  int _clicks = 0;
};

}  // namespace Game
