/*
 * Covers the screen with an image and fades it by changing its alpha, in sequences that run on
 * unscaled time. FadeIn leaves the cover active at the requested alpha, and FadeOut starts from
 * full and switches it off at the end. Meanwhile Update runs the progress bar and copies the
 * cover's alpha to the logo's images and labels. The flash pair works the same way without a
 * picture, progress bar or completion callback.
 */
#include "ui/FadeScreen.h"

#include "core/Controllers.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/render/Draw2D.h"
#include "engine/ui/Image.h"

CD_REGISTER_COMPONENT(FadeScreen);

void FadeScreen::Reflect(Engine::ClassBuilder<FadeScreen>& b) {
  b.Field("_fadeImage", &FadeScreen::_fadeImage)
      .Field("_fadeScreenPictires", &FadeScreen::_fadeScreenPictires)
      .Field("_progress", &FadeScreen::_progress)
      .Field("_progressFill", &FadeScreen::_progressFill)
      .Field("_secondaryImages", &FadeScreen::_secondaryImages)
      .Field("_secondaryLabels", &FadeScreen::_secondaryLabels)
      .Field("_fadeOnAwake", &FadeScreen::_fadeOnAwake)
      .Field("_showLogo", &FadeScreen::_showLogo)
      .Field("_showProgress", &FadeScreen::_showProgress);
}

void FadeScreen::Awake() {
  // A second instance switches itself off and returns before it can replace the registered one or
  // be kept across scene loads.
  if (FadeScreen* existing = BaseCore::Controllers::FadeScreen.Get(); existing && existing != this) {
    gameObject()->SetActive(false);
    return;
  }
  BaseCore::Controllers::FadeScreen = this;
  gameObject()->SetDontDestroyOnLoad(true);
  // A fade time of 0 skips the loop, so the cover is opaque without a gradual rise.
  if (_fadeOnAwake) StartSequence(FadeIn(0, 1));
}

Engine::GameObject* FadeScreen::Cover() const {
  Engine::Image* image = _fadeImage.Get();
  return image ? image->gameObject() : nullptr;
}

float FadeScreen::CoverAlpha() const {
  Engine::Image* image = _fadeImage.Get();
  return image ? image->color.a : 0.0f;
}

void FadeScreen::SetUIAlfa(Engine::Image* image, float alfa) {
  if (image) image->color.a = alfa;
}

void FadeScreen::Update() {
  Engine::GameObject* cover = Cover();
  if (!cover || !cover->activeInHierarchy()) return;
  Engine::Image* fill = _progressFill.Get();
  Engine::GameObject* progress = _progress.Get();
  if (fill) {
    if (progress && progress->activeInHierarchy()) {
      // At a frame time of 0.02 each step lies between 0 and 0.04, so the bar advances unevenly
      // and needs at least about half a second to fill. It does not measure real loading.
      if (fill->fillAmount < 1)
        fill->fillAmount += Engine::Random::Looks().Range(0.0f, 2.0f * Engine::Time::unscaledDeltaTime());
      // Starts the bar over as soon as it is full, for as long as it is shown.
      if (fill->fillAmount >= 1) fill->fillAmount = 0;
    } else {
      fill->fillAmount = 0;
    }
  }
  // Runs only while the cover is active, so FadeOut has to set the logo's last alpha itself.
  SetLogoAlfa(_showLogo ? CoverAlpha() : 0.0f);
}

void FadeScreen::SetLogoAlfa(float alfa) {
  for (const auto& image : _secondaryImages) SetUIAlfa(image.Get(), alfa);
  for (const auto& label : _secondaryLabels)
    if (Engine::Label* l = label.Get()) l->color.a = alfa;
}

// The argument is ignored; the bar starts from empty on every call.
void FadeScreen::ShowProgress(float) {
  Engine::GameObject* progress = _progress.Get();
  if (progress && !progress->activeInHierarchy()) progress->SetActive(true);
  if (Engine::Image* fill = _progressFill.Get()) fill->fillAmount = 0;
}

void FadeScreen::HideProgress() {
  if (Engine::GameObject* progress = _progress.Get()) progress->SetActive(false);
}

Engine::Sequence FadeScreen::FadeIn(float fadeTime, float maxAlfa) {
  Engine::GameObject* cover = Cover();
  if (!cover) co_return;
  cover->SetActive(true);
  if (fadeTime > 0) {
    SetUIAlfa(_fadeImage.Get(), 0);
    float alfa = 0;
    while (alfa < maxAlfa) {
      // At a fade time of 0.5 and a frame time of 0.05 the alpha grows by 0.1 per frame. The time
      // is that of a full fade from 0 to 1, so a maxAlfa of 0.5 is reached in half of it.
      alfa += Engine::Time::unscaledDeltaTime() / fadeTime;
      SetUIAlfa(_fadeImage.Get(), alfa);
      co_await Engine::EndOfFrame();
    }
  }
  // Removes the overshoot of the last step, and is the only write of the alpha when the fade time
  // is 0.
  SetUIAlfa(_fadeImage.Get(), maxAlfa);
  if (_showProgress) ShowProgress(0);
}

Engine::Sequence FadeScreen::FadeOut(float fadeTime) {
  Engine::GameObject* cover = Cover();
  if (!cover) co_return;
  if (!cover->activeInHierarchy()) cover->SetActive(true);
  // Starts from full whatever alpha the cover had before.
  SetUIAlfa(_fadeImage.Get(), 1);
  float alfa = 1;
  do {
    // A fade time of zero or less takes the whole alpha off in one step, which also avoids the
    // division; the loop still waits for one end of frame.
    alfa -= fadeTime > 0 ? Engine::Time::unscaledDeltaTime() / fadeTime : 1.0f;
    SetUIAlfa(_fadeImage.Get(), alfa);
    co_await Engine::EndOfFrame();
  } while (alfa > 0);
  SetUIAlfa(_fadeImage.Get(), 0);
  // Must come after the cover's alpha is set to 0, because the logo copies it, and Update stops
  // doing so once the cover is inactive.
  SetLogoAlfa(_showLogo ? CoverAlpha() : 0.0f);
  if (Engine::GameObject* c = Cover()) c->SetActive(false);
  if (_showProgress) HideProgress();
  // Called last, so a listener finds the cover switched off and can start another fade.
  if (OnFadeOutCompleted) OnFadeOutCompleted();
}

Engine::Sequence FadeScreen::FadeInFlash(float fadeTime, float maxAlfa) {
  // Stays off after the flash, so Update holds the logo at alpha 0.
  _showLogo = false;
  Engine::Image* image = _fadeImage.Get();
  if (!image) co_return;
  // Drops the picture that SetRandomSprite may have set, so it does not show in the flash.
  image->sprite = nullptr;
  image->gameObject()->SetActive(true);
  if (fadeTime <= 0) {
    SetUIAlfa(image, maxAlfa);
    co_return;
  }
  SetUIAlfa(image, 0);
  float alfa = 0;
  while (alfa < maxAlfa) {
    alfa += Engine::Time::unscaledDeltaTime() / fadeTime;
    // Reads the reference again after each wait instead of relying on the earlier pointer;
    // SetUIAlfa ignores null.
    SetUIAlfa(_fadeImage.Get(), alfa);
    co_await Engine::NextFrame();
  }
  SetUIAlfa(_fadeImage.Get(), maxAlfa);
}

Engine::Sequence FadeScreen::FadeOutFlash(float fadeTime, float maxAlfa) {
  Engine::Image* image = _fadeImage.Get();
  if (!image) co_return;
  image->sprite = nullptr;
  if (!image->gameObject()->activeInHierarchy()) image->gameObject()->SetActive(true);
  SetUIAlfa(image, maxAlfa);
  float alfa = maxAlfa;
  while (alfa > 0) {
    // Without a fade time the step equals the remaining alpha, so the loop ends after one pass.
    alfa -= fadeTime > 0 ? Engine::Time::unscaledDeltaTime() / fadeTime : alfa;
    SetUIAlfa(_fadeImage.Get(), alfa);
    co_await Engine::EndOfFrame();
  }
  SetUIAlfa(_fadeImage.Get(), 0);
  if (Engine::GameObject* c = Cover()) c->SetActive(false);
}

void FadeScreen::SetRandomSprite(int id) {
  std::vector<Engine::Sprite*> candidates;
  // Each matching entry counts, so a sprite listed twice for an id has two places in the draw.
  for (const FadeScreenVariant& v : _fadeScreenPictires)
    if (v._fadeScreenID == id) candidates.push_back(v._fadeScreenSprite);
  // An id with no entries keeps the current picture and leaves lastSprite and lastID unchanged.
  if (candidates.empty()) return;
  Engine::Sprite* chosen =
      candidates[static_cast<size_t>(Engine::Random::Looks().Range(0, static_cast<int>(candidates.size())))];
  if (Engine::Image* image = _fadeImage.Get()) image->sprite = chosen;
  lastSprite = chosen;
  lastID = id;
}
