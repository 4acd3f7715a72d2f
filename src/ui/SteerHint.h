#pragma once
// The first-run steering hint: a hand sweeping left and right over the track
// with "DRAG TO STEER", shown while a run plays until the player first drags
// sideways (or for _maxSeconds of game time), and hidden while the run is
// paused. The first real drag records it in GameSettings.IsTutorialCompleted
// (stored as "Tutorial" at the next save point), so it shows on the first runs
// only until the player has steered.
//
// Lives on Canvas/Play/SteerHint, so it wakes each time the play panel shows.
// It watches what steers: the touch input's sideways movement of the held
// finger (MyInput), wherever the press began (on the touch panel, or on the
// menu's play button held into the run). Purely visual: its pictures take no
// presses and nothing in play reads it.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Reflection.h"

namespace Engine {
class CanvasGroup;
class GameObject;
class Transform;
}  // namespace Engine

class SteerHint : public Engine::Component {
 public:
  Engine::Ref<Engine::GameObject> _visual;  // shown while the hint is up
  Engine::Ref<Engine::CanvasGroup> _group;  // fades the whole hint
  Engine::Ref<Engine::Transform> _hand;     // sweeps across
  float _sweep = 240;                       // canvas units either side of the centre
  float _period = 1.6f;                     // seconds per full sweep
  float _maxSeconds = 9;                    // game time before it goes by itself
  float _dragToDismiss = 24;                // screen pixels of sideways drag that count as steering

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  // Counts a sideways movement of the held finger (screen pixels).
  void Dragged(float dx);

  bool IsShowing() const { return _state == State::Showing; }

  static void Reflect(Engine::ClassBuilder<SteerHint>& b);

 private:
  enum class State { Hidden, Showing, Leaving };
  void SetAlpha(float a);
  State _state = State::Hidden;
  float _time = 0;
  float _leave = 0;
  float _dragged = 0;
  float _alpha = 0;
};
