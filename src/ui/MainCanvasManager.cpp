#include "ui/MainCanvasManager.h"

#include <utility>

#include "core/Controllers.h"
#include "core/Events.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/Image.h"
#include "game/play/GameController.h"
#include "ui/Panel.h"

namespace UI {

using BaseCore::Events;

CD_REGISTER_COMPONENT(MainCanvasManager);

void MainCanvasManager::Reflect(Engine::ClassBuilder<MainCanvasManager>& b) {
  b.Field("_menuPanel", &MainCanvasManager::_menuPanel)
      .Field("_playPanel", &MainCanvasManager::_playPanel)
      .Field("_losePanel", &MainCanvasManager::_losePanel)
      .Field("_winPanel", &MainCanvasManager::_winPanel);
}

void MainCanvasManager::Awake() {
  BaseCore::Controllers::MainCanvas = this;
  // Each panel is paired with its field name so the warning can say which one is missing. A
  // missing panel does not stop the others; switching to it later just hides the current one.
  const std::pair<const char*, Engine::Ref<Panel>*> panels[] = {
      {"_menuPanel", &_menuPanel}, {"_playPanel", &_playPanel}, {"_losePanel", &_losePanel}, {"_winPanel", &_winPanel}};
  for (const auto& [field, panel] : panels) {
    if (Panel* p = panel->Get()) p->Initialize(this);
    else Engine::Log::Warning("MainCanvasManager on '" + gameObject()->Path() + "': " + field + " is not set");
  }
}

// Each subscription needs its twin in OnDisable, or events would still reach a disabled manager.
void MainCanvasManager::OnEnable() {
  Events::OnBeginOfLevelCreation.Subscribe(this, &MainCanvasManager::ShowMainMenu);
  Events::OnGameStarted.Subscribe(this, &MainCanvasManager::ShowPlayPanel);
  Events::OnGameLose.Subscribe(this, &MainCanvasManager::ShowLose);
  Events::OnGameWin.Subscribe(this, &MainCanvasManager::ShowWin);
}

void MainCanvasManager::OnDisable() {
  Engine::Application::SetIdleScreen(false);
  Events::OnBeginOfLevelCreation.Unsubscribe(this, &MainCanvasManager::ShowMainMenu);
  Events::OnGameStarted.Unsubscribe(this, &MainCanvasManager::ShowPlayPanel);
  Events::OnGameLose.Unsubscribe(this, &MainCanvasManager::ShowLose);
  Events::OnGameWin.Unsubscribe(this, &MainCanvasManager::ShowWin);
}

void MainCanvasManager::Update() {
  // Every panel but the play panel is a still screen, and so is a paused
  // run: the loop slows down and unchanged frames are not drawn again.
  Panel* active = _activePanel.Get();
  const ::Game::GameController* game = BaseCore::Controllers::Game.Get();
  const bool paused = Engine::Time::timeScale() == 0 || (game && game->IsGamePause());
  Engine::Application::SetIdleScreen(!active || active != _playPanel.Get() || paused);
  // The platform maps the phone's Back key to Escape.
  if (!Engine::Input::GetKeyDown(Engine::Key::Escape)) return;
  if (Panel* panel = _activePanel.Get(); panel && panel->gameObject()->activeInHierarchy()) panel->OnBack();
}

Panel* MainCanvasManager::activePanel() const { return _activePanel.Get(); }

void MainCanvasManager::SwitchPanel(Panel* nextPanel) {
  // Hiding comes first, so switching to the panel already shown hides it and shows it again. A
  // null nextPanel leaves none active.
  if (Panel* active = _activePanel.Get()) active->Hide();
  if (nextPanel) nextPanel->Show();
  // Set after Show, so activePanel() still returns the previous panel while Show runs.
  _activePanel = nextPanel;
}

void MainCanvasManager::ShowMainMenu() {
  // A lose or win panel still waiting (a pause held the lose wait, a testers'
  // reload came first) would come up over the new level.
  StopAllSequences();
  SwitchPanel(_menuPanel.Get());
}
void MainCanvasManager::ShowPlayPanel() { SwitchPanel(_playPanel.Get()); }
void MainCanvasManager::ShowLose() { StartSequence(WaitAndShowLose()); }
void MainCanvasManager::ShowWin(bool lastStage) { StartSequence(WaitAndShowWin(lastStage)); }

Engine::Sequence MainCanvasManager::WaitAndShowLose() {
  co_await Engine::WaitSeconds(1.0f);
  SwitchPanel(_losePanel.Get());
}

Engine::Sequence MainCanvasManager::WaitAndShowWin(bool lastStage) {
  if (!lastStage) {
    // An intermediate stage goes on by itself: the reload starts now (it
    // keeps the stage-won moment before its fade) and the next level build
    // brings the menu back through OnBeginOfLevelCreation.
    if (Game::GameController* game = BaseCore::Controllers::Game.Get()) game->NextLevel();
    co_return;
  }
  // Real seconds, unlike the wait before the lose panel, so this also elapses while game time
  // stands still.
  co_await Engine::WaitRealSeconds(0.5f);
  SwitchPanel(_winPanel.Get());
}

void MainCanvasManager::SetUIAlfa(Engine::Image* image, float alfa) {
  if (image) image->color.a = alfa;
}

Engine::Sequence MainCanvasManager::FadeIn(Engine::Image* image, float fadeTime, float maxAlfa) {
  // Held weakly: the picture may be destroyed while the fade waits.
  Engine::Ref<Engine::Image> target(image);
  if (!image) co_return;
  // Cleared before activation so the picture does not appear for a moment at its old alpha.
  SetUIAlfa(image, 0);
  image->gameObject()->SetActive(true);
  float alfa = 0;
  while (alfa < maxAlfa) {
    // fadeTime must be above 0, as it divides the frame time. A 0.25 s fade gains 0.2 in a 0.05 s
    // frame.
    alfa += Engine::Time::unscaledDeltaTime() / fadeTime;
    SetUIAlfa(target.Get(), alfa);
    co_await Engine::EndOfFrame();
    // Tested straight after each wait, the point at which the picture may have gone.
    if (!target) co_return;
  }
  SetUIAlfa(target.Get(), maxAlfa);
}

Engine::Sequence MainCanvasManager::FadeOut(Engine::Image* image, float fadeTime, float maxAlfa) {
  Engine::Ref<Engine::Image> target(image);
  if (!image) co_return;
  if (!image->gameObject()->activeInHierarchy()) image->gameObject()->SetActive(true);
  SetUIAlfa(image, maxAlfa);
  float alfa = maxAlfa;
  while (alfa > 0) {
    // Falls by one full unit per fadeTime, so starting from a maxAlfa of 0.5 takes half of it.
    alfa -= Engine::Time::unscaledDeltaTime() / fadeTime;
    SetUIAlfa(target.Get(), alfa);
    co_await Engine::EndOfFrame();
    if (!target) co_return;
  }
  SetUIAlfa(target.Get(), 0);
  // Dereferenced without a test because the loop has already left if the picture was destroyed.
  target->gameObject()->SetActive(false);
}

}  // namespace UI
