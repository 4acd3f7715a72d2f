// Steering from the pointer: the offset's scaling and the order of the
// press, drag and release notifications.
#include <gtest/gtest.h>

#include "core/App.h"
#include "core/CameraSettings.h"
#include "core/Controllers.h"
#include "core/GameTestContext.h"
#include "core/MyInput.h"
#include "engine/Input.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"
#include "game/play/CameraController.h"

using namespace BaseCore;

namespace {

struct Sink {
  std::vector<float> offsets;
  int ups = 0;
  void Offset(float x) { offsets.push_back(x); }
  void Up() { ++ups; }
};

// The real scene on a screen `width` pixels wide, with the camera held at
// `heightFactor` times the game-play height.
MyInput* Build(TestKit::GameTestContext& ctx, Sink& sink, int width, float heightFactor) {
  Engine::Screen::SetSize(width, width * 16 / 9);
  ctx.runtime().LoadScene("Main");
  ctx.Step();
  auto* camera = Controllers::Camera->_camera.Get();
  Engine::Vec3 p = camera->transform()->localPosition();
  p.y = App::CameraSettings()->GamePlayOrientation.Position.y * heightFactor;
  camera->transform()->SetLocalPosition(p);
  MyInput* input = Controllers::MyInput.Get();
  input->OnMouseOffsetX.Subscribe(&sink, &Sink::Offset);
  input->OnMouseButtonUp.Subscribe(&sink, &Sink::Up);
  return input;
}

class MyInputTest : public ::testing::Test {
 protected:
  void TearDown() override { Engine::Screen::SetSize(540, 960); }
};

TEST_F(MyInputTest, SameFractionOfTheScreenSteersTheSame) {
  struct Row {
    int width;
    float heightFactor;
    float pixels;
    float expected;
  };
  const Row rows[] = {
      {1080, 1, 100, 1.0f},  // the reference: 100 px at the game-play height is 1 unit
      {540, 1, 50, 1.0f},    // half the width, half the pixels
      {2160, 1, 100, 0.5f},  // resolution scale 0.5
      {1080, 2, 100, 2.0f},  // a camera twice as high doubles the offset
  };
  for (const Row& r : rows) {
    TestKit::GameTestContext ctx;
    Sink sink;
    Build(ctx, sink, r.width, r.heightFactor);
    Engine::Input::QueuePress({200, 300});
    ctx.Step();
    ASSERT_FALSE(sink.offsets.empty());
    EXPECT_NEAR(sink.offsets.back(), 0.0f, 1e-6f) << "the pressing frame moves nothing";
    Engine::Input::QueueMove({200 + r.pixels, 340});  // vertical movement does not steer
    ctx.Step();
    EXPECT_NEAR(sink.offsets.back(), r.expected, 1e-3f) << r.width << " x" << r.heightFactor;
    ctx.Step();  // held still
    EXPECT_NEAR(sink.offsets.back(), 0.0f, 1e-6f);
    Engine::Input::QueueRelease({200 + r.pixels, 340});
    ctx.Step();
  }
}

TEST_F(MyInputTest, AResizedWindowSteersByItsNewWidth) {
  // The same drag of a tenth of the screen steers alike before and after
  // the desktop window is resized to twice its width.
  TestKit::GameTestContext ctx;
  Sink sink;
  Build(ctx, sink, 1080, 1);
  for (int width : {1080, 2160}) {
    Engine::Screen::SetSize(width, width * 16 / 9);
    const float tenth = static_cast<float>(width) / 10;
    Engine::Input::QueuePress({200, 300});
    ctx.Step();
    Engine::Input::QueueMove({200 + tenth, 300});
    ctx.Step();
    EXPECT_NEAR(sink.offsets.back(), 1.08f, 1e-3f) << width;
    Engine::Input::QueueRelease({200 + tenth, 300});
    ctx.Step();
  }
}

TEST_F(MyInputTest, PressAndReleaseInOneFrame) {
  TestKit::GameTestContext ctx;
  Sink sink;
  Build(ctx, sink, 1080, 1);
  Engine::Input::QueuePress({100, 100});
  Engine::Input::QueueRelease({180, 100});
  ctx.Step();
  EXPECT_EQ(sink.ups, 1);
  EXPECT_NEAR(sink.offsets.back(), 0.0f, 1e-6f);
}

}  // namespace
