/*
 * Aims a boss gun and animates its warning glow. StartTell sets a countdown that Update turns into
 * the glow's size, and StopTell or disabling hides it. When the countdown ends the glow stays
 * visible until StopTell, so whoever starts a tell must also stop it.
 */
#include "game/boss/BossGun.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace Game {

CD_REGISTER_COMPONENT(BossGun);

void BossGun::Reflect(Engine::ClassBuilder<BossGun>& b) {
  b.Field("_tell", &BossGun::_tell, Engine::kMayBeEmpty)
      .Field("_tellScale", &BossGun::_tellScale)
      .Field("_barrel", &BossGun::_barrel, Engine::kMayBeEmpty)
      .Field("_maxAim", &BossGun::_maxAim);
}

void BossGun::Awake() {
  if (Engine::Transform* tell = _tell.Get()) {
    // Kept because StartTell and Update overwrite the scale.
    _tellBaseScale = tell->localScale();
    tell->gameObject()->SetActive(false);
  }
}

void BossGun::OnDisable() { StopTell(); }

void BossGun::StartTell(float seconds) {
  // Never zero, since Update divides by it.
  _tellTime = std::max(seconds, 1e-3f);
  _tellLeft = _tellTime;
  if (Engine::Transform* tell = _tell.Get()) {
    tell->SetLocalScale(_tellBaseScale * 0.2f);
    tell->gameObject()->SetActive(true);
  }
}

void BossGun::StopTell() {
  _tellLeft = 0;
  if (Engine::Transform* tell = _tell.Get()) tell->gameObject()->SetActive(false);
}

void BossGun::Update() {
  if (_tellLeft <= 0) return;
  _tellLeft = std::max(0.0f, _tellLeft - Engine::Time::deltaTime());
  Engine::Transform* tell = _tell.Get();
  if (!tell) return;
  // Swells to full size, with a quickening throb in the last part.
  const float t = 1.0f - _tellLeft / _tellTime;
  // Halfway with _tellScale 1.8, the size is 0.2 + 0.5 x 1.6 = 1 and the throb about 0.93.
  const float throb = 1.0f + 0.12f * std::sin(t * t * 40.0f);
  tell->SetLocalScale(_tellBaseScale * (0.2f + t * (_tellScale - 0.2f)) * throb);
}

float BossGun::AimAt(const Engine::Vec3& target) {
  const Engine::Vec3 d = target - transform()->position();
  // Shots leave backwards along the track (-z); the yaw that turns -z
  // towards d is atan2(-dx, -dz).
  float yaw = 0;
  // A target straight above or below gives no direction, so the yaw stays 0.
  if (std::fabs(d.x) + std::fabs(d.z) > 1e-4f) yaw = std::atan2(-d.x, -d.z) * Engine::kRad2Deg;
  yaw = std::clamp(yaw, -_maxAim, _maxAim);
  const Engine::Quat turn = Engine::Euler(0, yaw, 0);
  transform()->SetRotation(turn);
  if (Engine::Transform* barrel = _barrel.Get()) barrel->SetRotation(turn);
  return yaw;
}

}  // namespace Game
