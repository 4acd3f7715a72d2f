#include "game/blocks/BlockTexts.h"

#include <cstdio>

#include "engine/GameObject.h"
#include "engine/Locale.h"
#include "engine/Transform.h"
#include "engine/render/Renderers.h"

namespace Game {

CD_REGISTER_COMPONENT(BlockTexts);

void BlockTexts::SetNumber(int64_t n) {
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

std::string BlockTexts::ConvertFloatToString(float number, int maxDigits) {
  char buf[48];
  if (!(number > 999.0f)) {  // also NaN: printed as it is
    std::snprintf(buf, sizeof buf, "%.0f", double(number));
    return buf;
  }
  int i = -1;
  do {
    number = number * 0.001f;
    ++i;
  } while (number > 999.0f && i < 4);
  // Past quadrillions the last suffix stays and the number grows instead.
  int digits = maxDigits - (number > 10.0f ? 1 : 0) - (number > 100.0f ? 1 : 0);
  if (digits < 0) digits = 0;
  if (digits > 3) digits = 3;
  const int n = std::snprintf(buf, sizeof buf, "%.*f%s", digits, double(number), _scoreNames[i]);
  // Printed in the C locale; shown in the user's number format.
  if (const char separator = Engine::Locale::DecimalSeparator(); separator != '.' && digits > 0)
    for (int k = 0; k < n && k < static_cast<int>(sizeof buf); ++k)
      if (buf[k] == '.') buf[k] = separator;
  return buf;
}

}  // namespace Game
