/*
 * Splits camera motion between two transforms: the rig moves in world space after the vehicle,
 * while the camera's local pose inside it blends between placements, so a transition can run while
 * the rig follows. LateUpdate drives the follow, and a sequence advancing once per frame drives
 * the transition. Both scale their blends by frame time. A single sequence handle is shared by
 * Initiation and SetOrientation, and each stops it first so that two writers never compete for the
 * local pose.
 */
#include "game/play/CameraController.h"

#include "common/CameraShake.h"
#include "common/Ticks.h"
#include "core/App.h"
#include "core/CameraSettings.h"
#include "core/Controllers.h"
#include "core/Events.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"
#include "game/play/GameController.h"
#include "game/play/Player.h"

namespace Game {

CD_REGISTER_COMPONENT(CameraController);

// Both events only switch SideMove on; it stays on until DisableSideMove or a direct write clears
// it.
void CameraController::OnEnable() {
  BaseCore::Events::OnGameStarted.Subscribe(this, &CameraController::EnableSideMove);
  BaseCore::Events::OnBossStart.Subscribe(this, &CameraController::EnableSideMove);
}

void CameraController::OnDisable() {
  BaseCore::Events::OnGameStarted.Unsubscribe(this, &CameraController::EnableSideMove);
  BaseCore::Events::OnBossStart.Unsubscribe(this, &CameraController::EnableSideMove);
}

Engine::Transform* CameraController::CameraTransform() const {
  Engine::Camera* camera = _camera.Get();
  return camera ? camera->transform() : nullptr;
}

float CameraController::ControlMult() const {
  const Engine::Transform* t = CameraTransform();
  const auto* settings = BaseCore::App::CameraSettings();
  // A zero placement height would divide by zero, so it counts as no scaling. Otherwise a camera
  // at y 15 with a placement height of 10 gives 1.5. World height is compared with a rig-local
  // placement, so the ratio relies on the rig staying at height 0, where FollowTarget aims it.
  if (!t || !settings || settings->GamePlayOrientation.Position.y == 0.0f) return 1.0f;
  return t->position().y / settings->GamePlayOrientation.Position.y;
}

const BaseCore::Orientation& CameraController::OrientationOf(BaseCore::OrientationType type) {
  // Static because the function returns a reference, which must outlive the call.
  static const BaseCore::Orientation fallback;
  const auto* s = BaseCore::App::CameraSettings();
  if (!s) return fallback;
  switch (type) {
    case BaseCore::OrientationType::GamePlay: return s->GamePlayOrientation;
    case BaseCore::OrientationType::High: return s->HighOrientation;
    case BaseCore::OrientationType::Boss: return s->BossOrientation;
    default: return s->DefaultOrientation;
  }
}

void CameraController::Initiation(const BaseCore::Orientation& orientation) {
  StopSequence(_sequenceTransitionToOrientation);
  if (Engine::Transform* t = CameraTransform()) {
    t->SetLocalPosition(orientation.Position);
    t->SetLocalRotation(Engine::Euler(orientation.Rotation));
  }
}

void CameraController::SetOrientation(BaseCore::OrientationType type, std::function<void()> callback) {
  // A transition stopped here never reaches its end, so its callback is dropped.
  StopSequence(_sequenceTransitionToOrientation);
  _sequenceTransitionToOrientation = StartSequence(TransitionToOrientation(OrientationOf(type), std::move(callback)));
}

// The orientation is taken by value so the sequence keeps its own copy across frames, whatever
// happens to the caller's.
Engine::Sequence CameraController::TransitionToOrientation(BaseCore::Orientation orientation,
                                                           std::function<void()> callback) {
  Engine::Transform* t = CameraTransform();
  // With no camera the sequence ends here and the callback does not run.
  if (!t) co_return;
  const Engine::Quat target = Engine::Euler(orientation.Rotation);
  // A missing transition time becomes a tiny one, avoiding a division by zero; the callback still
  // comes at least one frame later.
  const float duration = orientation.TransitionTime > 0 ? orientation.TransitionTime : 0.0001f;
  float time = 0;
  while (time < 1.0f) {
    // Each step blends from where the camera is now, so the approach runs
    // ahead of the curve and lands exactly when time reaches 1. The blend is
    // a tick's (1/60 s) at a time: as fast in time at any frame rate, and
    // standing still while the clock stands (a paused run).
    const float s = Toolbox::BlendPerTick(Engine::SmoothStep01(time), Engine::Time::deltaTime());
    t->SetLocalPosition(Engine::Lerp(t->localPosition(), orientation.Position, s));
    t->SetLocalRotation(Engine::Slerp(t->localRotation(), target, Engine::Clamp01(s)));
    time += Engine::Time::deltaTime() / duration;
    co_await Engine::NextFrame();
  }
  t->SetLocalPosition(orientation.Position);
  t->SetLocalRotation(target);
  if (callback) callback();
}

void CameraController::LateUpdate() {
  if (BaseCore::Controllers::Player.Get()) FollowTarget();
}

void CameraController::FollowTarget() {
  Player* player = BaseCore::Controllers::Player.Get();
  if (!player) return;
  _targetFollowing = player->BodyTransform();
  Engine::Transform* target = _targetFollowing.Get();
  if (!target) return;
  Engine::Transform* rig = transform();
  const Engine::Vec3 p = target->position();
  const Engine::Vec3 r = rig->position();
  // Until SideMove is on, the rig holds the track's centre line at x 0 and follows along z only.
  const Engine::Vec3 aim(SideMove ? p.x : 0.0f, 0.0f, p.z);
  const GameController* game = BaseCore::Controllers::Game.Get();
  if (game && game->IsGameStarted()) {
    // A tick's share of the way at a time, so the rig trails the vehicle by
    // the same distance at any frame rate (exactly as before at 60 fps).
    const float dt = Engine::Time::deltaTime();
    // On a frame of exactly one tick the plain product is enough: with _speedFollowing at 6, k is
    // 0.1 and a gap of 2 units closes by 0.2.
    const float k = Toolbox::Ticks(dt) == 1.0f
                        ? Engine::Clamp01(_speedFollowing * dt)
                        : Toolbox::BlendPerTick(Engine::Clamp01(_speedFollowing * Toolbox::kTick), dt);
    rig->SetPosition(r + (aim - r) * k);
  } else {
    // Before the run starts there is no trailing: the rig snaps to its aim.
    rig->SetPosition(aim);
  }
  // The rig's actual movement in this call, measured from the position read before the move.
  LastOffset = rig->position() - r;
}

void CameraController::Shake() {
  if (CameraShake* s = _cameraShake.Get()) s->Shake();
}

void CameraController::Shake(float shakeDecayStart, float shakeIntensityStart) {
  if (CameraShake* s = _cameraShake.Get()) s->Shake(shakeDecayStart, shakeIntensityStart);
}

}  // namespace Game
