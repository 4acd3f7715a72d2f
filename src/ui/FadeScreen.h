#pragma once
// The full-screen cover that hides the scene while a level is torn down and
// rebuilt: the game controller fades it in before a reload and out once the
// new level is built. It may show a random cover picture, a logo that follows
// its alpha and a loading indicator. It survives scene loads and exists once
// (a second one deactivates itself); registered as Controllers::FadeScreen,
// which the game controller reads as core's IFade.
// Every fade runs on unscaled time, so it works while the game is paused.
#include <functional>
#include <vector>

#include "core/IFade.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Reflection.h"
#include "engine/Sequence.h"

#include "engine/GameObject.h"
#include "engine/render/Draw2D.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

class FadeScreen : public Engine::Component, public BaseCore::IFade {
 public:
  struct FadeScreenVariant {
    Engine::Sprite* _fadeScreenSprite = nullptr;
    int _fadeScreenID = 0;
    static void Reflect(Engine::ClassBuilder<FadeScreenVariant>& b) {
      b.Field("_fadeScreenSprite", &FadeScreenVariant::_fadeScreenSprite)
          .Field("_fadeScreenID", &FadeScreenVariant::_fadeScreenID);
    }
  };

  Engine::Ref<Engine::Image> _fadeImage;
  std::vector<FadeScreenVariant> _fadeScreenPictires;
  Engine::Ref<Engine::GameObject> _progress;
  Engine::Ref<Engine::Image> _progressFill;
  std::vector<Engine::Ref<Engine::Image>> _secondaryImages;
  // Logo texts drawn over the cover; they follow the same alpha rule as the
  // logo pictures (a logo may be a caption in the game font, not a picture).
  std::vector<Engine::Ref<Engine::Label>> _secondaryLabels;
  bool _fadeOnAwake = false;
  bool _showLogo = false;
  bool _showProgress = false;
  std::function<void()> OnFadeOutCompleted;

  static inline Engine::Sprite* lastSprite = nullptr;
  static inline int lastID = 0;

  void Awake() override;
  void Update() override;

  // Sequences: the caller runs them (StartSequence or co_await).
  Engine::Sequence FadeIn(float fadeTime, float maxAlfa) override;
  Engine::Sequence FadeOut(float fadeTime) override;
  Engine::Sequence FadeInFlash(float fadeTime, float maxAlfa);
  Engine::Sequence FadeOutFlash(float fadeTime, float maxAlfa);

  void SetRandomSprite(int id);
  void ShowProgress(float amount);
  void HideProgress();
  static void SetUIAlfa(Engine::Image* image, float alfa);

  float CoverAlpha() const;

  static void Reflect(Engine::ClassBuilder<FadeScreen>& b);

 private:
  Engine::GameObject* Cover() const;
  void SetLogoAlfa(float alfa);
};
