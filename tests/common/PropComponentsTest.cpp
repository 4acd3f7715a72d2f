// The small components designers put on props and effects: spin, follower,
// timed and particle self-removal, the shadow switch and the link opener.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestContext.h"
#include "common/Follower.h"
#include "common/Hyperlinks.h"
#include "common/LightController.h"
#include "common/RotateObjectAnimation.h"
#include "core/GameTestContext.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"

using Engine::Vec3;

namespace {

// Each test gets a fresh context with the default step of 1/60 s, so 0.25 s is 15 frames.
class PropComponentsTest : public ::testing::Test {
 protected:
  Engine::GameObject* Obj(const std::string& path) { return ctx.scene().Find(path); }
  TestKit::TestContext ctx;
};

// Equal minimum and maximum durations leave nothing to chance: 360 degrees in 1 s. After 0.25 s
// that is 90 degrees, and one second later 450, which is the same pose. A frame turns 6 degrees,
// so the tolerance of 2 would catch a single frame too many or too few.
TEST_F(PropComponentsTest, SpinTurnsByTheDrawnAngleBeyond360AndStopsWhenDisabled) {
  ctx.Load(R"({"objects": [{"name": "Coin", "components": [{"type": "RotateObjectAnimation",
    "_minDuration": 1, "_maxDuration": 1, "_angles": [[0, 360, 0]]}]}]})");
  Engine::Transform* t = Obj("Coin")->transform();
  ctx.StepSeconds(0.25f);
  EXPECT_NEAR(Engine::Angle(t->localRotation(), Engine::Euler(0, 90, 0)), 0.0f, 2.0f);
  ctx.StepSeconds(1.0f);  // incremental: past a full turn it keeps going
  EXPECT_NEAR(Engine::Angle(t->localRotation(), Engine::Euler(0, 90, 0)), 0.0f, 2.0f);
  Obj("Coin")->SetActive(false);
  // Read after switching the object off, then compared exactly: even a tiny turn in the next 0.3 s
  // would fail.
  const Engine::Quat stopped = t->localRotation();
  ctx.StepSeconds(0.3f);
  EXPECT_EQ(t->localRotation(), stopped);
}

// The offset is the follower's start position minus the target's: (0, 5, -3) for Lerp and (0, 0,
// -3) for Towards. With the target at (2, 10, 20), Lerp would end at (2, 15, 17), but its frozen y
// stays 5.
TEST_F(PropComponentsTest, FollowerKeepsItsOffsetOnFreeAxesOnly) {
  ctx.Load(R"({"objects": [
    {"name": "Target", "position": [0, 0, 0]},
    {"name": "Lerp", "position": [0, 5, -3], "components": [{"type": "Follower", "_targetFollow": "Target",
      "_speedFollow": 1000, "_freezY": true}]},
    {"name": "Towards", "position": [0, 0, -3], "components": [{"type": "Follower", "_targetFollow": "Target",
      "_typeMovement": "MoveTowards", "_speedFollow": 6}]}]})");
  ctx.Step();  // the followers take their offsets
  Obj("Target")->transform()->SetPosition(Vec3(2, 10, 20));
  ctx.Step();
  // Lerp at a speed beyond one frame lands at once; y is frozen.
  EXPECT_NEAR(glm::distance(Obj("Lerp")->transform()->position(), Vec3(2, 5, 17)), 0.0f, 1e-4f);
  // MoveTowards goes at most speed x dt per frame.
  const Vec3 p = Obj("Towards")->transform()->position();
  // 6 units per second at 1/60 s is 0.1 units for this one frame.
  EXPECT_NEAR(glm::distance(p, Vec3(0, 0, -3)), 6 * ctx.dt(), 1e-4f);
  // The way to (2, 10, 17) is about 22.4 units, or 3.7 s at speed 6, so 6 s leaves ample time to
  // arrive and shows that it does not overshoot.
  ctx.StepSeconds(6.0f);
  EXPECT_NEAR(glm::distance(Obj("Towards")->transform()->position(), Vec3(2, 10, 17)), 0.0f, 1e-4f);
}

// The first step takes the offset from the camera: 60 - (-6) = 66 along z. With the camera at z 44
// the area belongs at 110, while the frozen x and y ignore the camera's move to x 3.
TEST_F(PropComponentsTest, FollowerWithoutATargetCanTravelWithTheMainCamera) {
  ctx.Load(R"({"objects": [
    {"name": "Cam", "tag": "MainCamera", "position": [0, 7, -6], "components": [{"type": "Camera"}]},
    {"name": "Area", "position": [0, 0, 60], "components": [{"type": "Follower", "_followMainCamera": true,
      "_speedFollow": 1000, "_freezX": true, "_freezY": true}]}]})");
  ctx.Step();
  Obj("Cam")->transform()->SetPosition(Vec3(3, 7, 44));
  ctx.Step();
  EXPECT_NEAR(glm::distance(Obj("Area")->transform()->position(), Vec3(0, 0, 110)), 0.0f, 1e-3f);
}

// The checks fall at 0.2, 0.45, 0.55 and 2.55 s in total. The burst's particles live 0.3 s, so it
// is gone by the second check; the timed object, due at 0.5 s, must survive that one and be gone
// by the third.
TEST_F(PropComponentsTest, TimedAndParticleSelfRemoval) {
  ctx.Load(R"({"objects": [
    {"name": "Timed", "components": [{"type": "DestroyObjectInTime", "_delay": 0.5}]},
    {"name": "Burst", "components": [{"type": "ParticleBurst", "burstCount": 5, "minLifetime": 0.3,
      "maxLifetime": 0.3, "playOnAwake": true}, {"type": "ParticlesAutoDestroy"}]},
    {"name": "Looping", "components": [{"type": "ParticleBurst", "looping": true, "emissionRate": 20,
      "playOnAwake": true}, {"type": "ParticlesAutoDestroy"}]}]})");
  ctx.StepSeconds(0.2f);
  EXPECT_NE(Obj("Burst"), nullptr);  // particles still alive
  ctx.StepSeconds(0.25f);
  EXPECT_EQ(Obj("Burst"), nullptr);
  EXPECT_NE(Obj("Timed"), nullptr);
  ctx.StepSeconds(0.1f);
  EXPECT_EQ(Obj("Timed"), nullptr);
  ctx.StepSeconds(2.0f);
  EXPECT_NE(Obj("Looping"), nullptr);  // an effect that never ends stays
}

// The limit lies between 1499 and 1500, both of which are tried. A size of 0 counts as unknown and
// keeps the shadows on.
TEST(LightControllerTest, WeakDevicesLoseShadows) {
  struct Case {
    int memory;
    bool shadows;
  };
  const Case cases[] = {{1024, false}, {1499, false}, {1500, true}, {8000, true}, {0, true}};  // 0: unknown
  for (const Case& c : cases) {
    // Set before the scene is loaded, so the controller finds this case's size whenever it reads
    // it.
    Engine::Application::SetSystemMemorySizeOverride(c.memory);
    TestKit::TestContext ctx;
    ctx.Load(R"({"objects": [{"name": "Sun", "components": [{"type": "Light"}, {"type": "LightController"}]}]})");
    EXPECT_EQ(Engine::Light::main()->shadows, c.shadows) << c.memory;
    // Switches against what the device's memory decided, in both directions, so the manual switch
    // is shown to win over it.
    EXPECT_TRUE(Toolbox::LightController::SetShadows(!c.shadows));
    EXPECT_EQ(Toolbox::LightController::ShadowsOn(), !c.shadows);
  }
  // The override is static and would carry over into later tests. It is reset with -1 because 0 is
  // a value of its own, the unknown size.
  Engine::Application::SetSystemMemorySizeOverride(-1);
}

// Loads the real Main scene instead of a snippet, so it also fails if the scene's sun loses its
// LightController. The two sizes lie on either side of the limit.
TEST(LightControllerTest, TheGamesSunLosesItsShadowsOnAWeakDevice) {
  for (int memory : {1024, 4096}) {
    Engine::Application::SetSystemMemorySizeOverride(memory);
    TestKit::GameTestContext ctx;
    ctx.runtime().LoadScene("Main");
    const Engine::Light* sun = Engine::Light::main();
    ASSERT_TRUE(sun);
    EXPECT_EQ(sun->gameObject()->name(), "Sun");
    EXPECT_EQ(sun->shadows, memory >= Toolbox::LightController::kMinMemoryForShadows) << memory;
  }
  Engine::Application::SetSystemMemorySizeOverride(-1);
}

// Puts a recording handler in place of the system's opener: no browser starts during the test, and
// `opened` holds just the addresses that got through.
class HyperlinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Application::SetOpenURLHandler([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
    links = ctx.scene().CreateObject("Links")->AddComponent<Toolbox::Hyperlinks>();
  }
  // The handler captures this fixture, so it must be removed before the fixture is destroyed.
  void TearDown() override { Engine::Application::SetOpenURLHandler(nullptr); }
  TestKit::TestContext ctx;
  Toolbox::Hyperlinks* links = nullptr;
  std::vector<std::string> opened;
};

// The accepted addresses cover what a simple check might refuse: a query and fragment, an
// upper-case scheme, a port, a percent escape and an IPv6 host in brackets.
TEST_F(HyperlinksTest, OnlyWellFormedWebAddressesReachTheOpener) {
  const char* good[] = {"https://example.com", "http://example.com/privacy?lang=en#top",
                        "HTTPS://Example.COM:8443/a%20b", "https://[2001:db8::1]/"};
  for (const char* url : good) EXPECT_TRUE(links->OpenHyperlinks(url)) << url;
  EXPECT_EQ(opened.size(), std::size(good));

  const char* bad[] = {
      "file:///etc/passwd",
      "javascript:alert(1)",
      "mailto:someone@example.com",
      "ftp://example.com",
      "example.com",  // no scheme
      "https:example.com",
      "https://",
      "https:///path",  // no host
      "https://exa mple.com",
      "https://example.com/\"; rm -rf ~",
      "https://example.com/\n",
      "https://example.com/%zz",
      "https://user@example.com",
      "https://-bad.example",
      "https://example.com:",
      "https://example.com:99999x",
      "",
  };
  // These go through IsOpenable alone, which must also give a reason for each refusal;
  // OpenHyperlinks is tried on two refused addresses below.
  for (const char* url : bad) {
    std::string reason;
    EXPECT_FALSE(Toolbox::Hyperlinks::IsOpenable(url, &reason)) << url;
    EXPECT_FALSE(reason.empty()) << url;
  }
  // Keeps the expected warnings out of the test output; the capture below still receives them.
  Engine::Log::SetQuiet(true);
  {
    Engine::LogCapture log;
    EXPECT_FALSE(links->OpenHyperlinks("file:///etc/passwd"));
    EXPECT_FALSE(links->OpenHyperlinks("https://bad host\x1b[2J"));
    // One line for each refused call, in call order: index 0 is the file address, index 1 the host
    // with the escape character.
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0].level, Engine::LogLevel::Warning);
    EXPECT_NE(log.Lines()[0].text.find("only http and https"), std::string::npos);
    EXPECT_EQ(log.Lines()[1].text.find('\x1b'), std::string::npos);  // the control is not written out
  }
  Engine::Log::SetQuiet(false);
  EXPECT_EQ(opened.size(), std::size(good));  // nothing refused was opened
}

}  // namespace
