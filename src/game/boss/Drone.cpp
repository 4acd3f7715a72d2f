/*
 * Hovers a drone model about its home by easing its local position each frame towards a target,
 * and holds two small companions for shields and shooting enemies. Awake records the home and the
 * raised position, and Update builds the target from one of them, the sideways lag and the random
 * drift. The companions share no state with the drone.
 */
#include "game/boss/Drone.h"

#include <array>
#include <cmath>
#include <span>

#include "common/Ticks.h"
#include "core/Controllers.h"
#include "core/IVehicle.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/physics/Physics.h"

CD_REGISTER_COMPONENT(Drone);
CD_REGISTER_COMPONENT(Shield);
CD_REGISTER_COMPONENT(ShootingEnemy);

using Engine::Vec3;

void Drone::Reflect(Engine::ClassBuilder<Drone>& b) {
  b.Field("_verticalShift", &Drone::_verticalShift)
      .Field("_wallsLayer", &Drone::_wallsLayer)
      .Field("_vints", &Drone::_vints)
      .Field("_randomSize", &Drone::_randomSize)
      .Method("RandomMove", &Drone::RandomMove);
}

void Drone::Awake() {
  Engine::Transform* t = transform();
  _startOffset = _needOffset = t->localPosition();
  // The lift is along the drone's own up at creation, in its parent's space.
  Vec3 up = t->up();
  if (Engine::Transform* parent = t->parent()) up = parent->InverseTransformDirection(up);
  _shiftOffset = t->localPosition() + up * _verticalShift;
  _rnd.Seed(Engine::Random::MakeSeedQuiet(reinterpret_cast<uintptr_t>(this)));
  // Picks the first drift target and period; the offset itself then starts at zero, so the drone
  // leaves home gradually.
  RandomMove();
  _randomOffset = Vec3(0.0f);
  _vintSpeed.clear();
  for (size_t i = 0; i < _vints.size(); ++i) _vintSpeed.push_back(_rnd.Value() * 100 - 50);
}

void Drone::OnEnable() {
  _normalPosition = true;
  // Forgets any travel made while disabled, which the next Update would otherwise take for a
  // sudden sideways move.
  _lastX = transform()->position().x;
}

void Drone::RandomMove() {
  _movePeriod = _rnd.Value() * 0.5f + 0.5f;
  const float x = _randomSize * _rnd.Value() - _randomSize * 0.5f;
  const float y = _randomSize * _rnd.Value() - _randomSize * 0.5f;
  const float z = _randomSize * _rnd.Value() - _randomSize * 0.5f;
  _needRandomOffset = Vec3(x, y, z);
}

void Drone::Update() {
  const float dt = Engine::Time::deltaTime();
  if (_moveTime > _movePeriod) {
    RandomMove();
    _moveTime = 0;
  } else {
    _moveTime += dt;
  }

  Engine::Transform* t = transform();
  const float x = t->position().x;
  _sideMove = (x - _lastX) * 0.1f;
  // A stopped frame has no speed to average in.
  if (dt > 0) {
    const float keep = Toolbox::PerTick(0.5f, dt);
    // Averages a tenth of the world x speed: a steady 3 units a second settles at 0.3, and the
    // clamp below is reached from 5.
    _sideSpeed = _sideSpeed * keep + (_sideMove / dt) * (1.0f - keep);
  }
  _sideSpeed = Engine::Clamp(_sideSpeed, -0.5f, 0.5f);
  _lastX = x;

  for (size_t i = 0; i < _vints.size() && i < _vintSpeed.size(); ++i) {
    Engine::Transform* vint = _vints[i].Get();
    if (!vint || !vint->gameObject()->activeInHierarchy()) continue;
    vint->SetLocalRotation(vint->localRotation() * Engine::Euler(0, _vintSpeed[i] * dt, 0));
  }

  // Drifts at 0.25 units a second, so a far target may be replaced before it is reached.
  _randomOffset = Engine::MoveTowards(_randomOffset, _needRandomOffset, dt * 0.25f);

  if (_wallsLayer.value != 0) {
    // One slot is enough, since only whether the count is zero matters.
    std::array<Engine::Collider*, 1> found{};
    _normalPosition = Engine::Physics::OverlapSphereNonAlloc(t->position() + Vec3(0, 0.1f, 0), 0.4f, std::span(found),
                                                             _wallsLayer) == 0;
  } else {
    _normalPosition = true;
  }

  _needOffset = (_normalPosition ? _startOffset : _shiftOffset) - Vec3(1, 0, 0) * _sideSpeed + _randomOffset;
  const Vec3 local = t->localPosition();
  // Covers 8% of the gap in a 0.02 s frame; the clamp makes frames of 0.25 s or longer land on the
  // target instead of overshooting.
  t->SetLocalPosition(local + (_needOffset - local) * Engine::Clamp01(dt * 4));
}

void Shield::Reflect(Engine::ClassBuilder<Shield>& b) { b.Method("SpendShield", &Shield::SpendShield); }

void Shield::SpendShield() {
  if (BaseCore::IVehicle* player = BaseCore::Controllers::Vehicle()) player->SpendShield();
}

bool ShootingEnemy::ValidateData(std::string& field, std::string& problem) const {
  const struct {
    const char* name;
    float value;
    const char* what;
  } fields[] = {{"FireRate", FireRate, "shots per second"},
                {"BulletSpeed", BulletSpeed, "times directionForward, 5 units a second per 1"}};
  for (const auto& f : fields) {
    // NaN fails the comparison and infinity the finite test, so both are reported like zero or a
    // negative number. Damage below need only be finite, so zero passes there.
    if (f.value > 0 && std::isfinite(f.value)) continue;
    field = f.name;
    problem = std::string("must be a positive number (") + f.what + ")";
    return false;
  }
  if (!std::isfinite(Damage)) {
    field = "Damage";
    problem = "must be a number";
    return false;
  }
  return true;
}
