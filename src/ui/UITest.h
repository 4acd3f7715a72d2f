#pragma once
// Developer screen: edits the settings' test value (GameSettings::Test) with
// two arrow buttons, within 0 to 80, and shows it as a whole number from the
// first frame and after each press. Nothing stores the value.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Reflection.h"

namespace Engine {
class Label;
}

namespace Game::UI {

class UITest : public Engine::Component {
 public:
  static constexpr int kMin = 0;
  static constexpr int kMax = 80;

  Engine::Ref<Engine::Label> text;

  void Start() override;
  // Lowers the value by 1 when it is above 0.
  void PressButtonLeft();
  // Raises it by 1 when it is below 80.
  void PressButtonRight();

  static void Reflect(Engine::ClassBuilder<UITest>& b);

 private:
  void Show();
};

}  // namespace Game::UI
