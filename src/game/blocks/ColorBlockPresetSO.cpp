/*
 * Picks a stage's curve and interpolates between its three points to get a class weight, and
 * refuses unusable data on loading. The short GetProb supplies the player's stage, or 0 without a
 * player state; OnLoaded throws DataError at the first bad field.
 */
#include "game/blocks/ColorBlockPresetSO.h"

#include <cmath>
#include <string>

#include "core/App.h"
#include "core/PlayerState.h"
#include "engine/DataError.h"

namespace Game {

CD_REGISTER_ASSET(ColorBlockPresetSO);

float ColorBlockPresetSO::GetProb(float progress) const {
  const BaseCore::PlayerState* state = BaseCore::App::PlayerState();
  return GetProb(progress, state ? state->PlayerStage() : 0);
}

float ColorBlockPresetSO::GetProb(float progress, int stage) const {
  if (_probsSets.empty()) return 0;
  const size_t last = _probsSets.size() - 1;
  // With three curves, stage -1 uses the first and stage 5 the third.
  const ProbsSet& p = _probsSets[stage < 0 ? 0 : std::min(static_cast<size_t>(stage), last)];
  // StartProb 0.2 and MidProb 0.6 at progress 0.25 give 0.2 + 0.4 * 0.5 = 0.4. Both halves meet at
  // MidProb, and clamping holds the end weights outside 0 to 1.
  if (progress < 0.5f) return p.StartProb + (p.MidProb - p.StartProb) * Engine::Clamp01(progress * 2);
  return p.MidProb + (p.EndProb - p.MidProb) * Engine::Clamp01((progress - 0.5f) * 2);
}

void ColorBlockPresetSO::OnLoaded() {
  auto reject = [](const std::string& field, const std::string& problem) {
    throw Engine::DataError("", "", field, problem);
  };
  if (_colors.size() < 2)
    reject("_colors", "needs two colours (full and spent hit points), has " + std::to_string(_colors.size()));
  // Written as a negated comparison so that NaN is rejected too.
  if (!(_multiplier > 0) || !std::isfinite(_multiplier))
    reject("_multiplier", "must be a number above 0, is " + std::to_string(_multiplier));
  if (_probsSets.empty()) reject("_probsSets", "needs a chance curve for every stage of a level, has none");
  for (size_t i = 0; i < _probsSets.size(); ++i) {
    const ProbsSet& p = _probsSets[i];
    for (auto [name, v] : {std::pair{"StartProb", p.StartProb}, {"MidProb", p.MidProb}, {"EndProb", p.EndProb}})
      if (!(v >= 0) || !std::isfinite(v))
        reject("_probsSets[" + std::to_string(i) + "]." + name, "a weight must be 0 or more, is " + std::to_string(v));
  }
}

}  // namespace Game
