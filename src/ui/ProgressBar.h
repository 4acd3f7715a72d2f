#pragma once
// The play panel's progress bar: how far the vehicle has come along the
// current level (the slider, refreshed every third frame) and where the
// power-up offers come (one marker along the track at each distance the boost
// manager planned, taking the passed colour once the vehicle is past it). It
// binds to the level and the plan that exist when it is enabled; the play
// panel is shown again for every run, so each run rebinds it.
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Reflection.h"

namespace Engine {
class RectTransform;
class Slider;
class Label;
class Transform;
}  // namespace Engine
namespace Game {
class Level;
}

class ProgressBar : public Engine::Component {
 public:
  Engine::Ref<Engine::RectTransform> _progressLine;  // designer field "_ProgressLine"
  Engine::Ref<Engine::Slider> _slider;
  Engine::Ref<Engine::Label> _distanceText;
  bool _showDistance = false;
  std::vector<Engine::Ref<Engine::RectTransform>> _bonusPoints;
  Engine::Color _bonusAheadColor{1, 1, 1, 1};   // a marker still ahead
  Engine::Color _bonusPassedColor{1, 1, 1, 1};  // a marker the vehicle has passed
  Engine::Ref<Engine::Transform> _startPoint;
  // For the designer; no behaviour reads them.
  Engine::Ref<Engine::RectTransform> _progressPoint;
  Engine::Ref<Engine::Label> _textLevel;
  bool _showLevel = false;
  Engine::Ref<Engine::Transform> _endPoint;

  void OnEnable() override;
  void Update() override;

  float percent() const { return _percent; }
  // Markers placed for this run and how many of them are passed.
  int BonusMarkers() const { return static_cast<int>(_bonusDistances.size()); }
  int BonusMarkersPassed() const { return _bonusPassed; }

  static void Reflect(Engine::ClassBuilder<ProgressBar>& b);

 private:
  void Initiation();
  void UpdateProgress();

  Engine::Ref<Game::Level> _currentLevel;
  float _percent = 0;
  float _distanceCount = 0;
  float _currentDistance = 0;
  float _totalDistance = 0;
  [[maybe_unused]] float _bestPercent = 0;  // not used
  std::vector<float> _bonusDistances;       // one per placed marker
  int _bonusPassed = 0;
};
