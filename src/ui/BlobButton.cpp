/*
 * Runs a button's scale as a spring that is stepped once per frame. The pointer handlers never
 * touch the scale themselves: they move the target, _needScale, and start or stop the long-press
 * sequence. Update then works out speed and position from that target and writes the result to the
 * transform. OnEnable puts all of this state back to rest, so a button that was hidden in
 * mid-swing starts afresh.
 */
#include "ui/BlobButton.h"

#include "services/Feedback.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/RectTransform.h"

CD_REGISTER_COMPONENT(BlobButton);

void BlobButton::Reflect(Engine::ClassBuilder<BlobButton>& b) {
  b.Field("longPressTime", &BlobButton::longPressTime)
      .Field("enableInputs", &BlobButton::enableInputs)
      .Field("onClick", &BlobButton::onClick)
      .Field("onLongPress", &BlobButton::onLongPress)
      .Field("_rigidity", &BlobButton::_rigidity)
      .Field("_damping", &BlobButton::_damping)
      .Field("_startScale", &BlobButton::_startScale)
      .Field("_minScale", &BlobButton::_minScale)
      .Field("_maxScale", &BlobButton::_maxScale)
      .Field("_pressedScale", &BlobButton::_pressedScale)
      .Field("_startJumpSpeed", &BlobButton::_startJumpSpeed)
      .Field("_pulseAmplitude", &BlobButton::_pulseAmplitude)
      .Field("_pulseFrequency", &BlobButton::_pulseFrequency)
      .Field("unscaledTime", &BlobButton::unscaledTime)
      .Field("jumpOnEnable", &BlobButton::jumpOnEnable)
      .Field("alwaysPulse", &BlobButton::alwaysPulse)
      .Field("_uniformScale", &BlobButton::_uniformScale)
      .Method("Jump", &BlobButton::Jump)
      .Method("SetPulse", &BlobButton::SetPulse);
}

void BlobButton::Awake() { _rect = GetComponent<Engine::RectTransform>(); }

void BlobButton::Start() { _currentScaleY = _startScale; }

void BlobButton::OnEnable() {
  pressed = false;
  pressing = false;
  _currentScaleY = _startScale;
  _needScale = 1;
  _scaleSpeed = 0;
  transform()->SetLocalScale(Engine::Vec3(_startScale, _startScale, 1));
  // Must follow the reset of the speed above, which would otherwise wipe out the kick.
  if (jumpOnEnable) _scaleSpeed = _startJumpSpeed;
}

void BlobButton::OnDisable() { _currentScaleY = _startScale; }

void BlobButton::OnPointerDown(const Engine::PointerEventData&) {
  if (!enableInputs) return;
  pressing = true;
  _needScale = _pressedScale;
  // Stops a timer left by an earlier press, so at most one long press is pending.
  CancelLongPress();
  _longPressCall = StartSequence(LongPressAfter(longPressTime));
}

void BlobButton::OnPointerClick(const Engine::PointerEventData&) {
  if (!enableInputs) return;
  pressed = true;
  Feedback::Click();
  onClick.Invoke();
}

void BlobButton::OnPointerUp(const Engine::PointerEventData&) {
  CancelLongPress();
  pressing = false;
  _needScale = 1;
}

// Leaving ends only the long press; the button keeps its pressed scale until the pointer goes up.
void BlobButton::OnPointerExit(const Engine::PointerEventData&) { CancelLongPress(); }

void BlobButton::CancelLongPress() {
  StopSequence(_longPressCall);
  _longPressCall = {};
}

Engine::Sequence BlobButton::LongPressAfter(float seconds) {
  co_await Engine::WaitSeconds(seconds);
  // Cleared before the event fires, so a listener that leads to CancelLongPress finds an empty
  // handle and does not stop the sequence it is being called from.
  _longPressCall = {};
  OnLongPress();
}

void BlobButton::OnLongPress() { onLongPress.Invoke(); }

void BlobButton::Update() {
  // With amplitude 0.1 the target swings between 0.9 and 1.1. A held button is left out so that
  // the pulse does not overwrite _pressedScale.
  if (alwaysPulse && !pressing) _needScale = _pulseAmplitude * std::sin(Engine::Time::time() * _pulseFrequency) + 1;

  // The force is added to the speed once per frame, not scaled by the frame
  // time: the spring's feel is tuned per frame.
  const float force = -(_currentScaleY - _needScale) * _rigidity - _scaleSpeed * _damping;
  _scaleForce = force;
  // At rest at 1 with a pressed target of 1.1 and rigidity 15, the first force is 1.5; at a frame
  // time of 0.02 the scale moves by 0.03 to 1.03.
  _scaleSpeed += force;

  const float dt = unscaledTime ? Engine::Time::unscaledDeltaTime() : Engine::Time::deltaTime();
  _currentScaleY += _scaleSpeed * dt;
  if (_currentScaleY < _minScale) _currentScaleY = _minScale;
  if (_currentScaleY > _maxScale) _currentScaleY = _maxScale;

  // The transform is not written until the ratio is known, and the frame that measures it returns
  // too.
  if (!_setRatio) {
    const Engine::RectTransform* rect = _rect.Get();
    if (!rect) return;
    const Engine::Vec2 size = rect->rectSize();
    if (size.x > 0 && size.y > 0) {
      _ratio = size.x / size.y;
      _setRatio = true;
    }
    return;
  }

  if (_uniformScale) {
    _currentScaleX = _currentScaleY;
  } else if (_ratio >= 1) {
    // Only the distance from 1 is divided: at ratio 2 a height of 1.1 gives a width of 1.05.
    _currentScaleX = (_currentScaleY - 1) / _ratio + 1;
  } else {
    // A tall button: the spring's own position is the reduced height.
    _currentScaleX = _currentScaleY;
    _currentScaleY = (_currentScaleY - 1) * _ratio + 1;
  }

  Engine::Transform* t = transform();
  const Engine::Vec3& scale = t->localScale();
  // Skips the write once the scale and the speed have settled to within 0.001.
  if (std::abs(scale.y - _currentScaleY) > 0.001f || std::abs(scale.x - _currentScaleX) > 0.001f ||
      std::abs(_scaleSpeed) > 0.001f)
    t->SetLocalScale(Engine::Vec3(_currentScaleX, _currentScaleY, 1));
}
