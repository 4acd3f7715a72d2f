/*
 * Answers how heavily a preset counts at a given progress, and checks on loading the values this
 * answer depends on. GetProb does no checking of its own and relies on OnLoaded having refused bad
 * windows and weights.
 */
#include "game/blocks/BlockLinePresetSO.h"

#include <cmath>
#include <string>

#include "engine/DataError.h"
#include "engine/Math.h"

namespace Game {

CD_REGISTER_ASSET(BlockLinePresetSO);

float BlockLinePresetSO::GetProb(float progress) const {
  if (progress < _startProgress || progress > _endProgress) return 0;
  const float span = _endProgress - _startProgress;
  // A window of one point gives its start weight there.
  const float t = span > 0 ? Engine::Clamp01((progress - _startProgress) / span) : 0.0f;
  // With a window of 0.2 to 0.6 and weights 1 to 3, progress 0.3 gives t = 0.25 and a weight of
  // 1.5.
  return _startProb + (_endProb - _startProb) * t;
}

void BlockLinePresetSO::OnLoaded() {
  auto reject = [](const std::string& field, const std::string& problem) {
    throw Engine::DataError("", "", field, problem);
  };
  auto inUnit = [](float v) { return std::isfinite(v) && v >= 0 && v <= 1; };
  if (!inUnit(_startProgress))
    reject("_startProgress", "must lie within 0 to 1, is " + std::to_string(_startProgress));
  if (!inUnit(_endProgress)) reject("_endProgress", "must lie within 0 to 1, is " + std::to_string(_endProgress));
  // Equal ends are allowed; GetProb handles that window without dividing by zero.
  if (_endProgress < _startProgress)
    reject("_endProgress", "must not come before _startProgress (" + std::to_string(_startProgress) + "), is " +
                               std::to_string(_endProgress));
  // The negated comparison also catches NaN, which fails every ordering test; isfinite adds
  // infinity.
  if (!(_startProb >= 0) || !std::isfinite(_startProb))
    reject("_startProb", "a weight must be 0 or more, is " + std::to_string(_startProb));
  if (!(_endProb >= 0) || !std::isfinite(_endProb))
    reject("_endProb", "a weight must be 0 or more, is " + std::to_string(_endProb));
  if (_lines.empty()) reject("_lines", "a preset needs at least one line");
}

}  // namespace Game
