#pragma once
// Drives the vehicle's animator (running, levelling up, the two turns, kept
// mutually exclusive) and the looping track animation. Only the player calls it.
#include <string_view>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Reflection.h"
#include "engine/render/Animation.h"

namespace Game {

class AnimationPlayerController : public Engine::Component {
 public:
  Engine::Ref<Engine::Animator> _animator;
  Engine::Ref<Engine::SimpleAnimation> _animationTrack;

  void Run();
  void Idle();
  void LevelUp();
  void LeftTurn();
  void LeftTurnEnd();
  void RightTurn();
  void RightTurnEnd();
  void SetBoolAnim(std::string_view nameAnim, bool value);

  bool IsLeftTurn() const { return _isLeftTurn; }
  bool IsRightTurn() const { return _isRightTurn; }

  static void Reflect(Engine::ClassBuilder<AnimationPlayerController>& b) {
    b.Field("_animator", &AnimationPlayerController::_animator)
        .Field("_animationTrack", &AnimationPlayerController::_animationTrack);
  }

 private:
  bool _isLeftTurn = false;
  bool _isRightTurn = false;
};

}  // namespace Game
