#pragma once
// Particle bursts and trails. Both are simulated by the effects module after
// Update (also headless, so gameplay that waits for an effect to end works
// in tests) and drawn by the renderer.
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Random.h"
#include "engine/Reflection.h"
#include "engine/render/Material.h"
#include "engine/render/Registry.h"

namespace Engine {

enum class ParticleShape { Cube, Quad };
const EnumInfo& DescribeEnum(ParticleShape);

struct Particle {
  Vec3 position, velocity;
  Vec3 rotation, spin;  // Euler degrees and degrees per second (cubes)
  float age, lifetime, size;
};

// Emits particles from its transform's position into a cone around its +z
// (spreadAngle 180 = every direction). Cubes are lit like the scene, quads
// face the camera. Particles live in world space: moving the emitter does
// not drag the live ones along.
class ParticleBurst : public Component {
 public:
  ParticleShape shape = ParticleShape::Cube;
  Material* material = nullptr;  // colour source (times startColor) and texture for quads
  Color startColor;
  Color endColor{1, 1, 1, 1};  // blended towards over the lifetime (alpha fades quads)
  float startSize = 0.15f, endSize = 0.0f;
  float minLifetime = 0.4f, maxLifetime = 0.8f;
  float minSpeed = 2, maxSpeed = 5;
  float spreadAngle = 180;  // degrees from +z
  float gravity = 1;        // times 9.81 downwards
  float drag = 0;           // fraction of speed lost per second
  float spinSpeed = 360;    // cubes: random spin up to this, degrees per second
  int maxParticles = 256;
  int burstCount = 0;      // emitted by Play()
  float emissionRate = 0;  // per second while playing
  float duration = 1;      // seconds of emission after Play() when not looping
  bool looping = false;
  bool playOnAwake = false;

  static void Reflect(ClassBuilder<ParticleBurst>& b);

  void Emit(int count);
  void Play();
  void Stop();   // stops emitting; live particles finish
  void Clear();  // removes every live particle
  bool IsAlive() const { return !_particles.empty() || _emitting; }
  bool isEmitting() const { return _emitting; }
  int particleCount() const { return static_cast<int>(_particles.size()); }
  const std::vector<Particle>& particles() const { return _particles; }
  // Colour of a particle at its age (material colour x start/end blend).
  Color ColorAt(const Particle& p) const;
  float SizeAt(const Particle& p) const;

  // Advances the simulation; called by the effects module every frame.
  void Simulate(float dt);

  void Awake() override;
  void OnEnable() override { Registry<ParticleBurst>::Add(this); }
  void OnDisable() override { Registry<ParticleBurst>::Remove(this); }

 private:
  friend class Registry<ParticleBurst>;
  int _registryIndex = -1;
  std::vector<Particle> _particles;
  Rng _rng;
  bool _emitting = false;
  float _emitClock = 0, _emitDebt = 0;
};

struct TrailPoint {
  Vec3 position;
  float time;
};

// A ribbon behind a moving object (track marks, bullet streaks): a point is
// added whenever the object has moved minVertexDistance, each point lives
// `time` seconds, and the ribbon narrows from startWidth to endWidth and
// blends startColor to endColor towards its old end. Clear() removes it.
class TrailRenderer : public Component {
 public:
  Material* material = nullptr;
  float time = 0.5f;
  float startWidth = 0.2f, endWidth = 0.0f;
  Color startColor{1, 1, 1, 1}, endColor{1, 1, 1, 0};
  float minVertexDistance = 0.1f;
  bool emitting = true;
  int maxPoints = 128;

  static void Reflect(ClassBuilder<TrailRenderer>& b);

  void Clear();
  int positionCount() const { return static_cast<int>(_count); }
  // Oldest first.
  const TrailPoint& PointAt(int i) const { return _points[(_head + static_cast<size_t>(i)) % _points.size()]; }

  // Adds and expires points; called by the effects module every frame.
  void Simulate(float now);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override { Registry<TrailRenderer>::Remove(this); }

 private:
  friend class Registry<TrailRenderer>;
  int _registryIndex = -1;
  std::vector<TrailPoint> _points;  // ring buffer
  size_t _head = 0, _count = 0;
};

}  // namespace Engine
