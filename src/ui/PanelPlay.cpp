/*
 * Shows the boss banner for a time and then changes the camera's orientation, and passes Back on
 * to the pause control. The boss event is heard only while the panel is enabled.
 */
#include "ui/PanelPlay.h"

#include "core/Controllers.h"
#include "core/Events.h"
#include "core/OrientationType.h"
#include "engine/GameObject.h"
#include "game/play/CameraController.h"
#include "ui/PausePanel.h"

CD_REGISTER_COMPONENT(PanelPlay);

void PanelPlay::Reflect(Engine::ClassBuilder<PanelPlay>& b) {
  b.Base<UI::Panel>().Field("_bossPanel", &PanelPlay::_bossPanel).Method("ShowBossStart", &PanelPlay::ShowBossStart);
}

void PanelPlay::OnEnable() { BaseCore::Events::OnBossStart.Subscribe(this, &PanelPlay::ShowBossStart); }
void PanelPlay::OnDisable() { BaseCore::Events::OnBossStart.Unsubscribe(this, &PanelPlay::ShowBossStart); }

void PanelPlay::OnShowed() {
  UI::Panel::OnShowed();
  // Clears a banner left active by an earlier showing.
  if (Engine::GameObject* banner = _bossPanel.Get()) banner->SetActive(false);
}

bool PanelPlay::OnBack() {
  PausePanel* pause = gameObject()->GetComponentInChildren<PausePanel>();
  // Without a pause control among the children, Back is reported as not handled.
  return pause && pause->Back();
}

void PanelPlay::ShowBossStart() { StartSequence(BossStartSequence()); }

Engine::Sequence PanelPlay::BossStartSequence() {
  if (Engine::GameObject* banner = _bossPanel.Get()) banner->SetActive(true);
  co_await Engine::WaitSeconds(2.0f);
  // The banner and camera are looked up after the wait, since either may have gone in those 2 s.
  if (Engine::GameObject* banner = _bossPanel.Get()) banner->SetActive(false);
  if (Game::CameraController* camera = BaseCore::Controllers::Camera.Get())
    camera->SetOrientation(BaseCore::OrientationType::Boss);
}
