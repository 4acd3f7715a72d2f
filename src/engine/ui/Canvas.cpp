/*
 * Converts the screen size into canvas units and keeps the canvas registered with the UI system
 * while it is enabled. scaleFactor picks pixels per unit from the two screen/reference ratios, and
 * RootFrame builds from it the frame that the elements below are placed in.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/Reflection.h"
#include "engine/Screen.h"
#include "engine/ui/UiSystem.h"

namespace Engine {

CD_REGISTER_COMPONENT(Canvas);
CD_REGISTER_COMPONENT(CanvasGroup);

const EnumInfo& DescribeEnum(ScreenMatchMode) {
  static const EnumInfo info =
      MakeEnumInfo("ScreenMatchMode", {{"MatchWidthOrHeight", 0}, {"Expand", 1}, {"Shrink", 2}});
  return info;
}

void Canvas::Reflect(ClassBuilder<Canvas>& b) {
  b.Field("referenceResolution", &Canvas::referenceResolution)
      .Field("screenMatchMode", &Canvas::screenMatchMode)
      .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .Field("sortOrder", &Canvas::sortOrder);
}

void CanvasGroup::Reflect(ClassBuilder<CanvasGroup>& b) {
  b.Field("alpha", &CanvasGroup::alpha)
      .Field("interactable", &CanvasGroup::interactable)
      .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}

float Canvas::scaleFactor() const {
  // At least one pixel per side keeps both ratios above zero, which log2 below needs.
  float w = static_cast<float>(std::max(Screen::width(), 1));
  float h = static_cast<float>(std::max(Screen::height(), 1));
  float rw = referenceResolution.x > 0 ? referenceResolution.x : 1080.0f;
  float rh = referenceResolution.y > 0 ? referenceResolution.y : 1920.0f;
  switch (screenMatchMode) {
    case ScreenMatchMode::Expand: return std::min(w / rw, h / rh);
    case ScreenMatchMode::Shrink: return std::max(w / rw, h / rh);
    case ScreenMatchMode::MatchWidthOrHeight: break;
  }
  float t = Clamp01(matchWidthOrHeight);
  // On a 1080 x 2400 screen with the default reference the ratios are 1 and 1.25. Match 0.5
  // averages their logarithms and gives about 1.118, where Expand gives 1 and Shrink 1.25.
  return std::exp2(LerpUnclamped(std::log2(w / rw), std::log2(h / rh), t));
}

RectFrame Canvas::RootFrame() const {
  float s = scaleFactor();
  RectFrame f;
  f.matrix = glm::mat3(1.0f);
  f.matrix[0][0] = s;
  f.matrix[1][1] = s;
  // Dividing by the scale makes size times matrix cover the screen again: 1080 x 2400 pixels at
  // 1.25 are 864 x 1920 units.
  f.size = Vec2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())) / s;
  return f;
}

void Canvas::OnEnable() {
  if (UiSystem* ui = UiSystem::Current()) ui->AddCanvas(this);
}
void Canvas::OnDisable() {
  if (UiSystem* ui = UiSystem::Current()) ui->RemoveCanvas(this);
}

}  // namespace Engine
