/*
 * Passes a block's number to its labels as one shared short text and moves or hides the label
 * holders, skipping references that are empty.
 */
#include "game/blocks/BlockTexts.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/render/Renderers.h"

namespace Game {

CD_REGISTER_COMPONENT(BlockTexts);

void BlockTexts::SetNumber(int64_t n) {
  // A float is exact only to 16,777,216; beyond that the short form shows no single units.
  const std::string text = ConvertFloatToString(static_cast<float>(n), 2);
  for (const auto& ref : _texts)
    if (Engine::TextLabel* label = ref.Get()) label->SetText(text);
}

void BlockTexts::SwitchTopCanvas(bool high) {
  if (Engine::GameObject* top = _topCanvas.Get())
    top->transform()->SetLocalPosition(Engine::Vec3(0, high ? kTopHigh : kTopLow, 0));
}

void BlockTexts::SwitchFrontCanvas(bool show) {
  if (Engine::GameObject* front = _frontCanvas.Get()) front->SetActive(show);
}

}  // namespace Game
