#pragma once
// Developer panel buttons that move through the levels via the game
// controller: left = PrevLevel (custom level off, reload the level the
// progression points at), centre = BaseLevel (the custom level, reload),
// right = NextLevel (advance the progression, reload).
#include "engine/Component.h"
#include "engine/Reflection.h"

namespace Game::UI {

class UILevelSelection : public Engine::Component {
 public:
  void PressButtonLeft();
  void PressButtonCenter();
  void PressButtonRight();

  static void Reflect(Engine::ClassBuilder<UILevelSelection>& b);
};

}  // namespace Game::UI
