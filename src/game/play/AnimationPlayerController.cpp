/*
 * Turns the player's calls into animator parameters and starts or stops the track animation. Two
 * flags mirror the turn parameters, and starting one turn first ends the other, so these methods
 * never leave both set. An empty animator or track reference is skipped, though the flags still
 * change.
 */
#include "game/play/AnimationPlayerController.h"

#include "core/Const.h"

namespace Game {

CD_REGISTER_COMPONENT(AnimationPlayerController);

using BaseCore::Const;

void AnimationPlayerController::SetBoolAnim(std::string_view nameAnim, bool value) {
  if (Engine::Animator* a = _animator.Get()) a->SetBool(nameAnim, value);
}

void AnimationPlayerController::Run() {
  if (Engine::SimpleAnimation* track = _animationTrack.Get()) track->Play();
  SetBoolAnim(Const::ANIM_NAME_IS_RUN, true);
}

void AnimationPlayerController::Idle() {
  // Ends a turn still in progress, so that its flag and animator parameter do not outlast the run.
  if (_isLeftTurn) LeftTurnEnd();
  if (_isRightTurn) RightTurnEnd();
  if (Engine::SimpleAnimation* track = _animationTrack.Get()) track->Stop();
  SetBoolAnim(Const::ANIM_NAME_IS_RUN, false);
}

void AnimationPlayerController::LevelUp() {
  if (Engine::Animator* a = _animator.Get()) a->SetTrigger(Const::ANIM_NAME_LEVEL_UP);
}

void AnimationPlayerController::LeftTurn() {
  RightTurnEnd();
  _isLeftTurn = true;
  SetBoolAnim(Const::ANIM_NAME_IS_LEFT_TURN, true);
}

void AnimationPlayerController::LeftTurnEnd() {
  _isLeftTurn = false;
  SetBoolAnim(Const::ANIM_NAME_IS_LEFT_TURN, false);
}

void AnimationPlayerController::RightTurn() {
  LeftTurnEnd();
  _isRightTurn = true;
  SetBoolAnim(Const::ANIM_NAME_IS_RIGHT_TURN, true);
}

void AnimationPlayerController::RightTurnEnd() {
  _isRightTurn = false;
  SetBoolAnim(Const::ANIM_NAME_IS_RIGHT_TURN, false);
}

}  // namespace Game
