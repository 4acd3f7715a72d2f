#pragma once
// A screen-space canvas: the root of an interface tree. Its rectangle is the
// screen measured in canvas units, so that layouts made for the reference
// resolution (1080 x 1920, a portrait phone) fit other screens:
//   MatchWidthOrHeight: scale = screen/reference, blended between width
//     (match 0) and height (match 1) on a log scale;
//   Expand: the largest scale at which the whole reference area fits.
// Canvases draw in sortOrder, then in the order they were enabled; within a
// canvas, elements draw in hierarchy order (later siblings on top).
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

struct EnumInfo;
enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };
const EnumInfo& DescribeEnum(ScreenMatchMode);

class Canvas final : public Component {
 public:
  static void Reflect(ClassBuilder<Canvas>& b);
  Canvas() { SetUiRole(kUiCanvas); }

  Vec2 referenceResolution{1080.0f, 1920.0f};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight = 0.0f;
  int sortOrder = 0;

  // Screen pixels per canvas unit for the current screen size.
  float scaleFactor() const;
  // The canvas rectangle: the whole screen, in canvas units.
  RectFrame RootFrame() const;

  void OnEnable() override;
  void OnDisable() override;
};

// A shared alpha for a subtree; it can also switch input off for it.
//   interactable false: buttons and sliders inside do not react;
//   blocksRaycasts false: nothing inside receives the pointer (it falls
//   through to what lies below).
class CanvasGroup final : public Component {
 public:
  static void Reflect(ClassBuilder<CanvasGroup>& b);
  CanvasGroup() { SetUiRole(kUiGroup); }
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};

}  // namespace Engine
