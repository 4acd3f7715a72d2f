/*
 * Switches its own object on and off, with an optional scale tween on popTarget when showing. Show
 * and Hide both kill the target's tweens before setting its scale, so a pop still running cannot
 * overwrite the new value.
 */
#include "engine/ui/PanelSwitch.h"

#include "engine/GameObject.h"
#include "engine/Reflection.h"
#include "engine/Transform.h"
#include "engine/tween/Tween.h"

namespace Engine {

CD_REGISTER_COMPONENT(PanelSwitch);

void PanelSwitch::Reflect(ClassBuilder<PanelSwitch>& b) {
  b.Field("popTarget", &PanelSwitch::popTarget)
      .Field("popFrom", &PanelSwitch::popFrom)
      .Field("popDuration", &PanelSwitch::popDuration)
      .Method("Show", &PanelSwitch::Show)
      .Method("Hide", &PanelSwitch::Hide)
      .Method("Toggle", &PanelSwitch::Toggle);
}

void PanelSwitch::Show() {
  gameObject()->SetActive(true);
  if (Transform* t = popTarget.Get()) {
    Tween::Kill(t);
    // Starting again from popFrom makes the pop replay even if the panel is already showing.
    t->SetLocalScale(Vec3(popFrom, popFrom, 1));
    Tween::Scale(t, Vec3(1), popDuration)->SetEase(Ease::OutBack)->SetUpdate(true);
  }
}

void PanelSwitch::Hide() {
  if (Transform* t = popTarget.Get()) {
    Tween::Kill(t);
    // A pop cut short would otherwise leave the target at an in-between scale.
    t->SetLocalScale(Vec3(1));
  }
  gameObject()->SetActive(false);
}

void PanelSwitch::Toggle() {
  if (gameObject()->activeSelf()) Hide();
  else Show();
}

}  // namespace Engine
