#pragma once
// The play panel's moments, while it shows: a power-up gained (OnUpdateBonus
// with a gain) pops a toast with the power-up's icon, name and new level and
// flashes the screen; the boss fight's start (OnBossStart) sounds the boss
// horn, buzzes and shakes the view under the banner; a stage won
// (OnGameWin) pops "STAGE CLEAR!" and plays the win jingle. Each plays its
// sound and its haptic kind through the providers (both follow the user's
// switches).
//
// Lives on Canvas/Play/Feedback; subscribed while enabled. Its animations run
// on real time, so a toast for a power-up picked on the paused choice panel
// plays as the panel closes. Purely visual and audible: play never reads it.
#include <string>

#include "core/BonusType.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Reflection.h"

namespace Engine {
class CanvasGroup;
class GameObject;
class Image;
class Label;
class Transform;
}  // namespace Engine

class PlayFeedback : public Engine::Component {
 public:
  Engine::Ref<Engine::GameObject> _toast;
  Engine::Ref<Engine::CanvasGroup> _toastGroup;
  Engine::Ref<Engine::Image> _toastIcon;
  Engine::Ref<Engine::Label> _toastText;
  Engine::Ref<Engine::Image> _flash;  // full-screen, no presses
  Engine::Ref<Engine::GameObject> _stageClear;
  Engine::Ref<Engine::CanvasGroup> _stageClearGroup;
  float _toastSeconds = 1.4f;
  float _flashAlpha = 0.28f;
  float _flashSeconds = 0.35f;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void UpdateBonus(BaseCore::BonusType type, int currentLevel, int delta);
  void BossStart();
  void GameWin(bool lastStage);

  // What the toast says for a power-up name and its new level (from 0).
  static std::string ToastText(const std::string& name, int newLevel);

  bool IsToastShowing() const { return _toastTime >= 0; }
  bool IsStageClearShowing() const { return _stageClearTime >= 0; }

  static void Reflect(Engine::ClassBuilder<PlayFeedback>& b);

 private:
  void HideAll();
  float _toastTime = -1;
  float _flashTime = -1;
  float _stageClearTime = -1;
};
