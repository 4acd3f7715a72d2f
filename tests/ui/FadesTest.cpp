// The fade screen's cover, logo and loading indicator; the canvas manager's
// picture fades and the ads error notice built on them. Everything here runs
// on real time, so the cases run with the game paused (time scale 0).
#include <gtest/gtest.h>

#include <memory>

#include "core/Controllers.h"
#include "core/GameTestContext.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/render/Draw2D.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "ui/AdsErrorScreen.h"
#include "ui/FadeScreen.h"
#include "ui/MainCanvasManager.h"

using namespace Engine;
using BaseCore::Controllers;

namespace {

const char* kScene =
    R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "MainCanvasManager"}],
  "children": [
   {"name": "Ads", "components": [{"type": "AdsErrorScreen", "_backImage": "Canvas/Ads/Back", "_firstImage": "Canvas/Ads/Notice"}],
    "children": [
     {"name": "Back", "components": [{"type": "RectTransform"}, {"type": "Image"}], "active": false},
     {"name": "Notice", "components": [{"type": "RectTransform"}, {"type": "Image"}], "active": false}]},
   {"name": "Ads2", "components": [{"type": "AdsErrorScreen"}]},
   {"name": "Fade", "components": [{"type": "FadeScreen", "_fadeImage": "Canvas/Fade/Cover", "_progress": "Canvas/Fade/Cover/Loading",
      "_progressFill": "Canvas/Fade/Cover/Loading/Fill", "_secondaryImages": ["Canvas/Fade/Cover/Logo"],
      "_secondaryLabels": ["Canvas/Fade/Cover/Caption"], "_showLogo": true, "_showProgress": true}],
    "children": [
     {"name": "Cover", "components": [{"type": "RectTransform"}, {"type": "Image"}], "active": false, "children": [
       {"name": "Logo", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
       {"name": "Caption", "components": [{"type": "RectTransform"}, {"type": "Label"}]},
       {"name": "Loading", "components": [{"type": "RectTransform"}], "active": false, "children": [
         {"name": "Fill", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]}]}]},
   {"name": "Fade2", "components": [{"type": "FadeScreen"}]}]}]})";

class FadesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetQuiet(true);  // a canvas manager without panels says so
    ctx.Load(kScene);
    fade = Controllers::FadeScreen.Get();
    ASSERT_NE(fade, nullptr);
    Time::SetTimeScale(0);
  }
  void TearDown() override {
    Time::SetTimeScale(1);
    Log::SetQuiet(false);
  }
  GameObject* Obj(const char* path) { return ctx.scene().Find(std::string("Canvas/") + path); }
  Image* Img(const char* path) { return Obj(path)->GetComponent<Image>(); }
  float Alpha(const char* path) { return Img(path)->color.a; }

  TestKit::GameTestContext ctx;
  FadeScreen* fade = nullptr;
};

TEST_F(FadesTest, OneFadeScreenAndOneAdsScreenStayRegistered) {
  EXPECT_EQ(fade->gameObject(), Obj("Fade"));
  EXPECT_FALSE(Obj("Fade2")->activeSelf());
  EXPECT_EQ(Controllers::AdsErrorScreen->gameObject(), Obj("Ads"));
  EXPECT_FALSE(Obj("Ads2")->activeSelf());
}

TEST_F(FadesTest, CoverFadesInWithLogoAndIndicatorAndOutAgain) {
  // An instant fade-in: opaque at its first step, the indicator shown empty.
  fade->StartSequence(fade->FadeIn(0, 1));
  EXPECT_TRUE(Obj("Fade/Cover")->activeSelf());
  EXPECT_EQ(Alpha("Fade/Cover"), 1.0f);
  EXPECT_TRUE(Obj("Fade/Cover/Loading")->activeSelf());
  EXPECT_EQ(Img("Fade/Cover/Loading/Fill")->fillAmount, 0.0f);
  ctx.StepSeconds(0.2f);
  EXPECT_GT(Img("Fade/Cover/Loading/Fill")->fillAmount, 0.0f);  // the indicator cycles while covered
  EXPECT_EQ(Alpha("Fade/Cover/Logo"), 1.0f);                    // the logo follows the cover
  EXPECT_EQ(Obj("Fade/Cover/Caption")->GetComponent<Label>()->color.a, 1.0f);

  int completed = 0;
  fade->OnFadeOutCompleted = [&] { ++completed; };
  fade->StartSequence(fade->FadeOut(0.5f));
  ctx.StepSeconds(0.25f);
  EXPECT_GT(Alpha("Fade/Cover"), 0.3f);
  EXPECT_LT(Alpha("Fade/Cover"), 0.7f);
  EXPECT_NEAR(Alpha("Fade/Cover/Logo"), Alpha("Fade/Cover"), 0.05f);
  ctx.StepSeconds(0.35f);
  EXPECT_FALSE(Obj("Fade/Cover")->activeSelf());
  EXPECT_FALSE(Obj("Fade/Cover/Loading")->activeSelf());
  EXPECT_EQ(Alpha("Fade/Cover/Logo"), 0.0f);
  EXPECT_EQ(completed, 1);

  // A tiny fade-out still takes one step, from full opacity.
  fade->StartSequence(fade->FadeOut(1e-4f));
  EXPECT_TRUE(Obj("Fade/Cover")->activeSelf());
  ctx.Step(2);
  EXPECT_FALSE(Obj("Fade/Cover")->activeSelf());
  EXPECT_EQ(completed, 2);
}

TEST_F(FadesTest, AFlashHidesTheLogoForLaterFades) {
  fade->StartSequence(fade->FadeInFlash(0, 0.6f));
  EXPECT_EQ(Alpha("Fade/Cover"), 0.6f);
  EXPECT_EQ(Img("Fade/Cover")->sprite, nullptr);
  fade->StartSequence(fade->FadeOutFlash(0.2f, 0.6f));
  ctx.StepSeconds(0.3f);
  EXPECT_FALSE(Obj("Fade/Cover")->activeSelf());
  fade->StartSequence(fade->FadeIn(0, 1));
  ctx.Step(2);
  EXPECT_EQ(Alpha("Fade/Cover/Logo"), 0.0f);
}

TEST_F(FadesTest, RandomSpriteOnlyAmongTheVariantsOfTheId) {
  auto make = [](const char* name) {
    auto s = std::make_unique<Sprite>();
    s->SetName(name);
    return static_cast<Sprite*>(Assets::AddResource("sprites", std::move(s)));
  };
  Sprite* a = make("CoverA");
  Sprite* b = make("CoverB");
  fade->_fadeScreenPictires = {{a, 1}, {b, 2}};
  fade->SetRandomSprite(2);
  EXPECT_EQ(Img("Fade/Cover")->sprite, b);
  EXPECT_EQ(FadeScreen::lastSprite, b);
  EXPECT_EQ(FadeScreen::lastID, 2);
  fade->SetRandomSprite(7);  // no variant: nothing changes
  EXPECT_EQ(Img("Fade/Cover")->sprite, b);
  EXPECT_EQ(FadeScreen::lastSprite, b);
  EXPECT_EQ(FadeScreen::lastID, 2);
}

TEST_F(FadesTest, PictureFadesWithNoAlphaEndAtOnce) {
  UI::MainCanvasManager* canvas = Controllers::MainCanvas.Get();
  Image* back = Img("Ads/Back");
  back->color.a = 1;
  canvas->StartSequence(canvas->FadeIn(back, 0.5f, 0));
  EXPECT_TRUE(back->gameObject()->activeSelf());
  EXPECT_EQ(back->color.a, 0.0f);
  EXPECT_EQ(canvas->RunningSequenceCount(), 0);
  canvas->StartSequence(canvas->FadeOut(back, 0.5f, 0));
  EXPECT_FALSE(back->gameObject()->activeSelf());
  EXPECT_EQ(canvas->RunningSequenceCount(), 0);
}

TEST_F(FadesTest, AdsNoticeDimsBlinksThreeTimesAndClearsInAboutFourSeconds) {
  Controllers::AdsErrorScreen->Show();
  ctx.StepSeconds(0.5f);  // the dim is up (0.45 s to 0.9)
  EXPECT_NEAR(Alpha("Ads/Back"), 0.9f, 1e-6f);
  // A blink: the notice climbs to full alpha from (nearly) nothing.
  int blinks = 0;
  bool high = false;
  for (int frame = 0; frame < 240; ++frame) {  // the next 4 s
    ctx.Step();
    const float a = Obj("Ads/Notice")->activeSelf() ? Alpha("Ads/Notice") : 0.0f;
    if (!high && a >= 0.99f) ++blinks, high = true;
    if (high && a < 0.05f) high = false;
  }
  EXPECT_EQ(blinks, 3);
  EXPECT_FALSE(Obj("Ads/Back")->activeSelf());
  EXPECT_FALSE(Obj("Ads/Notice")->activeSelf());
}

// The game's own scene: a scene swapped under the cover keeps it up, and the
// new scene's game fades that same cover out once its level is built.
TEST(FadeAcrossSceneLoadsTest, ASceneLoadKeepsTheCoverAndTheNextSceneFadesItOut) {
  TestKit::GameTestContext ctx;
  ctx.runtime().LoadScene("Main");
  ctx.Step();  // the cover is up from the first frame
  FadeScreen* fade = Controllers::FadeScreen.Get();
  ASSERT_NE(fade, nullptr);
  GameObject* cover = fade->_fadeImage->gameObject();
  ASSERT_TRUE(cover->activeInHierarchy());
  ASSERT_EQ(fade->CoverAlpha(), 1.0f);

  ctx.scene().DestroyAll(/*includeDontDestroyOnLoad=*/false);
  EXPECT_EQ(ctx.scene().Find("Canvas"), nullptr);
  ASSERT_EQ(Controllers::FadeScreen.Get(), fade);
  EXPECT_TRUE(cover->activeInHierarchy());
  EXPECT_EQ(fade->CoverAlpha(), 1.0f);

  Log::SetQuiet(true);
  ctx.runtime().LoadScene("Main");
  ctx.StepSeconds(1.0f);
  Log::SetQuiet(false);
  EXPECT_EQ(Controllers::FadeScreen.Get(), fade);  // the new scene's own stood aside
  EXPECT_NE(Controllers::MainCanvas.Get(), nullptr);
  EXPECT_FALSE(cover->activeSelf());
}

}  // namespace
