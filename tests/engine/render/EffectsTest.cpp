// Particle bursts and trails: lifetimes, emission, aliveness, clearing.
#include <gtest/gtest.h>

#include "TestContext.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/render/Effects.h"

using namespace Engine;

namespace {

// Loads a one-object scene from inline JSON, takes a raw pointer to its effect component and
// advances time through the shared test context, checking counts and flags between steps. The step
// lengths are chosen against the lifetimes in the JSON, so changing one means rechecking the
// other.
class EffectsTest : public ::testing::Test {
 protected:
  TestKit::TestContext ctx;
  // The fields are spliced in as raw JSON members after the type, so pass comma-separated pairs
  // without outer braces.
  ParticleBurst* Burst(const std::string& fields) {
    ctx.Load(R"({"objects": [{"name": "FX", "components": [{"type": "ParticleBurst", )" + fields + "}]}]}");
    return ctx.scene().Find("FX")->GetComponent<ParticleBurst>();
  }
};

TEST_F(EffectsTest, EmittedParticlesDieAfterTheirLifetime) {
  ParticleBurst* p = Burst(R"("minLifetime": 0.5, "maxLifetime": 1.0, "maxParticles": 8)");
  EXPECT_FALSE(p->IsAlive());
  p->Emit(5);
  p->Emit(5);  // capped at maxParticles
  EXPECT_EQ(p->particleCount(), 8);
  EXPECT_TRUE(p->IsAlive());
  // 0.4 s is below the shortest lifetime of 0.5, so all eight remain; the next step brings the
  // total to 1.05 s, past the longest.
  ctx.StepSeconds(0.4f);
  EXPECT_EQ(p->particleCount(), 8);
  ctx.StepSeconds(0.65f);
  EXPECT_EQ(p->particleCount(), 0);
  EXPECT_FALSE(p->IsAlive());
}

TEST_F(EffectsTest, GravityPullsDownAndClearEmptiesAtOnce) {
  ParticleBurst* p = Burst(R"("minSpeed": 0, "maxSpeed": 0, "gravity": 1, "minLifetime": 5, "maxLifetime": 5)");
  p->Emit(3);
  ctx.StepSeconds(0.5f);
  // With zero start speed, gravity is the only source of velocity: 9.81 * 0.5 is about 4.9
  // downwards.
  for (const Particle& q : p->particles()) EXPECT_NEAR(q.velocity.y, -9.81f * 0.5f, 0.2f);
  EXPECT_LT(p->particles()[0].position.y, -0.5f);
  p->Clear();
  EXPECT_FALSE(p->IsAlive());
}

TEST_F(EffectsTest, EmittingCountsAsAliveUntilTheDurationEnds) {
  ParticleBurst* p =
      Burst(R"("emissionRate": 30, "duration": 0.5, "burstCount": 4, "minLifetime": 0.2, "maxLifetime": 0.2)");
  p->Play();
  EXPECT_EQ(p->particleCount(), 4);
  ctx.StepSeconds(0.3f);
  EXPECT_TRUE(p->isEmitting());
  // The four burst particles lived only 0.2 s, so whatever is left at 0.3 s came from the emission
  // rate.
  EXPECT_GT(p->particleCount(), 0);
  ctx.StepSeconds(0.3f);
  EXPECT_FALSE(p->isEmitting());
  EXPECT_TRUE(p->IsAlive());  // the last ones still fly
  ctx.StepSeconds(0.3f);
  EXPECT_FALSE(p->IsAlive());
  // A looping emitter is alive with no particles out yet, until stopped.
  p->looping = true;
  p->burstCount = 0;
  p->emissionRate = 1;
  p->Play();
  // No burst and one particle per second leave nothing out yet, so aliveness must come from
  // emitting.
  EXPECT_TRUE(p->IsAlive());
  ctx.StepSeconds(3);
  EXPECT_TRUE(p->isEmitting());
  p->Stop();
  ctx.StepSeconds(0.5f);
  EXPECT_FALSE(p->IsAlive());
}

TEST_F(EffectsTest, TrailAddsPointsAsItMovesExpiresThemAndClears) {
  ctx.Load(
      R"({"objects": [{"name": "Bullet", "components": [{"type": "TrailRenderer", "time": 0.5, "minVertexDistance": 0.1, "maxPoints": 16}]}]})");
  auto* trail = ctx.scene().Find("Bullet")->GetComponent<TrailRenderer>();
  Transform* t = trail->transform();
  ctx.Step();
  EXPECT_EQ(trail->positionCount(), 1);
  ctx.Step();
  EXPECT_EQ(trail->positionCount(), 1);  // standing still adds nothing
  for (int i = 1; i <= 40; ++i) {
    t->SetPosition({0, 0, i * 0.2f});
    ctx.Step();
  }
  EXPECT_EQ(trail->positionCount(), 16);  // capped, oldest dropped
  // Index 15 is the newest point: 40 moves of 0.2 end at z = 8.
  EXPECT_FLOAT_EQ(trail->PointAt(15).position.z, 8.0f);
  trail->Clear();
  EXPECT_EQ(trail->positionCount(), 0);
  t->SetPosition({0, 0, 20});
  ctx.Step();
  trail->emitting = false;
  // With emitting off nothing replaces old points, and 0.6 s outlasts their 0.5 s.
  ctx.StepSeconds(0.6f);
  EXPECT_EQ(trail->positionCount(), 0);
}

}  // namespace
