/*
 * Drives an obstacle's sweep and turn from a few timers, and predicts from the same state where it
 * can reach or will be. Rehome fixes the home pose and resets the timers, Update poses the
 * obstacle and then advances them, and AdvanceTimers alternates sweeps with rests. Sweep, ReachX
 * and PositionAhead work from _startPosition, which is in the parent's space, so they convert it
 * wherever a world position is needed. Rehome has to run again after the obstacle is placed
 * elsewhere, or it sweeps about its old home.
 */
#include "game/boss/MovingObstacle.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

CD_REGISTER_COMPONENT(MovingObstacle);

using Engine::Quat;
using Engine::Vec3;

void MovingObstacle::Reflect(Engine::ClassBuilder<MovingObstacle>& b) {
  b.Field("isMoving", &MovingObstacle::isMoving)
      .Field("isRotating", &MovingObstacle::isRotating)
      .Field("_useRotationPeriod", &MovingObstacle::_useRotationPeriod)
      .Field("movePeriod", &MovingObstacle::movePeriod)
      .Field("rotateSpeed", &MovingObstacle::rotateSpeed)
      .Field("rotatePeriod", &MovingObstacle::rotatePeriod)
      .Field("_forwardPause", &MovingObstacle::_forwardPause)
      .Field("_backwardPause", &MovingObstacle::_backwardPause)
      .Field("_startTime", &MovingObstacle::_startTime)
      .Field("moveAmplitude", &MovingObstacle::moveAmplitude)
      .Field("rotateAxis", &MovingObstacle::rotateAxis)
      .Field("randomStartPosition", &MovingObstacle::randomStartPosition)
      .Field("randomStartRotation", &MovingObstacle::randomStartRotation)
      .Field("_playSoundOnForward", &MovingObstacle::_playSoundOnForward)
      .Field("_playSoundOnBack", &MovingObstacle::_playSoundOnBack)
      .Field("_forwardSound", &MovingObstacle::_forwardSound, Engine::kMayBeEmpty)
      .Field("_backSound", &MovingObstacle::_backSound, Engine::kMayBeEmpty)
      .Field("_audioSource", &MovingObstacle::_audioSource, Engine::kMayBeEmpty)
      .Method("StopMoving", &MovingObstacle::StopMoving);
}

Quat MovingObstacle::TurnAboutAxis(float degrees) const {
  const float length = glm::length(rotateAxis);
  if (length < 1e-6f) return Engine::Identity();  // no axis, no turn
  // Divides by the length because angleAxis expects a unit axis; (0, 2, 0) thus turns exactly like
  // (0, 1, 0).
  return glm::angleAxis(degrees * Engine::kDeg2Rad, rotateAxis / length);
}

void MovingObstacle::Awake() {
  _rigidbody = GetComponent<Engine::Rigidbody>();
  _useRB = static_cast<bool>(_rigidbody);
  if (!_audioSource) _audioSource = GetComponent<Engine::AudioSource>();
  Rehome();
}

void MovingObstacle::Rehome() {
  _paused = false;
  _moveTime = _pauseTime = _rotateTime = _startTime;
  _moveDirection = 1;
  // Replaces _startTime for the sweep only, so obstacles laid together do not move in step.
  if (randomStartPosition && isMoving) _moveTime = Engine::Random::Range(0.0f, movePeriod);
  Engine::Transform* t = transform();
  _startPosition = t->localPosition();
  _startRotation = t->localRotation();
  if (randomStartRotation && isRotating)
    t->SetLocalRotation(t->localRotation() * TurnAboutAxis(Engine::Random::Range(0.0f, 180.0f)));
  // Read after the random turn, so that a body carries on from the pose it was given.
  _bodyRotation = t->rotation();
}

void MovingObstacle::Update() {
  const float dt = Engine::Time::deltaTime();
  if (isRotating && !_useRB) TurnWithoutBody(dt);
  if (isMoving) Sweep();
  if (isRotating && _useRB) TurnBody(dt);
  // Comes last, so the first sweep after Rehome is posed from the starting time itself.
  AdvanceTimers(dt);
}

void MovingObstacle::TurnWithoutBody(float dt) {
  Engine::Transform* t = transform();
  if (_useRotationPeriod) {
    // Subtracts a period instead of zeroing, so the time beyond the full turn is kept.
    if (_rotateTime > rotatePeriod) _rotateTime -= rotatePeriod;
    _rotateTime += dt;
    const float degrees = rotatePeriod > 0 ? _rotateTime * 360.0f / rotatePeriod : 0.0f;
    t->SetLocalRotation(_startRotation * TurnAboutAxis(degrees));
  } else {
    t->SetLocalRotation(t->localRotation() * TurnAboutAxis(dt * rotateSpeed));
  }
}

void MovingObstacle::Sweep() {
  // The phase runs from 0 to 180 degrees over one sweep. With movePeriod 2, _moveTime 0.5 and
  // direction +1 it is 45 degrees, which puts the obstacle at home plus 0.71 of the amplitude. A
  // sweep with +1 ends at home minus the amplitude, exactly where one with -1 begins, so changing
  // the sign and restarting the time causes no jump.
  const float phase = movePeriod > 0 ? _moveTime * Engine::kDeg2Rad * 180.0f / movePeriod : 0.0f;
  const Vec3 p = _startPosition + moveAmplitude * (_moveDirection * std::cos(phase));
  Engine::Rigidbody* body = _rigidbody.Get();
  if (_useRB && body) {
    // Home is a local position; the body moves in world space.
    const Engine::Transform* parent = transform()->parent();
    body->MovePosition(parent ? parent->TransformPoint(p) : p);
  } else {
    transform()->SetLocalPosition(p);
  }
}

void MovingObstacle::TurnBody(float dt) {
  Engine::Rigidbody* body = _rigidbody.Get();
  if (!body) return;
  // A kinematic move, not a teleport, so that the turn pushes what it meets.
  _bodyRotation = glm::normalize(_bodyRotation * TurnAboutAxis(dt * rotateSpeed));
  body->MoveRotation(_bodyRotation);
}

// Carries the time left over from one phase into the next, so the cycle does not fall behind at
// low frame rates. With movePeriod 1, _moveTime 1.01 and dt 0.02, the rest begins at 0.03. The
// direction changes only when a rest ends, so during the rest it still tells which pause applies.
void MovingObstacle::AdvanceTimers(float dt) {
  if (_paused) {
    if (_pauseTime > _forwardPause && _moveDirection > 0) {
      _paused = false;
      _moveTime = _pauseTime - _forwardPause + dt;
      PlaySound(_playSoundOnForward, _forwardSound);
      _moveDirection = -1;
    } else if (_pauseTime > _backwardPause && _moveDirection < 0) {
      _paused = false;
      _moveTime = _pauseTime - _backwardPause + dt;
      PlaySound(_playSoundOnBack, _backSound);
      _moveDirection = 1;
    } else {
      _pauseTime += dt;
    }
  } else if (_moveTime > movePeriod) {
    _paused = true;
    _pauseTime = _moveTime - movePeriod + dt;
  } else {
    _moveTime += dt;
  }
}

void MovingObstacle::PlaySound(bool wanted, Engine::AudioClip* clip) {
  if (!wanted || !clip) return;
  if (Engine::AudioSource* source = _audioSource.Get()) source->PlayOneShot(clip);
}

void MovingObstacle::ReachX(const Vec3& partCenter, const Vec3& partExtents, float& minX, float& maxX) const {
  const Engine::Transform* t = transform();
  const Vec3 pivot = t->position();
  float lo, hi;
  if (isRotating) {
    // Any angle: the part's farthest corner from the pivot, all round.
    const Vec3 d = partCenter - pivot;
    // Adds the part's horizontal distance from the pivot to its half diagonal: an offset of (3, 4)
    // and a half diagonal of 1 reach 6.
    const float reach = glm::length(Engine::Vec2(d.x, d.z)) + glm::length(Engine::Vec2(partExtents.x, partExtents.z));
    lo = -reach, hi = reach;
  } else {
    // Taken relative to the present pivot, so the result does not depend on where in its sweep the
    // obstacle stands. With the pivot at 2, a part centred at 2.5 and half a unit wide each way
    // gives 0 to 1; around a home at 0 with a sweep of 3, that becomes -3 to 4.
    lo = partCenter.x - partExtents.x - pivot.x, hi = partCenter.x + partExtents.x - pivot.x;
  }
  // The sweep's two ends, in world space.
  const Engine::Transform* parent = t->parent();
  const Vec3 home = parent ? parent->TransformPoint(_startPosition) : _startPosition;
  const Vec3 amplitude = parent ? parent->TransformDirection(moveAmplitude) : moveAmplitude;
  const float sweep = isMoving ? std::fabs(amplitude.x) : 0.0f;
  minX = home.x - sweep + lo;
  maxX = home.x + sweep + hi;
}

// Plays the timers forward on copies, leaving the real motion untouched. With movePeriod 1, both
// pauses 0.5, direction +1 and _moveTime 0.8, looking 1 second ahead spends 0.2 on the sweep and
// 0.5 on the rest, then 0.3 on the way back. That is a phase of 54 degrees with direction -1: home
// minus 0.59 of the amplitude.
Vec3 MovingObstacle::PositionAhead(float ahead) const {
  const Engine::Transform* t = transform();
  if (!isMoving) return t->position();
  float moveTime = _moveTime, pauseTime = _pauseTime, direction = _moveDirection;
  bool paused = _paused;
  float left = std::max(0.0f, ahead);
  // Whole phases at a time (a sweep, a rest); a bounded count, since a
  // zero-length phase would otherwise spin.
  for (int guard = 0; guard < 64 && left > 0; ++guard) {
    if (paused) {
      const float need = (direction > 0 ? _forwardPause : _backwardPause) - pauseTime;
      if (need >= left) break;
      // A timer already past its phase's end makes need negative; the clamp stops that from adding
      // time to left.
      left -= std::max(0.0f, need);
      paused = false;
      moveTime = 0;
      direction = -direction;
    } else {
      const float need = movePeriod - moveTime;
      if (need >= left) {
        moveTime += left;
        break;
      }
      left -= std::max(0.0f, need);
      paused = true;
      pauseTime = 0;
      moveTime = movePeriod;
    }
  }
  // Caps the time at the sweep's end, where a resting obstacle stands.
  const float phase = movePeriod > 0 ? std::min(moveTime, movePeriod) * Engine::kDeg2Rad * 180.0f / movePeriod : 0.0f;
  const Vec3 p = _startPosition + moveAmplitude * (direction * std::cos(phase));
  const Engine::Transform* parent = t->parent();
  return parent ? parent->TransformPoint(p) : p;
}

void MovingObstacle::StopMoving() {
  // With both flags off, Update no longer writes a pose, so the one set here stays.
  isMoving = isRotating = false;
  Engine::Transform* t = transform();
  t->SetLocalPosition(_startPosition);
  t->SetLocalRotation(Engine::Identity());
  _bodyRotation = t->rotation();
  if (Engine::Rigidbody* body = _rigidbody.Get(); body && _useRB) {
    // Drops any move still waiting for the next step.
    body->SetPosition(t->position());
    body->SetRotation(_bodyRotation);
  }
}

void MovingObstacle::WidenReach(const Engine::Transform& part, const Engine::Collider& collider,
                                const Engine::Bounds& bounds, Game::TrackWay::Box& box) const {
  const Engine::Bounds& b = bounds;
  const Engine::Transform* t = transform();
  Engine::Vec3 extents = b.extents;
  if (isRotating) {
    // The box turning about the pivot: the bot sees it within its
    // bounds at each angle, at most the two half sides added up away
    // from its centre (at 45 degrees), so that is its reach here.
    Engine::Vec3 half = b.extents;
    // A box collider's own size is used because world bounds already swell with the current angle;
    // other shapes keep their bounds.
    if (const auto* box3 = dynamic_cast<const Engine::BoxCollider*>(&collider))
      half = glm::abs(box3->size() * part.lossyScale()) * 0.5f;
    // Chosen so that the diagonal ReachX takes of these extents equals half.x + half.z, the same
    // amount the z reach below adds. Half sides of 2 and 1 give 2.12 here and a diagonal of 3.
    const float side = (half.x + half.z) * 0.70710678f;
    extents = Engine::Vec3(side, b.extents.y, side);
    const Engine::Vec3 pivot = t->position(), d = b.center - pivot;
    const float reach = glm::length(Engine::Vec2(d.x, d.z)) + half.x + half.z;
    box.z0 = std::min(box.z0, pivot.z - reach);
    box.z1 = std::max(box.z1, pivot.z + reach);
  }
  // Overwrites the box's x range, whereas z is only ever widened from what the caller passed in.
  ReachX(b.center, extents, box.x0, box.x1);
  if (isMoving) {
    const Engine::Vec3 amplitude = t->parent() ? t->parent()->TransformDirection(moveAmplitude) : moveAmplitude;
    box.z0 -= std::fabs(amplitude.z);
    box.z1 += std::fabs(amplitude.z);
  }
}
