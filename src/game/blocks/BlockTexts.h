#pragma once
// The number labels of a block, written in the game's short number format
// (999, 1.00K, 12.3K, 123K, 2.50M ...: common/ShortNumber.h).
//
// On the block's object, beside Block3D, which calls SetNumber when the shown
// number changes (never more often) and SwitchTopCanvas when it is
// initialised. The labels are world text, drawn together in one batch.
#include <cstdint>
#include <string>
#include <vector>

#include "common/ShortNumber.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Reflection.h"

#include "engine/GameObject.h"
#include "engine/render/Renderers.h"

namespace Game {

class BlockTexts : public Engine::Component {
 public:
  Engine::Ref<Engine::GameObject> _frontCanvas;  // holder of the label on the block's front
  Engine::Ref<Engine::GameObject> _topCanvas;    // holder of the label on the block's top
  std::vector<Engine::Ref<Engine::TextLabel>> _texts;

  static constexpr const char* const (&_scoreNames)[5] = Toolbox::kShortNumberSuffixes;
  // Heights of the top label over the block's centre: above a gun standing
  // on the block, or just above its top face.
  static constexpr float kTopHigh = 1.03f;
  static constexpr float kTopLow = 0.51f;

  // Writes the short form of n (two significant decimals at most) to every label.
  void SetNumber(int64_t n);
  // Raises the top label over a gun (high) or lowers it onto the top face.
  void SwitchTopCanvas(bool high);
  void SwitchFrontCanvas(bool show);

  // The short number format (Toolbox::ShortNumber).
  static std::string ConvertFloatToString(float number, int maxDigits) {
    return Toolbox::ShortNumber(number, maxDigits);
  }

  static void Reflect(Engine::ClassBuilder<BlockTexts>& b) {
    b.Field("_frontCanvas", &BlockTexts::_frontCanvas)
        .Field("_topCanvas", &BlockTexts::_topCanvas, Engine::kMayBeEmpty)
        .Field("_texts", &BlockTexts::_texts);
  }
};

}  // namespace Game
