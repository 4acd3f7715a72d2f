// The order of random draws is the code's, not the compiler's: the desktop
// (gcc) and the browser (clang) evaluate the arguments of one call in
// opposite orders, so draws written into one expression would give a seeded
// run that plays otherwise in the browser. Each case replays the draws one
// by one in the order the code promises.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "TestContext.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/render/Effects.h"

using Engine::Rng;
using Engine::Vec3;

namespace {

TEST(RandomTest, APointInsideTheSphereDrawsZThenYThenX) {
  for (uint64_t seed : {1u, 2u, 3u, 99u, 12345u}) {
    Rng a(seed), b(seed);
    const Vec3 p = a.InsideUnitSphere();
    Vec3 q;
    do {
      const float z = b.Range(-1.0f, 1.0f);
      const float y = b.Range(-1.0f, 1.0f);
      const float x = b.Range(-1.0f, 1.0f);
      q = Vec3(x, y, z);
    } while (glm::dot(q, q) > 1.0f);
    EXPECT_EQ(p, q) << seed;
    EXPECT_EQ(a.Fingerprint(), b.Fingerprint()) << seed;
  }
}

TEST(RandomTest, AForkIsSeededHighHalfFirst) {
  for (uint64_t seed : {1u, 7u, 4242u}) {
    Rng a(seed), b(seed);
    Rng fork = a.Fork();
    const uint64_t high = b.NextU32();
    const uint64_t low = b.NextU32();
    Rng expected(high << 32 | low);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(fork.NextU32(), expected.NextU32()) << seed;
    EXPECT_EQ(a.Fingerprint(), b.Fingerprint()) << seed;
  }
}

TEST(RandomTest, AParticleDrawsItsDirectionSpeedRotationSpinAndLifetimeInOrder) {
  TestKit::TestContext ctx;
  Engine::Random::SetSeeded(true, 5);
  ctx.Load(R"({"objects": [{"name": "Burst", "components": [{"type": "ParticleBurst", "spreadAngle": 30}]}]})");
  auto* burst = ctx.scene().Find("Burst")->GetComponent<Engine::ParticleBurst>();
  burst->Emit(1);
  ASSERT_EQ(burst->particleCount(), 1);
  // The same seed the burst took when it woke.
  Engine::Random::SetSeeded(true, 5);
  Rng r(Engine::Random::MakeLooksSeed());
  r.Range(std::cos(30 * Engine::kDeg2Rad), 1.0f);  // direction: height in the cone
  r.Range(0.0f, 6.2831853f);                       // and angle about +z
  r.Range(burst->minSpeed, burst->maxSpeed);
  auto three = [&](float lo, float hi) {
    const float z = r.Range(lo, hi);
    const float y = r.Range(lo, hi);
    const float x = r.Range(lo, hi);
    return Vec3(x, y, z);
  };
  const Vec3 rotation = three(0.0f, 360.0f);
  const Vec3 spin = three(-burst->spinSpeed, burst->spinSpeed);
  const float lifetime = r.Range(burst->minLifetime, burst->maxLifetime);
  const Engine::Particle& p = burst->particles()[0];
  EXPECT_EQ(p.rotation, rotation);
  EXPECT_EQ(p.spin, spin);
  EXPECT_EQ(p.lifetime, lifetime);
  Engine::Random::SetSeeded(false, 0);
}

}  // namespace
