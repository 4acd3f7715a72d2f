/*
 * Animates a button's scale with tweens: a press shrinks it, and letting go or dragging off
 * restores it through Release. The flag isDown links the handlers, so each press is released once,
 * whichever of the two events comes first.
 */
#include "ui/ButtonBase.h"

#include "services/Feedback.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/tween/Tween.h"

namespace BaseCore::UI {

CD_REGISTER_COMPONENT(ButtonBase);

const Engine::EnumInfo& DescribeEnum(ButtonBase::ButtonAnimationtype) {
  static const Engine::EnumInfo info =
      Engine::MakeEnumInfo("ButtonAnimationtype", {{"None", 0}, {"Elastic", 1}, {"Back", 2}});
  return info;
}

void ButtonBase::Reflect(Engine::ClassBuilder<ButtonBase>& b) {
  b.Base<Engine::Button>().Field("buttonAnimType", &ButtonBase::buttonAnimType);
}

void ButtonBase::Awake() {
  // The base class still needs its own set-up, since this override replaces it.
  Engine::Button::Awake();
  target = transform();
}

void ButtonBase::OnPointerDown(const Engine::PointerEventData&) {
  isDown = true;
  Engine::Transform* t = target.Get();
  if (!t) return;
  // Ends a release that is still running, so that two tweens do not pull the same scale in
  // different directions.
  Engine::Tween::Kill(t);
  Engine::Tween::Scale(t, kPressedScale, 0.1f)->SetEase(Engine::Ease::OutCubic)->SetUpdate(true);
}

void ButtonBase::OnPointerClick(const Engine::PointerEventData& e) {
  // Only the feedback is guarded here; the base handler receives the click in either case.
  if (IsInteractable()) Feedback::Click();
  Engine::Button::OnPointerClick(e);
}

void ButtonBase::OnPointerUp(const Engine::PointerEventData&) {
  if (isDown) Release();
}

void ButtonBase::OnPointerExit(const Engine::PointerEventData&) {
  if (isDown) Release();
}

void ButtonBase::Release() {
  // Cleared before the target check, so the press ends even when there is nothing to animate.
  isDown = false;
  Engine::Transform* t = target.Get();
  if (!t) return;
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

}  // namespace BaseCore::UI
