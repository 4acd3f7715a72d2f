// The camera rig: following the vehicle, placements and their transition,
// the shake, and the constant-width view.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/CameraConstantWidth.h"
#include "common/CameraShake.h"
#include "core/App.h"
#include "core/CameraSettings.h"
#include "core/Controllers.h"
#include "core/GameTestContext.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"
#include "game/play/CameraController.h"
#include "game/play/GameController.h"
#include "game/play/Player.h"

using namespace BaseCore;

namespace {

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx.runtime().LoadScene("Main");
    ctx.StepSeconds(0.5f);
    rig = Controllers::Camera.Get();
    ASSERT_NE(rig, nullptr);
    camera = rig->_camera->transform();
  }
  TestKit::GameTestContext ctx;
  Game::CameraController* rig = nullptr;
  Engine::Transform* camera = nullptr;
};

TEST_F(CameraTest, RigSitsOnTheVehicleBeforeARunAndEasesDuringIt) {
  Game::Player* player = Controllers::Player.Get();
  player->BodyTransform()->SetPosition({1.5f, 0.4f, 7});
  ctx.Step();
  // No side move yet: x is 0; the height is drawn to 0.
  EXPECT_EQ(rig->transform()->position(), Engine::Vec3(0, 0, 7));
  rig->EnableSideMove();
  ctx.Step();
  EXPECT_EQ(rig->transform()->position(), Engine::Vec3(1.5f, 0, 7));

  Controllers::Game->SetIsGameStarted(true);
  rig->_speedFollowing = 6;  // 6 x 1/60: a tenth of the way per frame
  player->BodyTransform()->SetPosition({1.5f, 0, 17});
  ctx.Step();
  EXPECT_NEAR(rig->transform()->position().z, 8.0f, 1e-3f);
  EXPECT_NEAR(rig->LastOffset.z, 1.0f, 1e-3f);
  rig->_speedFollowing = 600;  // clamps to the whole way
  ctx.Step();
  EXPECT_NEAR(rig->transform()->position().z, 17.0f, 1e-4f);
  Controllers::Game->SetIsGameStarted(false);
}

TEST_F(CameraTest, TransitionsArriveExactlyAndRestartFromWhereTheCameraIs) {
  const Orientation& play = App::CameraSettings()->GamePlayOrientation;
  const Orientation& boss = App::CameraSettings()->BossOrientation;
  bool arrived = false;
  rig->SetOrientation(OrientationType::GamePlay, [&] { arrived = true; });
  ctx.StepSeconds(play.TransitionTime * 0.5f);
  const Engine::Vec3 midway = camera->localPosition();
  EXPECT_NE(midway, play.Position);
  // A new request stops the first (whose callback never runs) and starts here.
  rig->SetOrientation(OrientationType::Boss);
  ctx.Step();
  EXPECT_LT(glm::distance(camera->localPosition(), midway), glm::distance(boss.Position, midway));
  ctx.StepSeconds(boss.TransitionTime + 0.1f);
  EXPECT_FALSE(arrived);
  EXPECT_EQ(camera->localPosition(), boss.Position);

  // ControlMult: the camera's height over the game-play height.
  rig->Initiation(play);
  camera->SetLocalPosition(play.Position * Engine::Vec3(1, 2, 1));
  EXPECT_NEAR(rig->ControlMult(), 2.0f, 1e-4f);
}

// The transition to a placement is the same in time at 30, 60 and 120 fps,
// and stands still while the clock stands (it used to creep a frame's blend
// on every paused frame, and ran faster the more frames a second).
TEST(CameraFrameRateTest, APlacementsTransitionTakesTheSameTimeAtAnyFrameRateAndHoldsWhilePaused) {
  auto heightAt = [](float fps, bool pauseMidway) {
    TestKit::GameTestContext ctx(1.0f / fps);
    ctx.runtime().LoadScene("Main");
    ctx.StepSeconds(0.5f);
    Game::CameraController* rig = Controllers::Camera.Get();
    Engine::Transform* camera = rig->_camera->transform();
    const Orientation& play = App::CameraSettings()->GamePlayOrientation;
    const Orientation& boss = App::CameraSettings()->BossOrientation;
    rig->Initiation(play);
    rig->SetOrientation(OrientationType::Boss);
    std::vector<float> ys;
    for (float t : {0.1f, 0.2f, 0.3f}) {
      ctx.StepSeconds(0.1f);
      ys.push_back(camera->localPosition().y);
      if (pauseMidway && t == 0.2f) {
        Engine::Time::SetTimeScale(0);
        ctx.Step(30);
        EXPECT_EQ(camera->localPosition().y, ys.back()) << "paused at " << fps << " fps";
        Engine::Time::SetTimeScale(1);
      }
    }
    EXPECT_GT(std::abs(ys.back() - play.Position.y), 0.0f);
    EXPECT_NE(boss.Position.y, play.Position.y);
    return ys;
  };
  const std::vector<float> at60 = heightAt(60, true);
  for (float fps : {30.0f, 120.0f}) {
    const std::vector<float> other = heightAt(fps, false);
    for (size_t i = 0; i < at60.size(); ++i)
      EXPECT_NEAR(other[i], at60[i], 0.05f * std::abs(at60.back() - at60.front()) + 1e-3f)
          << fps << " fps at " << 0.1f * static_cast<float>(i + 1) << " s";
  }
}

TEST_F(CameraTest, ShakeLastsIntensityOverDecayFramesAndRestoresThePose) {
  auto* shake = rig->_cameraShake.Get();
  rig->Initiation(App::CameraSettings()->DefaultOrientation);
  const Engine::Vec3 origin = camera->localPosition();
  rig->Shake();  // 0.03 / 0.002: 15 frames of shaking
  int frames = 0;
  while (shake->IsShaking() && frames < 100) {
    ctx.Step();
    ++frames;
  }
  EXPECT_GE(frames, 15);
  EXPECT_LE(frames, 17);
  EXPECT_EQ(camera->localPosition(), origin);
}

// Trauma is capped at 1 and falls away; its offset is on the camera only
// between putting it on for drawing and the end of the frame, so after every
// frame (where play reads the camera) the pose is exactly the rig's.
TEST_F(CameraTest, TraumaShakesOnlyTheDrawnFrameAndSettles) {
  auto* shake = rig->_cameraShake.Get();
  rig->Initiation(App::CameraSettings()->DefaultOrientation);
  const Engine::Vec3 origin = camera->localPosition();
  const Engine::Quat turn = camera->localRotation();
  shake->AddTrauma(0.8f);
  shake->AddTrauma(0.8f);
  EXPECT_EQ(shake->Trauma(), 1.0f);
  shake->AddTrauma(-5);  // nothing takes trauma away but time
  EXPECT_EQ(shake->Trauma(), 1.0f);
  bool moved = false;
  for (int i = 0; i < 10; ++i) {
    ctx.Step();
    EXPECT_EQ(camera->localPosition(), origin);
    EXPECT_EQ(camera->localRotation(), turn);
    // What the renderer sees this frame.
    shake->ApplyOffset();
    moved = moved || glm::length(camera->localPosition() - origin) > 1e-3f;
    EXPECT_LE(glm::length(camera->localPosition() - origin), shake->_maxOffset * 1.5f);
    shake->RemoveOffset();
    EXPECT_EQ(camera->localPosition(), origin);
  }
  EXPECT_TRUE(moved);
  ctx.StepSeconds(0.7f);  // 1 / 1.6 per second
  EXPECT_FALSE(shake->IsShaking());
  EXPECT_EQ(camera->localPosition(), origin);
}

TEST_F(CameraTest, ConstantWidthWidensANarrowScreen) {
  auto* cam = rig->_camera.Get();
  auto* width = cam->gameObject()->GetComponent<CameraConstantWidth>();
  ASSERT_NE(width, nullptr);
  // The field of view the designer gave the camera in the scene.
  nlohmann::json scene;
  Engine::Assets::ReadJson("scenes/Main.json", scene);
  float designerFov = 0;
  for (const auto& o : scene["objects"])
    if (o.value("name", "") == "CameraRig")
      for (const auto& c : o["children"][0]["components"])
        if (c["type"] == "Camera") designerFov = c["fieldOfView"].get<float>();
  ASSERT_GT(designerFov, 0.0f);

  // At the design aspect the view is the designer's.
  const float designAspect = width->DefaultResolution.x / width->DefaultResolution.y;
  cam->SetAspect(designAspect);
  width->ApplySize();
  EXPECT_NEAR(cam->fieldOfView, designerFov, 0.01f);
  // A point on the right edge of that view, 10 units ahead.
  const Engine::Vec3 edge = cam->ViewportToWorldPoint(Engine::Vec3(1.0f, 0.5f, 10.0f));

  // On taller, narrower phones the view widens so that the point stays on
  // the edge, neither cropped off nor moved inwards; the height is free.
  for (const float aspect : {1080.0f / 2340.0f, 720.0f / 1600.0f, designAspect}) {
    cam->SetAspect(aspect);
    width->ApplySize();
    EXPECT_NEAR(cam->WorldToViewportPoint(edge).x, 1.0f, 1e-3f) << "aspect " << aspect;
    if (aspect < designAspect) {
      EXPECT_GT(cam->fieldOfView, designerFov) << "aspect " << aspect;
    }
  }
  cam->ResetAspect();
}

}  // namespace
