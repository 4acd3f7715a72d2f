#pragma once
// A button that squeezes when pressed (to 0.95 over 0.1 s, out-cubic) and
// springs back when released or dragged off, in the style chosen by
// buttonAnimType; all on real time, so it works in the pause pop-up. Its
// press handlers replace the button's colour or scale transition; clicks
// still reach onClick as usual.
#include <cstdint>

#include "engine/Object.h"
#include "engine/Reflection.h"
#include "engine/ui/Button.h"

namespace Engine {
class Transform;
struct EnumInfo;
}  // namespace Engine

class ButtonAnimation : public Engine::Button {
 public:
  enum class ButtonAnimationtype : int32_t { None = 0, Elastic = 1, Back = 2 };

  bool _isDown = false;
  Engine::Ref<Engine::Transform> _target;
  ButtonAnimationtype buttonAnimType = ButtonAnimationtype::Elastic;

  void Awake() override;
  void OnPointerDown(const Engine::PointerEventData& e) override;
  void OnPointerUp(const Engine::PointerEventData& e) override;
  void OnPointerExit(const Engine::PointerEventData& e) override;

  static void Reflect(Engine::ClassBuilder<ButtonAnimation>& b);

 private:
  void Release();
};

const Engine::EnumInfo& DescribeEnum(ButtonAnimation::ButtonAnimationtype);
