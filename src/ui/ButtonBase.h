#pragma once
// The game's standard animated button: squeezes to 0.85 over 0.1 s
// (out-cubic) when pressed and springs back to 1 when released or dragged
// off, in the style of buttonAnimType (None 0.25 s out-cubic, Back 0.25 s
// out-back, Elastic 0.4 s out-elastic), all on real time so it works while
// the game is paused. Its press handlers replace the button's own tint or
// scale; clicks still reach onClick. `target` is its own transform.
#include <cstdint>

#include "engine/Object.h"
#include "engine/Reflection.h"
#include "engine/ui/Button.h"

namespace Engine {
class Transform;
struct EnumInfo;
}  // namespace Engine

namespace BaseCore::UI {

class ButtonBase : public Engine::Button {
 public:
  // The press animation (the design spells the type's name so).
  enum class ButtonAnimationtype : int32_t { None = 0, Elastic = 1, Back = 2 };
  static constexpr float kPressedScale = 0.85f;

  bool isDown = false;
  Engine::Ref<Engine::Transform> target;
  ButtonAnimationtype buttonAnimType = ButtonAnimationtype::Elastic;

  void Awake() override;
  void OnPointerDown(const Engine::PointerEventData& e) override;
  void OnPointerUp(const Engine::PointerEventData& e) override;
  void OnPointerExit(const Engine::PointerEventData& e) override;
  // The click sound and haptic, then onClick.
  void OnPointerClick(const Engine::PointerEventData& e) override;

  static void Reflect(Engine::ClassBuilder<ButtonBase>& b);

 private:
  void Release();
};

const Engine::EnumInfo& DescribeEnum(ButtonBase::ButtonAnimationtype);

}  // namespace BaseCore::UI
