/*
 * Runs two short-lived effects on the CPU: particles thrown into a cone from an emitter, and a
 * ribbon of recent positions behind a moving object. Play and Emit fill the particle list,
 * Simulate then ages, moves and removes what is there, and ColorAt and SizeAt derive the look from
 * a particle's age. A trail keeps its points in a ring that Simulate both expires and extends.
 * Awake has to come first, since it seeds the random numbers and sizes the ring.
 */
#include "engine/render/Effects.h"

#include "engine/Module.h"
#include "engine/Runtime.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/render/Animation.h"

namespace Engine {

CD_REGISTER_COMPONENT(ParticleBurst);
CD_REGISTER_COMPONENT(TrailRenderer);

const EnumInfo& DescribeEnum(ParticleShape) {
  static const EnumInfo info = MakeEnumInfo("ParticleShape", {{"Cube", 0}, {"Quad", 1}});
  return info;
}

// ---- ParticleBurst ----------------------------------------------------------------
void ParticleBurst::Reflect(ClassBuilder<ParticleBurst>& b) {
  b.Field("shape", &ParticleBurst::shape)
      .Field("material", &ParticleBurst::material)
      .Field("startColor", &ParticleBurst::startColor)
      .Field("endColor", &ParticleBurst::endColor)
      .Field("startSize", &ParticleBurst::startSize)
      .Field("endSize", &ParticleBurst::endSize)
      .Field("minLifetime", &ParticleBurst::minLifetime)
      .Field("maxLifetime", &ParticleBurst::maxLifetime)
      .Field("minSpeed", &ParticleBurst::minSpeed)
      .Field("maxSpeed", &ParticleBurst::maxSpeed)
      .Field("spreadAngle", &ParticleBurst::spreadAngle)
      .Field("gravity", &ParticleBurst::gravity)
      .Field("drag", &ParticleBurst::drag)
      .Field("spinSpeed", &ParticleBurst::spinSpeed)
      .Field("maxParticles", &ParticleBurst::maxParticles)
      .Field("burstCount", &ParticleBurst::burstCount)
      .Field("emissionRate", &ParticleBurst::emissionRate)
      .Field("duration", &ParticleBurst::duration)
      .Field("looping", &ParticleBurst::looping)
      .Field("playOnAwake", &ParticleBurst::playOnAwake)
      .Method("Play", &ParticleBurst::Play)
      .Method("Stop", &ParticleBurst::Stop)
      .Method("Clear", &ParticleBurst::Clear)
      .Method("Emit", &ParticleBurst::Emit);
}

// Seeding comes before Play, whose burst draws from _rng. A negative maximum is raised to 0 before
// the cast, where -1 would turn into a huge size.
void ParticleBurst::Awake() {
  _rng.Seed(Random::MakeLooksSeed());  // particles only show: never play's seeds
  if (maxParticles < 0) maxParticles = 0;
  _particles.reserve(static_cast<size_t>(maxParticles));
  if (playOnAwake) Play();
}

namespace {
// Three draws, z first, each its own statement (see engine/Random.h).
Vec3 DrawVec3(Rng& rng, float lo, float hi) {
  // The arguments of one call may be evaluated in any order, so draws inside Vec3(...) could give
  // other vectors from the same seed.
  const float z = rng.Range(lo, hi);
  const float y = rng.Range(lo, hi);
  const float x = rng.Range(lo, hi);
  return Vec3(x, y, z);
}
}  // namespace

void ParticleBurst::Emit(int count) {
  Transform* t = transform();
  Vec3 origin = t->position();
  Quat rot = t->rotation();
  // 180 degrees gives -1, so z covers the whole sphere; 90 gives 0, the front half; 0 gives 1,
  // straight ahead.
  float cosSpread = std::cos(Clamp(spreadAngle, 0, 180) * kDeg2Rad);
  for (int i = 0; i < count; ++i) {
    if (static_cast<int>(_particles.size()) >= maxParticles) break;
    // A direction uniform over the cone's cap around +z.
    float z = _rng.Range(cosSpread, 1.0f);
    float phi = _rng.Range(0.0f, 6.2831853f);
    float r = std::sqrt(std::max(0.0f, 1 - z * z));
    Vec3 dir = rot * Vec3(r * std::cos(phi), r * std::sin(phi), z);
    Particle p;
    p.position = origin;
    p.velocity = dir * _rng.Range(minSpeed, maxSpeed);
    p.rotation = DrawVec3(_rng, 0.0f, 360.0f);
    p.spin = DrawVec3(_rng, -spinSpeed, spinSpeed);
    p.age = 0;
    // The floor keeps age / lifetime in ColorAt and SizeAt from dividing by zero.
    p.lifetime = std::max(0.01f, _rng.Range(minLifetime, maxLifetime));
    p.size = 1;
    _particles.push_back(p);
  }
}

void ParticleBurst::Play() {
  if (burstCount > 0) Emit(burstCount);
  _emitting = emissionRate > 0;
  _emitClock = 0;
  _emitDebt = 0;
}

void ParticleBurst::Stop() { _emitting = false; }
void ParticleBurst::Clear() { _particles.clear(); }

Color ParticleBurst::ColorAt(const Particle& p) const {
  Color base = material ? material->color : Color::White();
  Color c = Color::Lerp(startColor, endColor, Clamp01(p.age / p.lifetime));
  return {base.r * c.r, base.g * c.g, base.b * c.b, base.a * c.a};
}

float ParticleBurst::SizeAt(const Particle& p) const {
  return LerpUnclamped(startSize, endSize, Clamp01(p.age / p.lifetime));
}

void ParticleBurst::Simulate(float dt) {
  if (_emitting) {
    // Fractions carry over: 30 per second at 1/60 s adds 0.5, so one particle leaves every second
    // frame.
    _emitDebt += emissionRate * dt;
    int n = static_cast<int>(_emitDebt);
    if (n > 0) {
      Emit(n);
      _emitDebt -= static_cast<float>(n);
    }
    _emitClock += dt;
    if (!looping && _emitClock >= duration) _emitting = false;
  }
  if (dt <= 0) return;
  const Vec3 g(0, -9.81f * gravity, 0);
  // Drag 2 over 0.05 s keeps 0.9 of the speed; the floor at 0 stops a long step from reversing it.
  float keep = drag > 0 ? std::max(0.0f, 1 - drag * dt) : 1.0f;
  // Remove dead particles by swapping in the last one: order does not matter.
  for (size_t i = 0; i < _particles.size();) {
    Particle& p = _particles[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      p = _particles.back();
      _particles.pop_back();
      // Not advancing i lets the particle swapped into this slot be stepped too.
      continue;
    }
    p.velocity = (p.velocity + g * dt) * keep;
    p.position += p.velocity * dt;
    p.rotation += p.spin * dt;
    ++i;
  }
}

// ---- TrailRenderer ------------------------------------------------------------------
void TrailRenderer::Reflect(ClassBuilder<TrailRenderer>& b) {
  b.Field("material", &TrailRenderer::material)
      .Field("time", &TrailRenderer::time)
      .Field("startWidth", &TrailRenderer::startWidth)
      .Field("endWidth", &TrailRenderer::endWidth)
      .Field("startColor", &TrailRenderer::startColor)
      .Field("endColor", &TrailRenderer::endColor)
      .Field("minVertexDistance", &TrailRenderer::minVertexDistance)
      .Field("emitting", &TrailRenderer::emitting)
      .Field("maxPoints", &TrailRenderer::maxPoints)
      .Method("Clear", &TrailRenderer::Clear);
}

// At least two slots, so the modulo by the ring's size is not by zero; a later change of maxPoints
// does not resize the ring.
void TrailRenderer::Awake() { _points.resize(static_cast<size_t>(std::max(2, maxPoints))); }

void TrailRenderer::OnEnable() { Registry<TrailRenderer>::Add(this); }

void TrailRenderer::Clear() { _head = _count = 0; }

void TrailRenderer::Simulate(float now) {
  // Expire old points from the tail.
  while (_count > 0 && now - _points[_head].time > time) {
    _head = (_head + 1) % _points.size();
    --_count;
  }
  // Checked after expiry, so a trail that stops emitting still fades out.
  if (!emitting) return;
  Vec3 p = transform()->position();
  if (_count > 0) {
    const TrailPoint& last = PointAt(static_cast<int>(_count) - 1);
    if (glm::length(p - last.position) < minVertexDistance) return;
  }
  if (_count == _points.size()) {  // full: drop the oldest
    _head = (_head + 1) % _points.size();
    --_count;
  }
  // The slot after the newest: with 128 slots, _head 126 and _count 3 it is 129 % 128 = 1.
  _points[(_head + _count) % _points.size()] = {p, now};
  ++_count;
}

}  // namespace Engine
