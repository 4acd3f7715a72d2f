#pragma once
// Owns the four full-screen panels (menu, play, lose, win), shows exactly one
// at a time and switches them in answer to the game's events:
//   OnBeginOfLevelCreation -> menu;  OnGameStarted -> play;
//   OnGameLose -> lose panel after 1 s of game time;
//   OnGameWin(last) -> win panel after 0.5 s of real time on the last stage,
//                      otherwise the game controller's NextLevel at once.
// A new level's build cancels a lose or win panel still waiting: it belongs
// to the run before.
// Escape and the phone's Back key go to the panel showing (Panel::OnBack):
// the play panel pauses and continues, the menu closes its pop-up, and
// nothing quits the game.
// One lives on the scene's canvas and registers itself as
// Controllers::MainCanvas on creation. Its FadeIn/FadeOut sequences fade one
// picture on unscaled time (the ads error screen runs them).
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Reflection.h"
#include "engine/Sequence.h"

namespace Engine {
class Image;
}

namespace UI {

class Panel;

class MainCanvasManager : public Engine::Component {
 public:
  Engine::Ref<Panel> _menuPanel;
  Engine::Ref<Panel> _playPanel;
  Engine::Ref<Panel> _losePanel;
  Engine::Ref<Panel> _winPanel;

  // The panel shown last; null until the first switch.
  Panel* activePanel() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // Hides the active panel (if any) and shows `nextPanel`, even when it is
  // the active one: its hooks and enable handlers then run again.
  void SwitchPanel(Panel* nextPanel);

  // Not started: the caller runs them (StartSequence or co_await). The alpha
  // moves by 1/fadeTime per second of real time, so a fade lasts about
  // fadeTime * maxAlfa seconds. FadeOut deactivates the picture at the end.
  Engine::Sequence FadeIn(Engine::Image* image, float fadeTime, float maxAlfa);
  Engine::Sequence FadeOut(Engine::Image* image, float fadeTime, float maxAlfa);
  // The picture's alpha, keeping its red, green and blue.
  static void SetUIAlfa(Engine::Image* image, float alfa);

  static void Reflect(Engine::ClassBuilder<MainCanvasManager>& b);

 private:
  void ShowMainMenu();
  void ShowPlayPanel();
  void ShowLose();
  void ShowWin(bool lastStage);
  Engine::Sequence WaitAndShowLose();
  Engine::Sequence WaitAndShowWin(bool lastStage);

  Engine::Ref<Panel> _activePanel;
};

}  // namespace UI
