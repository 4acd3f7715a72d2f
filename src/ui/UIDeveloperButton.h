#pragma once
// The developer button: opens and closes the developer panel (level
// selection, test value). Play is paused while the panel is open, through the
// game controller's pause flag. Whether the button ships is decided by a
// DebugBuildOnly on its object.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Reflection.h"

namespace Engine {
class GameObject;
}

namespace Game::UI {

class UIDeveloperButton : public Engine::Component {
 public:
  Engine::Ref<Engine::GameObject> _panel;

  // Flips the panel, then sets the pause flag to whether it is now open.
  void ClickButton();

  static void Reflect(Engine::ClassBuilder<UIDeveloperButton>& b);
};

}  // namespace Game::UI
