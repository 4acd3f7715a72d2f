/*
 * Computes how heavily a line preset weighs at a given progress, stage and player level, and
 * rejects bad settings on load. The three GetProb overloads build on each other: level filter,
 * then stage window, then the linear ramp in PresetWindow. The ramp relies on the order and ranges
 * that OnLoaded has checked.
 */
#include "game/blocks/BlockLinePresetSO.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/DataError.h"
#include "engine/Math.h"

namespace Game {

CD_REGISTER_ASSET(BlockLinePresetSO);

float PresetWindow::GetProb(float progress) const {
  // Both ends belong to the window.
  if (progress < StartProgress || progress > EndProgress) return 0;
  const float span = EndProgress - StartProgress;
  // A window of one point gives its start weight there.
  const float t = span > 0 ? Engine::Clamp01((progress - StartProgress) / span) : 0.0f;
  // A ramp from 2 to 6 over progress 0.2 to 0.6 gives, at 0.3, t = 0.25 and a weight of 3.
  return StartProb + (EndProb - StartProb) * t;
}

float BlockLinePresetSO::GetProb(float progress) const {
  return PresetWindow{_startProb, _endProb, _startProgress, _endProgress}.GetProb(progress);
}

float BlockLinePresetSO::GetProb(float progress, int stage) const {
  if (_stageWindows.empty()) return GetProb(progress);
  const size_t last = _stageWindows.size() - 1;
  // The sign is tested before the cast, as a negative stage would otherwise become huge and pick
  // the last window. With three windows, stage 5 uses entry 2.
  return _stageWindows[stage < 0 ? 0 : std::min(static_cast<size_t>(stage), last)].GetProb(progress);
}

float BlockLinePresetSO::GetProb(float progress, int stage, int playerLevel) const {
  return ComesOnLevel(playerLevel) ? GetProb(progress, stage) : 0.0f;
}

namespace {
// Checks one window; `prefix` is "" for the preset's own fields ("_startProb")
// or "_stageWindows[i]." for a stage's ("_stageWindows[1].StartProb").
void CheckWindow(const PresetWindow& w, const std::string& prefix) {
  const bool own = prefix.empty();
  auto name = [&](const char* ownName, const char* stageName) { return prefix + (own ? ownName : stageName); };
  auto reject = [](const std::string& field, const std::string& problem) {
    throw Engine::DataError("", "", field, problem);
  };
  // The finite test also turns away NaN, so the order check below compares real numbers.
  auto inUnit = [](float v) { return std::isfinite(v) && v >= 0 && v <= 1; };
  const std::string start = name("_startProgress", "StartProgress"), end = name("_endProgress", "EndProgress");
  if (!inUnit(w.StartProgress)) reject(start, "must lie within 0 to 1, is " + std::to_string(w.StartProgress));
  if (!inUnit(w.EndProgress)) reject(end, "must lie within 0 to 1, is " + std::to_string(w.EndProgress));
  if (w.EndProgress < w.StartProgress)
    reject(end, "must not come before " + (own ? start : std::string("StartProgress")) + " (" +
                    std::to_string(w.StartProgress) + "), is " + std::to_string(w.EndProgress));
  // Written as a negated >= so that NaN fails too.
  if (!(w.StartProb >= 0) || !std::isfinite(w.StartProb))
    reject(name("_startProb", "StartProb"), "a weight must be 0 or more, is " + std::to_string(w.StartProb));
  if (!(w.EndProb >= 0) || !std::isfinite(w.EndProb))
    reject(name("_endProb", "EndProb"), "a weight must be 0 or more, is " + std::to_string(w.EndProb));
}
}  // namespace

void BlockLinePresetSO::OnLoaded() {
  CheckWindow(PresetWindow{_startProb, _endProb, _startProgress, _endProgress}, "");
  // Stage windows are checked as strictly as the preset's own window, which is checked even when
  // they replace it.
  for (size_t i = 0; i < _stageWindows.size(); ++i)
    CheckWindow(_stageWindows[i], "_stageWindows[" + std::to_string(i) + "].");
  if (_lines.empty()) throw Engine::DataError("", "", "_lines", "a preset needs at least one line");
  if (_fromLevel < 0)
    throw Engine::DataError("", "", "_fromLevel", "a player level is 0 or more, is " + std::to_string(_fromLevel));
  // Any negative _toLevel means no end, so it skips this check; equal bounds such as 3 and 3 keep
  // the preset to one level.
  if (_toLevel >= 0 && _toLevel < _fromLevel)
    throw Engine::DataError("", "", "_toLevel",
                            "must be -1 (no end) or not below _fromLevel (" + std::to_string(_fromLevel) + "), is " +
                                std::to_string(_toLevel));
}

}  // namespace Game
