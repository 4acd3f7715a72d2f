#pragma once
// The game's springy button. Its scale rides a damped spring towards a
// target: 1 at rest (or a sine pulse while alwaysPulse is set), _pressedScale
// while held. Jump() kicks the spring. A press held for longPressTime seconds
// of game time fires onLongPress; a release over it fires onClick (a long
// press released over the button gets both). Wide buttons swell less across
// than up; tall ones the other way round (the ratio is measured once, on the
// first frame the rectangle has a size).
//
// Needs a raycast-target picture on its object. onClick / onLongPress bind in
// data like a Button's. The menu panel drives alwaysPulse, the currency
// display calls Jump.
#include "engine/EventList.h"
#include "engine/Reflection.h"
#include "engine/Sequence.h"
#include "engine/ui/PointerHandler.h"

namespace Engine {
class RectTransform;
}

class BlobButton : public Engine::PointerHandler {
 public:
  float longPressTime = 1;
  bool enableInputs = true;
  bool pressed = false;
  bool pressing = false;
  bool longPress = false;  // kept for the designer; nothing reads it
  Engine::EventList onClick;
  Engine::EventList onLongPress;

  float _rigidity = 15;
  float _damping = 0.3f;
  float _startScale = 1;
  float _minScale = 0.8f;
  float _maxScale = 1.2f;
  float _pressedScale = 1.1f;
  float _startJumpSpeed = 10;
  float _pulseAmplitude = 0.1f;
  float _pulseFrequency = 5;
  bool unscaledTime = false;
  bool jumpOnEnable = false;
  bool alwaysPulse = false;
  bool _uniformScale = false;

  void Jump() { _scaleSpeed = _startJumpSpeed; }
  void SetPulse(bool enabled) { alwaysPulse = enabled; }

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnPointerDown(const Engine::PointerEventData& e) override;
  void OnPointerUp(const Engine::PointerEventData& e) override;
  void OnPointerExit(const Engine::PointerEventData& e) override;
  void OnPointerClick(const Engine::PointerEventData& e) override;

  // The spring's state, for tests and tools.
  float currentScaleY() const { return _currentScaleY; }
  float scaleSpeed() const { return _scaleSpeed; }
  float needScale() const { return _needScale; }

  static void Reflect(Engine::ClassBuilder<BlobButton>& b);

 private:
  void OnLongPress();
  Engine::Sequence LongPressAfter(float seconds);
  void CancelLongPress();

  float _needScale = 1;
  float _ratio = 1;
  float _currentScaleX = 0;
  float _currentScaleY = 0;
  float _scaleSpeed = 0;
  float _scaleForce = 0;
  bool _setRatio = false;
  [[maybe_unused]] bool _moving = false;  // kept for the designer; nothing reads it
  Engine::Ref<Engine::RectTransform> _rect;
  Engine::SequenceHandle _longPressCall;
};
