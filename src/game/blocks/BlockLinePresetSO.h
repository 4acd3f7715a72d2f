#pragma once
// A preset of block lines (a configuration asset): the line kinds the block
// spawner lays one after another, and how likely the preset is along the
// track. Its weight runs linearly from _startProb at _startProgress to
// _endProb at _endProgress and is 0 outside that window. Read by the
// spawner; nothing writes it at run time.
#include <vector>

#include "core/BlockLineType.h"
#include "engine/Reflection.h"
#include "engine/Resource.h"

namespace Game {

class BlockLinePresetSO : public Engine::ConfigAsset {
 public:
  float _startProb = 0;
  float _endProb = 0;
  float _startProgress = 0;
  float _endProgress = 1;
  std::vector<BaseCore::BlockLineType> _lines;

  const std::vector<BaseCore::BlockLineType>& Lines() const { return _lines; }
  // The preset's weight where the spawn point stands (`progress`, 0 to 1).
  float GetProb(float progress) const;

  // Rejects a window outside [0, 1] or reversed, a negative weight and a
  // preset without lines.
  void OnLoaded() override;

  static void Reflect(Engine::ClassBuilder<BlockLinePresetSO>& b) {
    b.Field("_startProb", &BlockLinePresetSO::_startProb)
        .Field("_endProb", &BlockLinePresetSO::_endProb)
        .Field("_startProgress", &BlockLinePresetSO::_startProgress)
        .Field("_endProgress", &BlockLinePresetSO::_endProgress)
        .Field("_lines", &BlockLinePresetSO::_lines);
  }
};

}  // namespace Game
