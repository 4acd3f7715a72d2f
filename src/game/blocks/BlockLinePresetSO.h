#pragma once
// A preset of block lines (a configuration asset): the line kinds the block
// spawner lays one after another, and how likely the preset is along the
// track. Its weight runs linearly from _startProb at _startProgress to
// _endProb at _endProgress and is 0 outside that window. A preset may give
// each stage of a level its own window instead (_stageWindows, entry i for
// stage i), so that a level's stages climb in difficulty; the spawner reads
// the window of the player's stage. A preset may also be kept to a range of
// player levels (_fromLevel, _toLevel), so that later levels bring rows of
// their own. Read by the spawner; nothing writes it at run time.
#include <vector>

#include "core/BlockLineType.h"
#include "engine/Reflection.h"
#include "engine/Resource.h"

namespace Game {

// One stage's window of a line preset; the fields mean what the preset's own
// _startProb, _endProb, _startProgress and _endProgress mean.
struct PresetWindow {
  float StartProb = 0;
  float EndProb = 0;
  float StartProgress = 0;
  float EndProgress = 1;

  float GetProb(float progress) const;

  static void Reflect(Engine::ClassBuilder<PresetWindow>& b) {
    b.Field("StartProb", &PresetWindow::StartProb)
        .Field("EndProb", &PresetWindow::EndProb)
        .Field("StartProgress", &PresetWindow::StartProgress)
        .Field("EndProgress", &PresetWindow::EndProgress);
  }
};

class BlockLinePresetSO : public Engine::ConfigAsset {
 public:
  float _startProb = 0;
  float _endProb = 0;
  float _startProgress = 0;
  float _endProgress = 1;
  std::vector<BaseCore::BlockLineType> _lines;
  // Empty: the window above on every stage. Otherwise entry i on stage i and
  // the window above unused; the spawner checks at start-up that every stage
  // the player can reach (LevelStages) has its entry. A stage past the last
  // entry uses the last one.
  std::vector<PresetWindow> _stageWindows;
  // The player levels (0-based, as PlayerState.PlayerLevel) the preset comes
  // on: from _fromLevel to _toLevel, both included; _toLevel -1 has no end.
  int _fromLevel = 0;
  int _toLevel = -1;

  const std::vector<BaseCore::BlockLineType>& Lines() const { return _lines; }
  const std::vector<PresetWindow>& StageWindows() const { return _stageWindows; }
  // The preset's weight where the spawn point stands (`progress`, 0 to 1),
  // by its own window.
  float GetProb(float progress) const;
  // The weight on `stage` (0-based): its entry of _stageWindows, or the own
  // window when there are none.
  float GetProb(float progress, int stage) const;
  // The same at a player level: 0 outside the preset's levels.
  float GetProb(float progress, int stage, int playerLevel) const;
  bool ComesOnLevel(int playerLevel) const {
    return playerLevel >= _fromLevel && (_toLevel < 0 || playerLevel <= _toLevel);
  }

  // Rejects a window outside [0, 1] or reversed, a negative weight (in the
  // own window or a stage's), a preset without lines and a level range that
  // starts below 0 or ends before it starts.
  void OnLoaded() override;

  static void Reflect(Engine::ClassBuilder<BlockLinePresetSO>& b) {
    b.Field("_startProb", &BlockLinePresetSO::_startProb)
        .Field("_endProb", &BlockLinePresetSO::_endProb)
        .Field("_startProgress", &BlockLinePresetSO::_startProgress)
        .Field("_endProgress", &BlockLinePresetSO::_endProgress)
        .Field("_lines", &BlockLinePresetSO::_lines)
        .Field("_stageWindows", &BlockLinePresetSO::_stageWindows)
        .Field("_fromLevel", &BlockLinePresetSO::_fromLevel)
        .Field("_toLevel", &BlockLinePresetSO::_toLevel);
  }
};

}  // namespace Game
