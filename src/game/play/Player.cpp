#include "game/play/Player.h"

#include "core/Controllers.h"
#include "core/Events.h"
#include "core/MyInput.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Effects.h"
#include "game/play/GameController.h"

namespace Game {

CD_REGISTER_COMPONENT(Player);

void Player::Reflect(Engine::ClassBuilder<Player>& b) {
  b.Field("Transform", &Player::Transform)
      .Field("_rigidbody", &Player::_rigidbody)
      .Field("_fireFX", &Player::_fireFX)
      .Field("_baseTransform", &Player::_baseTransform)
      .Field("_turretTransform", &Player::_turretTransform)
      .Field("_trailRenderers", &Player::_trailRenderers);
}

void Player::Awake() { BaseCore::Controllers::Player = this; }

void Player::OnEnable() {
  if (BaseCore::MyInput* input = BaseCore::Controllers::MyInput.Get()) {
    input->OnMouseOffsetX.Subscribe(this, &Player::MouseOffsetX);
    input->OnMouseButtonUp.Subscribe(this, &Player::MouseButtonUp);
  }
  BaseCore::Events::OnGameWin.Subscribe(this, &Player::StopMoving);
  ResetState();
}

void Player::OnDisable() {
  if (BaseCore::MyInput* input = BaseCore::Controllers::MyInput.Get()) {
    input->OnMouseOffsetX.Unsubscribe(this, &Player::MouseOffsetX);
    input->OnMouseButtonUp.Unsubscribe(this, &Player::MouseButtonUp);
  }
  BaseCore::Events::OnGameWin.Unsubscribe(this, &Player::StopMoving);
}

Engine::Transform* Player::BodyTransform() const {
  if (Engine::Rigidbody* body = _rigidbody.Get()) return body->transform();
  return transform();
}

void Player::Initiation(const PlayerSettings& playerSettings) {
  _playerSettings = PlayerSettings(playerSettings.speed, playerSettings.powerGravity);
  if (Engine::Rigidbody* body = _rigidbody.Get()) {
    body->SetConstraints(Engine::RigidbodyConstraints::FreezeRotation);
    body->SetIsKinematic(false);
  }
}

void Player::StartMoving() {
  _isActive = true;
  _isRun = true;
}

void Player::StopMoving(bool lastStage) {
  if (!lastStage) return;
  _isActive = false;
  if (Engine::Rigidbody* body = _rigidbody.Get()) body->SetVelocity(Engine::Vec3(0.0f));
  _isRun = false;
}

void Player::TakeDamage(float) {
  if (!_isActive) return;
  StopMoving(true);
  if (GameController* game = BaseCore::Controllers::Game.Get()) game->GameLose();
  if (Engine::Transform* t = _turretTransform.Get()) t->gameObject()->SetActive(false);
  if (Engine::Transform* t = _baseTransform.Get()) t->gameObject()->SetActive(false);
}

void Player::FixedUpdate() {
  if (_isActive) MoveForward();
}

void Player::MoveForward() {
  Engine::Rigidbody* body = _rigidbody.Get();
  if (!body) return;
  // World axes: the track runs along +z; nothing moves the vehicle up or down.
  body->SetVelocity(Engine::Vec3(0, 0, 1) * _playerSettings.speed + Engine::Vec3(1, 0, 0) * _sideSpeed);
  if (Engine::Transform* base = _baseTransform.Get()) {
    const Engine::Vec3 travel = body->position() - _lastPosition;
    if (glm::length(travel) > 1e-5f) {
      const Engine::Quat target = Engine::LookRotation(glm::normalize(travel), Engine::Vec3(0, 1, 0));
      base->SetRotation(Engine::Slerp(base->rotation(), target, Engine::Time::fixedDeltaTime() * 5.0f));
    }
  }
  _lastPosition = body->position();
}

void Player::MouseOffsetX(float x) {
  const float dt = Engine::Time::deltaTime();
  if (_isActive && dt != 0.0f) _sideSpeed = (_sideSpeed + x / dt) * 0.5f;
}

void Player::ResetState() {
  if (Engine::Transform* base = _baseTransform.Get()) {
    base->gameObject()->SetActive(true);
    base->SetRotation(Engine::Quat(1, 0, 0, 0));
  }
  if (Engine::Transform* turret = _turretTransform.Get()) turret->gameObject()->SetActive(true);
  if (Engine::GameObject* fx = _fireFX.Get()) fx->SetActive(false);
  _isActive = false;
  _isRun = false;
  Engine::Transform* bodyTransform = BodyTransform();
  if (Engine::Rigidbody* body = _rigidbody.Get()) body->SetIsKinematic(true);
  bodyTransform->SetPositionAndRotation(Engine::Vec3(0.0f), Engine::Quat(1, 0, 0, 0));
  _lastPosition = transform()->position();
  for (const auto& trail : _trailRenderers)
    if (Engine::TrailRenderer* t = trail.Get()) t->Clear();
}

}  // namespace Game
