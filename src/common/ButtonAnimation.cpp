/*
 * Squeezes the button's transform on press and springs it back on release or exit. _isDown links
 * the handlers: a press sets it, and whichever of release or exit comes first clears it, so one
 * press gives one spring back. Both directions run on unscaled time.
 */
#include "common/ButtonAnimation.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/tween/Tween.h"

CD_REGISTER_COMPONENT(ButtonAnimation);

const Engine::EnumInfo& DescribeEnum(ButtonAnimation::ButtonAnimationtype) {
  static const Engine::EnumInfo info =
      Engine::MakeEnumInfo("ButtonAnimationtype", {{"None", 0}, {"Elastic", 1}, {"Back", 2}});
  return info;
}

void ButtonAnimation::Reflect(Engine::ClassBuilder<ButtonAnimation>& b) {
  b.Base<Engine::Button>().Field("buttonAnimType", &ButtonAnimation::buttonAnimType);
}

void ButtonAnimation::Awake() {
  // The base class sets itself up first, since this override replaces its Awake.
  Engine::Button::Awake();
  _target = transform();
}

void ButtonAnimation::OnPointerDown(const Engine::PointerEventData&) {
  _isDown = true;
  Engine::Transform* t = _target.Get();
  if (!t) return;
  Engine::Tween::Kill(t);
  Engine::Tween::Scale(t, 0.95f, 0.1f)->SetEase(Engine::Ease::OutCubic)->SetUpdate(true);
}

void ButtonAnimation::OnPointerUp(const Engine::PointerEventData&) {
  if (_isDown) Release();
}

void ButtonAnimation::OnPointerExit(const Engine::PointerEventData&) {
  if (_isDown) Release();
}

void ButtonAnimation::Release() {
  _isDown = false;
  Engine::Transform* t = _target.Get();
  if (!t) return;
  // A tap shorter than the 0.1 s squeeze arrives here with that tween still running; left alive,
  // it would go on pulling the scale towards 0.95.
  Engine::Tween::Kill(t);
  switch (buttonAnimType) {
    case ButtonAnimationtype::None:
      Engine::Tween::Scale(t, 1.0f, 0.25f)->SetEase(Engine::Ease::OutCubic)->SetUpdate(true);
      break;
    case ButtonAnimationtype::Back:
      Engine::Tween::Scale(t, 1.0f, 0.25f)->SetEase(Engine::Ease::OutBack)->SetUpdate(true);
      break;
    case ButtonAnimationtype::Elastic:
      Engine::Tween::Scale(t, 1.0f, 0.4f)->SetEase(Engine::Ease::OutElastic)->SetUpdate(true);
      break;
  }
}
