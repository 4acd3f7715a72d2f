/*
 * Runs the notice as one coroutine that awaits each fade in turn, so the steps never overlap
 * within a run.
 */
#include "ui/AdsErrorScreen.h"

#include "core/Controllers.h"
#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "ui/MainCanvasManager.h"

CD_REGISTER_COMPONENT(AdsErrorScreen);

void AdsErrorScreen::Reflect(Engine::ClassBuilder<AdsErrorScreen>& b) {
  b.Field("_backImage", &AdsErrorScreen::_backImage)
      .Field("_firstImage", &AdsErrorScreen::_firstImage)
      .Method("Show", &AdsErrorScreen::Show);
}

void AdsErrorScreen::Awake() {
  // Finding itself in the slot is allowed; only a different live instance makes this one step
  // back.
  if (AdsErrorScreen* existing = BaseCore::Controllers::AdsErrorScreen.Get(); existing && existing != this) {
    gameObject()->SetActive(false);
    return;
  }
  BaseCore::Controllers::AdsErrorScreen = this;
}

void AdsErrorScreen::Show() { StartSequence(ShowSequence()); }

Engine::Sequence AdsErrorScreen::ShowSequence() {
  UI::MainCanvasManager* canvas = BaseCore::Controllers::MainCanvas.Get();
  // The fades belong to the canvas manager, so without one no notice appears.
  if (!canvas) co_return;
  co_await canvas->FadeIn(_backImage.Get(), 0.5f, 0.9f);
  for (int blink = 0; blink < 3; ++blink) {
    co_await canvas->FadeIn(_firstImage.Get(), 0.5f, 1.0f);
    co_await canvas->FadeOut(_firstImage.Get(), 0.5f, 1.0f);
  }
  // The backdrop clears last, after the third blink has faded out.
  co_await canvas->FadeOut(_backImage.Get(), 0.5f, 0.9f);
}
