#pragma once
// The phone's way into the debug options panel: bind a gesture to Open()
// (the game binds the long press on the menu's version label). Does nothing
// while the debug options are not enabled.
#include "engine/Component.h"
#include "engine/Reflection.h"

namespace Game::UI {

class DebugOptionsButton : public Engine::Component {
 public:
  void Open();

  static void Reflect(Engine::ClassBuilder<DebugOptionsButton>& b) { b.Method("Open", &DebugOptionsButton::Open); }
};

}  // namespace Game::UI
