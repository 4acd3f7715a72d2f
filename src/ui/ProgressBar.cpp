#include "ui/ProgressBar.h"

#include <cmath>
#include <cstdio>

#include "core/Controllers.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/Transform.h"
#include "game/play/Level.h"

CD_REGISTER_COMPONENT(ProgressBar);

void ProgressBar::Reflect(Engine::ClassBuilder<ProgressBar>& b) {
  b.Field("_ProgressLine", &ProgressBar::_progressLine)
      .Field("_slider", &ProgressBar::_slider)
      .Field("_distanceText", &ProgressBar::_distanceText)
      .Field("_showDistance", &ProgressBar::_showDistance)
      .Field("_bonusPoints", &ProgressBar::_bonusPoints)
      .Field("_startPoint", &ProgressBar::_startPoint)
      .Field("_progressPoint", &ProgressBar::_progressPoint)
      .Field("_textLevel", &ProgressBar::_textLevel)
      .Field("_showLevel", &ProgressBar::_showLevel)
      .Field("_endPoint", &ProgressBar::_endPoint);
}

void ProgressBar::OnEnable() { Initiation(); }

void ProgressBar::Initiation() {
  _currentLevel = BaseCore::Controllers::Level;
  if (_currentLevel) UpdateProgress();
  for (const auto& marker : _bonusPoints)
    if (Engine::RectTransform* m = marker.Get()) m->gameObject()->SetActive(false);
  // The markers are placed from the boost manager's planned bonus distances
  // (track width * distance / total distance - 10). Until the game has a
  // boost manager there are no planned distances, so they stay hidden.
}

void ProgressBar::Update() {
  if (Engine::Time::frameCount() % 3 == 0 && _currentLevel) UpdateProgress();
}

void ProgressBar::UpdateProgress() {
  const Game::Level* level = _currentLevel.Get();
  if (!level) return;
  _percent = level->Progress();
  if (Engine::Slider* slider = _slider.Get()) slider->SetValue(_percent);
  if (!_showDistance) return;
  // The label shows the distance covered so far, in whole track units.
  _totalDistance = level->TotalDistance();
  _currentDistance = _percent * _totalDistance;
  _distanceCount = std::floor(_currentDistance);
  if (Engine::Label* label = _distanceText.Get()) {
    char text[24];
    std::snprintf(text, sizeof(text), "%dm", static_cast<int>(_distanceCount));
    label->SetText(text);
  }
}
