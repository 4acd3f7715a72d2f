/*
 * Turns what an obstacle meets into shot counts and a short effect. ShieldHitFlash listens to its
 * obstacle while enabled, adds to the EnemyShotStats totals and spawns the flash template at its
 * own position. The spawned ShieldFlash then runs on its own clock until it destroys its object.
 */
#include "game/shooting/ShieldFlash.h"

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/render/Effects.h"
#include "engine/render/Renderers.h"
#include "game/shooting/EnemyShotStats.h"
#include "game/shooting/Hazard.h"

namespace Game {

CD_REGISTER_COMPONENT(ShieldHitFlash);
CD_REGISTER_COMPONENT(ShieldFlash);

void ShieldHitFlash::Reflect(Engine::ClassBuilder<ShieldHitFlash>& b) {
  b.Field("_obstacle", &ShieldHitFlash::_obstacle).Field("_flash", &ShieldHitFlash::_flash);
}

void ShieldHitFlash::OnEnable() {
  if (Hazard* o = _obstacle.Get()) {
    o->OnShieldContact.Subscribe(this, &ShieldHitFlash::Flash);
    o->OnVehicleHit.Subscribe(this, &ShieldHitFlash::CountFatal);
  }
}
// Pairs with OnEnable: a bullet that is enabled again would otherwise hold two subscriptions and
// count one hit twice.
void ShieldHitFlash::OnDisable() {
  if (Hazard* o = _obstacle.Get()) {
    o->OnShieldContact.Unsubscribe(this, &ShieldHitFlash::Flash);
    o->OnVehicleHit.Unsubscribe(this, &ShieldHitFlash::CountFatal);
  }
}

void ShieldHitFlash::CountFatal() { ++EnemyShotStats::fatal; }

void ShieldHitFlash::Flash() {
  // Counted before the template test, so a hit without a flash still adds to the total.
  ++EnemyShotStats::absorbed;
  if (!_flash) return;
  Engine::Instantiate(_flash, transform()->position(), Engine::Quat(1, 0, 0, 0));
}

void ShieldFlash::Reflect(Engine::ClassBuilder<ShieldFlash>& b) {
  b.Field("_renderer", &ShieldFlash::_renderer)
      .Field("_sparks", &ShieldFlash::_sparks)
      .Field("_duration", &ShieldFlash::_duration)
      .Field("_startScale", &ShieldFlash::_startScale)
      .Field("_endScale", &ShieldFlash::_endScale);
}

void ShieldFlash::Start() {
  if (Engine::ParticleBurst* sparks = _sparks.Get()) sparks->Emit(24);
}

void ShieldFlash::Update() {
  _time += Engine::Time::deltaTime();
  // With the defaults, 0.07 s gives t = 0.2, so scale 1.0 and alpha 0.52. A zero duration goes
  // straight to the end state instead of dividing by zero.
  const float t = _duration > 0 ? Engine::Clamp01(_time / _duration) : 1.0f;
  if (Engine::MeshRenderer* r = _renderer.Get()) {
    r->transform()->SetLocalScale(Engine::Vec3(Engine::Lerp(_startScale, _endScale, t)));
    r->SetColor(Engine::Color(0.55f, 0.9f, 1.0f, 0.65f * (1.0f - t)));
  }
  // The sparks live a little longer than the bubble.
  if (_time > _duration + 0.4f) Engine::Destroy(gameObject());
}

}  // namespace Game
