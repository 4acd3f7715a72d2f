#pragma once
// Shows and hides its own object from designer-bound buttons (Show, Hide,
// Toggle). With a pop target set, showing pops it in: its scale goes from
// popFrom to 1 with an out-back ease, on real time so it plays while the
// game is paused. Hiding is immediate.
#include "engine/Component.h"

namespace Engine {

template <class T> class ClassBuilder;
class Transform;

class PanelSwitch final : public Component {
 public:
  static void Reflect(ClassBuilder<PanelSwitch>& b);

  Ref<Transform> popTarget;
  float popFrom = 0.6f;
  float popDuration = 0.3f;

  void Show();
  void Hide();
  void Toggle();
};

}  // namespace Engine
