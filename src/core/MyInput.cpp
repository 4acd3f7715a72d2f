/*
 * Turns the movement of the held pointer into a steering offset each frame and passes it to
 * subscribers. Update keeps the difference from _lastPosition in _offset, and GetMouseOffsetX
 * applies the scales whenever it is called.
 */
#include "core/MyInput.h"

#include "core/Controllers.h"
#include "core/ICameraRig.h"
#include "engine/Input.h"
#include "engine/Screen.h"

namespace BaseCore {

CD_REGISTER_COMPONENT(MyInput);

void MyInput::Start() { UpdateResolutionScale(); }

void MyInput::UpdateResolutionScale() {
  const int width = Engine::Screen::width();
  _scaledForWidth = width;
  // With the default reference of 1080, a screen 540 pixels wide gives 2, so half as many pixels
  // steer equally far. A width of 0 gives 1 and avoids a division by zero.
  _resolutionScale = width > 0 ? _refScreenWidth / static_cast<float>(width) : 1.0f;
}

bool MyInput::IsTouch() const { return Engine::Input::GetPointer(); }

void MyInput::Update() {
  // The desktop window can be resized: the scale follows the width.
  if (Engine::Screen::width() != _scaledForWidth) UpdateResolutionScale();
  const Engine::Vec2 p2 = Engine::Input::pointerPosition();
  const Engine::Vec3 p(p2.x, p2.y, 0);
  if (Engine::Input::GetPointerDown()) {
    if (!_hasFirstTap) OnFirstTouch.Invoke();
    _hasFirstTap = true;
    OnTouch.Invoke();
    _lastPosition = p;  // the pressing frame moves nothing
  }
  if (Engine::Input::GetPointer()) _offset = Engine::Vec2(p.x - _lastPosition.x, p.y - _lastPosition.y);
  else _offset = Engine::Vec2(0.0f);
  // While nothing is held, subscribers still get an offset of 0 every frame.
  if (OnMouseOffsetX.HasSubscribers()) OnMouseOffsetX.Raise(GetMouseOffsetX());
  _lastPosition = p;
  if (Engine::Input::GetPointerUp()) {
    _offset = Engine::Vec2(0.0f);
    if (OnMouseButtonUp.HasSubscribers()) OnMouseButtonUp.Raise();
  }
}

float MyInput::GetMouseOffsetX() const {
  const ICameraRig* camera = Controllers::CameraRig();
  const float controlMult = camera ? camera->ControlMult() : 1.0f;
  return Sensitive * _offset.x * controlMult * _resolutionScale;
}

}  // namespace BaseCore
