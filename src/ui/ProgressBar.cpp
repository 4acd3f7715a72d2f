/*
 * Turns the level's progress into a slider position, marker colours and an optional distance
 * label. Enabling runs Initiation, which takes the current level and boost manager from
 * Controllers, places the markers the plan needs and refreshes once. Update then repeats
 * UpdateProgress, which reads the level afresh and moves the passed count forward. Both share the
 * list of placed distances and that count, so the two have to be reset together.
 */
#include "ui/ProgressBar.h"

#include <cmath>
#include <cstdio>

#include "core/Controllers.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "game/play/Level.h"
#include "game/shooting/BoostManager.h"

CD_REGISTER_COMPONENT(ProgressBar);

void ProgressBar::Reflect(Engine::ClassBuilder<ProgressBar>& b) {
  b.Field("_ProgressLine", &ProgressBar::_progressLine)
      .Field("_slider", &ProgressBar::_slider)
      .Field("_distanceText", &ProgressBar::_distanceText, Engine::kMayBeEmpty)
      .Field("_showDistance", &ProgressBar::_showDistance)
      .Field("_bonusPoints", &ProgressBar::_bonusPoints)
      .Field("_bonusAheadColor", &ProgressBar::_bonusAheadColor)
      .Field("_bonusPassedColor", &ProgressBar::_bonusPassedColor)
      .Field("_startPoint", &ProgressBar::_startPoint, Engine::kMayBeEmpty)
      .Field("_progressPoint", &ProgressBar::_progressPoint, Engine::kMayBeEmpty)
      .Field("_textLevel", &ProgressBar::_textLevel, Engine::kMayBeEmpty)
      .Field("_showLevel", &ProgressBar::_showLevel)
      .Field("_endPoint", &ProgressBar::_endPoint, Engine::kMayBeEmpty);
}

void ProgressBar::OnEnable() { Initiation(); }

void ProgressBar::Initiation() {
  _currentLevel = BaseCore::Controllers::Level;
  _bonusDistances.clear();
  _bonusPassed = 0;
  // Hidden first, because an earlier run may have shown more markers than this plan fills.
  for (const auto& marker : _bonusPoints)
    if (Engine::RectTransform* m = marker.Get()) m->gameObject()->SetActive(false);
  const Game::Level* level = _currentLevel.Get();
  const Game::BoostManager* boost = BaseCore::Controllers::BoostManager.Get();
  const Engine::RectTransform* line = _progressLine.Get();
  // The division below needs a positive total; without one, or without a plan, no marker shows.
  if (level && boost && line && level->TotalDistance() > 0) {
    const float width = line->sizeDelta.x;
    // More planned offers than markers: the later ones go unmarked.
    const auto& distances = boost->BonusesDistances();
    for (size_t i = 0; i < distances.size() && i < _bonusPoints.size(); ++i) {
      Engine::RectTransform* m = _bonusPoints[i].Get();
      if (!m) continue;
      m->anchoredPosition = Engine::Vec2(width * distances[i] / level->TotalDistance() - 10, 0);
      m->gameObject()->SetActive(true);
      if (auto* image = m->gameObject()->GetComponent<Engine::Image>()) image->color = _bonusAheadColor;
      _bonusDistances.push_back(distances[i]);
    }
  }
  // Fills the bar at once instead of leaving the last run's values until the next third frame.
  if (_currentLevel) UpdateProgress();
}

void ProgressBar::Update() {
  if (Engine::Time::frameCount() % 3 == 0 && _currentLevel) UpdateProgress();
}

void ProgressBar::UpdateProgress() {
  const Game::Level* level = _currentLevel.Get();
  if (!level) return;
  _percent = level->Progress();
  if (Engine::Slider* slider = _slider.Get()) slider->SetValue(_percent);
  // Markers are passed in order: tick off the next ones the vehicle is past.
  const float covered = _percent * level->TotalDistance();
  // A loop, since several markers can fall between two refreshes. With a total of 300 and progress
  // 0.5, covered is 150, so distances 100 and 150 count as passed and 200 waits.
  while (_bonusPassed < static_cast<int>(_bonusDistances.size()) &&
         covered >= _bonusDistances[static_cast<size_t>(_bonusPassed)]) {
    if (Engine::RectTransform* m = _bonusPoints[static_cast<size_t>(_bonusPassed)].Get())
      if (auto* image = m->gameObject()->GetComponent<Engine::Image>()) image->color = _bonusPassedColor;
    ++_bonusPassed;
  }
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
