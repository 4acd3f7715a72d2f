#pragma once
// Steering from one finger: reads the primary pointer every frame and turns
// its sideways movement into an offset in world units, scaled so that the
// same fraction of the screen steers the same on every screen width and
// camera height. Registered as Controllers::MyInput by start-up; the vehicle
// subscribes to OnMouseOffsetX.
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/EventList.h"
#include "engine/Math.h"
#include "engine/Reflection.h"

namespace BaseCore {

class MyInput : public Engine::Component {
 public:
  Engine::EventList OnFirstTouch;  // the first press after creation
  Engine::EventList OnTouch;       // every press
  Engine::Event<float> OnMouseOffsetX;
  Engine::Event<> OnMouseButtonUp;
  float Sensitive = 0.01f;  // world units per reference pixel at the game-play height
  float _refScreenWidth = 1080;

  void Start() override;
  void Update() override;

  bool IsTouch() const;
  // Sensitive x this frame's x movement x ControlMult x resolution scale.
  float GetMouseOffsetX() const;
  // This frame's movement of the held pointer, in screen pixels.
  Engine::Vec2 PixelOffset() const { return _offset; }

  static void Reflect(Engine::ClassBuilder<MyInput>& b) {
    b.Field("OnFirstTouch", &MyInput::OnFirstTouch)
        .Field("OnTouch", &MyInput::OnTouch)
        .Field("Sensitive", &MyInput::Sensitive)
        .Field("_refScreenWidth", &MyInput::_refScreenWidth);
  }

 private:
  // _refScreenWidth over the screen's width, computed again when it changes.
  void UpdateResolutionScale();

  Engine::Vec3 _lastPosition{0.0f};
  Engine::Vec2 _offset{0.0f};
  bool _hasFirstTap = false;
  float _resolutionScale = 1;
  int _scaledForWidth = 0;
};

}  // namespace BaseCore
