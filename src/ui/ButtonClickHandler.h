#pragma once
// A click target that does nothing, for buttons whose only effect is their
// own animation or sound.
#include "engine/Component.h"
#include "engine/Reflection.h"

namespace Game::UI {

class ButtonClickHandler : public Engine::Component {
 public:
  void Click() {}

  static void Reflect(Engine::ClassBuilder<ButtonClickHandler>& b) { b.Method("Click", &ButtonClickHandler::Click); }
};

}  // namespace Game::UI
