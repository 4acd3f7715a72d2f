#pragma once
// The play panel's progress bar: how far the vehicle has come along the
// current level (the slider, refreshed every third frame) and, later, where
// the bonus lines lie (markers along the track). It binds to the level that
// exists when it is enabled; the play panel is shown again for every run, so
// each run rebinds it.
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Reflection.h"

namespace Engine { class RectTransform; class Slider; class Label; class Transform; }
namespace Game { class Level; }

class ProgressBar : public Engine::Component {
 public:
  Engine::Ref<Engine::RectTransform> _progressLine;  // designer field "_ProgressLine"
  Engine::Ref<Engine::Slider> _slider;
  Engine::Ref<Engine::Label> _distanceText;
  bool _showDistance = false;
  std::vector<Engine::Ref<Engine::RectTransform>> _bonusPoints;
  Engine::Ref<Engine::Transform> _startPoint;
  // For the designer; no behaviour reads them.
  Engine::Ref<Engine::RectTransform> _progressPoint;
  Engine::Ref<Engine::Label> _textLevel;
  bool _showLevel = false;
  Engine::Ref<Engine::Transform> _endPoint;

  void OnEnable() override;
  void Update() override;

  float percent() const { return _percent; }

  static void Reflect(Engine::ClassBuilder<ProgressBar>& b);

 private:
  void Initiation();
  void UpdateProgress();

  Engine::Ref<Game::Level> _currentLevel;
  float _percent = 0;
  float _distanceCount = 0;
  float _currentDistance = 0;
  float _totalDistance = 0;
  float _bestPercent = 0;  // not used
};
