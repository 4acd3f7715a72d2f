#pragma once
// The boss's name and hit-point bar on the play panel. When the boss fight
// begins (OnBossStart) it writes the boss's name on the banner and over the
// bar and fades the bar in at the top of the screen; from then on the bar
// shows the share of the boss's starting hit points that its blocks still
// hold (BossAI::HitPointsFraction: broken blocks and thorns that came loose
// no longer count), falling smoothly, with a pale trail that follows a
// moment later so each hit's bite shows. When the run ends it fades out.
// While it shows, the objects of _hideWhileShown (the track's progress bar
// and the level caption, whose place it takes) are hidden.
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Reflection.h"

namespace Engine {
class CanvasGroup;
class GameObject;
class Label;
class Slider;
}  // namespace Engine
namespace Game {
class BossAI;
}

class BossHealthBar : public Engine::Component {
 public:
  Engine::Ref<Engine::GameObject> _bar;     // shown during the fight
  Engine::Ref<Engine::CanvasGroup> _group;  // its fade
  Engine::Ref<Engine::Slider> _fill;        // the hit points left
  Engine::Ref<Engine::Slider> _trail;       // optional: follows the fill a moment later
  // Every label that shows the boss's name (over the bar, on the banner).
  std::vector<Engine::Ref<Engine::Label>> _names;
  // Shown again when the bar goes (the track's progress bar and caption).
  std::vector<Engine::Ref<Engine::GameObject>> _hideWhileShown;
  float _fadeSeconds = 0.35f;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void BossStart();
  void GameFinished();
  // Follows `boss` from now (the fight's start; tests call it directly).
  void Show(const Game::BossAI* boss);
  void Hide();
  float Shown() const { return _shown; }  // the fill's value now
  bool IsShowing() const { return _showing; }

  static void Reflect(Engine::ClassBuilder<BossHealthBar>& b);

 private:
  void Apply();
  void ShowOthers(bool on);

  Engine::Ref<Game::BossAI> _boss;
  bool _showing = false;
  float _alpha = 0, _shown = 1, _trailShown = 1, _trailWait = 0;
};
