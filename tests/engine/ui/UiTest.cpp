// Interface toolkit: canvas scaling, rectangle layout, pointer routing,
// designer-bound clicks, sliders and groups.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "TestContext.h"
#include "engine/DataError.h"
#include "engine/Input.h"
#include "engine/Reflection.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/render/DrawList2D.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiSystem.h"

using namespace Engine;

namespace {

// The components are created by the scene loader, so the tests hold no reference to hand them a
// log. They all append to this one, and its order is the order of the events across objects.
std::vector<std::string> g_log;

// Records what the pointer does to it, like the game's touch panel.
class PointerProbe : public PointerHandler {
 public:
  // The probe has no settings to load, so a scene names it by its type alone.
  static void Reflect(ClassBuilder<PointerProbe>&) {}
  void OnPointerDown(const PointerEventData& e) override { Add("down", e); }
  void OnPointerUp(const PointerEventData& e) override { Add("up", e); }
  void OnPointerEnter(const PointerEventData& e) override { Add("enter", e); }
  void OnPointerExit(const PointerEventData& e) override { Add("exit", e); }
  void OnPointerClick(const PointerEventData& e) override { Add("click", e); }
  void OnDrag(const PointerEventData& e) override {
    // Only the horizontal part of the move is logged, cut to whole pixels, so a purely vertical
    // drag reads as drag0.
    g_log.push_back(name() + ":drag" + std::to_string(static_cast<int>(e.delta.x)));
  }

 private:
  void Add(const char* what, const PointerEventData&) { g_log.push_back(name() + ":" + what); }
};

// The same, taking a held pointer whose handler went away (the touch panel).
class HeldPointerProbe : public PointerProbe {
 public:
  static void Reflect(ClassBuilder<HeldPointerProbe>&) {}
  bool TakesHeldPointer() const override { return true; }
};

// The target of designer-bound button calls.
class ClickTarget : public Component {
 public:
  static void Reflect(ClassBuilder<ClickTarget>& b) {
    b.Method("Play", &ClickTarget::Play).Method("Pick", &ClickTarget::Pick);
  }
  void Play() { g_log.push_back("Play()"); }
  void Pick(int n) { g_log.push_back("Pick(" + std::to_string(n) + ")"); }
};

CD_REGISTER_COMPONENT(PointerProbe);
CD_REGISTER_COMPONENT(ClickTarget);
CD_REGISTER_COMPONENT(HeldPointerProbe);

// With the default size the canvas scale is 1, so pointer positions in pixels match the layout's
// canvas units.
RuntimeOptions Phone(int w = 1080, int h = 1920) {
  RuntimeOptions o;
  o.windowWidth = w;
  o.windowHeight = h;
  return o;
}

// A canvas with a full-screen touch panel behind a 400 x 200 button at the
// centre (pixels 340..740 x 860..1060 on a 1080 x 1920 screen).
const char* kMenu = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Touch", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      {"type": "Image", "color": [0, 0, 0, 0]},
      {"type": "PointerProbe"}]},
    {"name": "Play", "components": [
      {"type": "RectTransform", "sizeDelta": [400, 200]},
      {"type": "Image"},
      {"type": "Button", "onClick": [{"target": "Logic", "component": "ClickTarget", "method": "Play"},
                                     {"target": "Logic", "component": "ClickTarget", "method": "Pick", "arg": 3}]},
      {"type": "PointerProbe"}],
     "children": [{"name": "Caption", "components": [
       {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
       {"type": "Label", "text": "<b>PLAY</b>", "raycastTarget": true}]}]}]},
  {"name": "Logic", "components": [{"type": "ClickTarget"}]}
]})";

class UiTest : public ::testing::Test {
 protected:
  // The log is global and outlives each test. Members are constructed before this body runs, so
  // anything logged while ctx starts up is dropped as well.
  UiTest() { g_log.clear(); }
  TestKit::TestContext ctx{1.0f / 60.0f, Phone()};
  // Each helper queues one event and steps one frame, so a press and its release never fall into
  // the same frame.
  void Press(Vec2 p) { Input::QueuePress(p), ctx.Step(); }
  void Move(Vec2 p) { Input::QueueMove(p), ctx.Step(); }
  void Release(Vec2 p) { Input::QueueRelease(p), ctx.Step(); }
  GameObject* Find(const char* path) { return ctx.scene().Find(path); }
};

}  // namespace

TEST(CanvasTest, ScaleFactorFollowsTheScreen) {
  struct Case {
    int w, h;
    ScreenMatchMode mode;
    float match;
    float scale;
  } cases[] = {
      {1080, 1920, ScreenMatchMode::MatchWidthOrHeight, 0, 1},
      {540, 960, ScreenMatchMode::MatchWidthOrHeight, 0, 0.5f},  // the same shape, smaller
      {1280, 720, ScreenMatchMode::MatchWidthOrHeight, 0, 1280.0f / 1080},
      {1280, 720, ScreenMatchMode::MatchWidthOrHeight, 1, 0.375f},                             // 720 / 1920
      {1080, 1080, ScreenMatchMode::MatchWidthOrHeight, 0.5f, std::sqrt(1.0f * 1080 / 1920)},  // log blend
      {1280, 720, ScreenMatchMode::Expand, 0, 0.375f},  // the whole portrait layout fits
      {1280, 720, ScreenMatchMode::Shrink, 0, 1280.0f / 1080},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    TestKit::TestContext ctx(1.0f / 60.0f, Phone(c.w, c.h));
    auto* canvas = ctx.scene().CreateObject("Canvas")->AddComponent<Canvas>();
    canvas->screenMatchMode = c.mode;
    canvas->matchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-5f);
    RectFrame root = canvas->RootFrame();
    EXPECT_NEAR(root.size.x * c.scale, static_cast<float>(c.w), 1e-2f);
    EXPECT_NEAR(root.size.y * c.scale, static_cast<float>(c.h), 1e-2f);
  }
}

TEST(RectTransformTest, AnchorsPivotsNestingAndScale) {
  TestKit::TestContext ctx(1.0f / 60.0f, Phone(540, 960));  // canvas scale 0.5
  ctx.Load(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Bar", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1],
                                    "pivot": [0.5, 1], "anchoredPosition": [0, -40], "sizeDelta": [-100, 200]}],
     "children": [
       {"name": "Icon", "components": [{"type": "RectTransform", "anchorMin": [1, 0.5], "anchorMax": [1, 0.5],
                                        "pivot": [1, 0.5], "sizeDelta": [100, 100]}]},
       {"name": "Grow", "scale": [2, 2, 1], "position": [10, 0, 0],
        "components": [{"type": "RectTransform", "pivot": [0, 0], "sizeDelta": [50, 20]}]}]}]}]})");
  // At scale 0.5 the bar is (1080 - 100) / 2 = 490 pixels wide, from 25 to 515, and reaches from
  // 840 to 940. The icon is 50 pixels square, centred on the bar's middle at 890. Grow starts 5
  // pixels right of the bar's centre at 270, and its 50 x 20 units, doubled and then halved, cover
  // 50 x 20 pixels.
  struct Case {
    const char* path;
    Vec2 bottomLeft, topRight;  // screen pixels
  } cases[] = {
      // Stretched across the top, 50 units in from each side, 40 down: canvas is 1080 x 1920 units.
      {"Canvas/Bar", {25, 960 - 20 - 100}, {540 - 25, 960 - 20}},
      // Pinned to the bar's right edge, vertically centred.
      {"Canvas/Bar/Icon", {540 - 25 - 50, 840 + 25}, {540 - 25, 840 + 75}},
      // Pivot at its corner on the bar's centre, moved 10 units, doubled.
      {"Canvas/Bar/Grow", {270 + 5, 890}, {270 + 5 + 50, 890 + 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Vec2 corners[4];
    ctx.scene().Find(c.path)->GetComponent<RectTransform>()->GetWorldCorners(corners);
    // Corner 0 is the bottom left and corner 2 the top right, so these two are enough for an
    // unrotated rectangle.
    EXPECT_NEAR(corners[0].x, c.bottomLeft.x, 1e-3f);
    EXPECT_NEAR(corners[0].y, c.bottomLeft.y, 1e-3f);
    EXPECT_NEAR(corners[2].x, c.topRight.x, 1e-3f);
    EXPECT_NEAR(corners[2].y, c.topRight.y, 1e-3f);
  }
  // rectSize is in canvas units, before the canvas scale. With stretched anchors sizeDelta is
  // added to the anchored width, so -100 turns 1080 into 980.
  EXPECT_EQ(ctx.scene().Find("Canvas/Bar")->GetComponent<RectTransform>()->rectSize(), Vec2(980, 200));
}

TEST_F(UiTest, TapOnAButtonClicksItsBoundOperations) {
  ctx.Load(kMenu);
  Press({540, 960});
  // The caption is the topmost hit; its button parent takes the press.
  EXPECT_EQ(UiSystem::Current()->RaycastTopmost({540, 960}), Find("Canvas/Play/Caption")->GetComponent<Label>());
  EXPECT_EQ(UiSystem::Current()->pressed(), Find("Canvas/Play")->GetComponent<Button>());
  EXPECT_TRUE(Find("Canvas/Play")->GetComponent<Button>()->isPressed());
  // Pressing changes tint and not color, so the feedback can be undone without losing the colour
  // set in the scene.
  EXPECT_EQ(Find("Canvas/Play")->GetComponent<Image>()->tint, Color(0.78f, 0.78f, 0.78f, 1));
  // The finger has moved 5 pixels each way but is still on the button, so the click counts.
  Release({545, 965});
  // The calls run in the order of the onClick list. No probe entry appears, because the button on
  // the same object is the first handler and takes the events.
  EXPECT_EQ(g_log, (std::vector<std::string>{"Play()", "Pick(3)"}));
  EXPECT_EQ(Find("Canvas/Play")->GetComponent<Image>()->tint, Color::White());
}

TEST_F(UiTest, PressDraggedOffAButtonGetsExitAndNoClick) {
  ctx.Load(kMenu);
  // The probe sits beside the button on the same object: the button is the
  // first handler there and takes the events, so use a probe-only button.
  Find("Canvas/Play")->GetComponent<Button>()->SetEnabled(false);
  Press({540, 960});
  Move({600, 1000});  // still on it
  // The button covers 340..740 x 860..1060, so this point is outside it. Exit is logged before the
  // drag of the same move.
  Move({900, 1500});  // off
  Move({950, 1500});
  Release({950, 1500});
  // Drags continue after the exit because the press stays with the object it began on: 600 - 540 =
  // 60, 900 - 600 = 300, 950 - 900 = 50. The release off the object gives up without a click, with
  // no second exit, and the panel behind logs nothing.
  EXPECT_EQ(g_log, (std::vector<std::string>{"Play:enter", "Play:down", "Play:drag60", "Play:exit", "Play:drag300",
                                             "Play:drag50", "Play:up"}));

  // Back onto it before letting go: enter again, and the click counts.
  g_log.clear();
  Press({540, 960});
  Move({900, 960});
  Move({550, 960});
  Release({550, 960});
  // Coming back restores the click. The final exit follows it because lifting the finger also ends
  // the hover; in the first half the exit had already happened.
  EXPECT_EQ(g_log, (std::vector<std::string>{"Play:enter", "Play:down", "Play:exit", "Play:drag360", "Play:enter",
                                             "Play:drag-350", "Play:up", "Play:click", "Play:exit"}));
}

TEST_F(UiTest, ButtonDraggedOffDoesNotInvokeOnClick) {
  ctx.Load(kMenu);
  auto* button = Find("Canvas/Play")->GetComponent<Button>();
  Press({540, 960});
  // This point lies on the touch panel, yet the panel logs nothing: the press belongs to the
  // button until the release.
  Move({100, 100});
  EXPECT_TRUE(button->isPressed());  // until the finger lifts, but no longer shown pressed
  EXPECT_EQ(Find("Canvas/Play")->GetComponent<Image>()->tint, Color::White());
  Release({100, 100});
  EXPECT_TRUE(g_log.empty());
  EXPECT_FALSE(button->isPressed());
}

TEST_F(UiTest, TouchPanelBehindGetsPressesDragsAndReleases) {
  ctx.Load(kMenu);
  Press({100, 300});
  Move({130, 300});
  ctx.Step();  // held still: no drag
  Move({100, 340});
  Release({100, 340});
  EXPECT_EQ(g_log, (std::vector<std::string>{"Touch:enter", "Touch:down", "Touch:drag30", "Touch:drag-30", "Touch:up",
                                             "Touch:click", "Touch:exit"}));
}

TEST_F(UiTest, HiddenBlockedAndNonInteractableElements) {
  struct Case {
    const char* what;
    const char* groupJson;  // a CanvasGroup put on the button, or "" for none
    bool hideButton;
    std::vector<std::string> expected;
  } cases[] = {
      {"inactive button: the panel behind gets it",
       "",
       true,
       {"Touch:enter", "Touch:down", "Touch:up", "Touch:click", "Touch:exit"}},
      {"group that lets rays through",
       R"({"type": "CanvasGroup", "blocksRaycasts": false})",
       false,
       {"Touch:enter", "Touch:down", "Touch:up", "Touch:click", "Touch:exit"}},
      {"group that is not interactable: pressed, but no click",
       R"({"type": "CanvasGroup", "interactable": false})",
       false,
       {}},
      {"invisible group still catches the finger",
       R"({"type": "CanvasGroup", "alpha": 0})",
       false,
       {"Play()", "Pick(3)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestKit::TestContext local(1.0f / 60.0f, Phone());
    std::string scene = kMenu;
    if (*c.groupJson) {
      std::string anchor = R"({"type": "PointerProbe"}],
     "children")";
      scene.replace(scene.find(anchor), std::string(R"({"type": "PointerProbe"})").size(),
                    std::string(R"({"type": "PointerProbe"}, )") + c.groupJson);
    }
    local.Load(scene);
    if (c.hideButton) local.scene().Find("Canvas/Play")->SetActive(false);
    g_log.clear();
    Input::QueuePress({540, 960});
    local.Step();
    Input::QueueRelease({540, 960});
    local.Step();
    EXPECT_EQ(g_log, c.expected);
  }
}

TEST_F(UiTest, HandlerHiddenMidPressReceivesNothingMore) {
  ctx.Load(kMenu);
  // With the button disabled the probe beside it becomes the first handler, which makes the events
  // visible in the log.
  Find("Canvas/Play")->GetComponent<Button>()->SetEnabled(false);
  Press({540, 960});
  Find("Canvas/Play")->SetActive(false);
  Move({600, 960});
  Release({600, 960});
  // No exit, up or click reaches the hidden object. The panel now under the finger gets nothing
  // either, as the press did not begin there.
  EXPECT_EQ(g_log, (std::vector<std::string>{"Play:enter", "Play:down"}));
}

// A finger that went down on a button which then goes away (the menu's play
// button, as the run starts) and slides on is a drag of the touch panel
// behind from its next move; a panel that does not take held pointers (any
// button) gets nothing from it.
TEST_F(UiTest, AHeldPointerWhoseButtonWentAwayCarriesOnOnATouchPanelBehind) {
  std::string scene = kMenu;
  scene.replace(scene.find(R"({"type": "PointerProbe"}]},)"), std::string(R"({"type": "PointerProbe"})").size(),
                R"({"type": "HeldPointerProbe"})");
  ctx.Load(scene);
  Press({540, 960});
  Find("Canvas/Play")->SetActive(false);
  ctx.Step();  // held still: nothing yet
  Move({600, 960});
  Move({650, 960});
  Release({650, 960});
  // The button took the press (it logs nothing); the panel has it from the move on.
  EXPECT_EQ(g_log, (std::vector<std::string>{"Touch:enter", "Touch:down", "Touch:drag50", "Touch:up", "Touch:click",
                                             "Touch:exit"}));
}

TEST(UiBindingTest, MissingOperationOrComponentIsAClearLoadError) {
  struct Case {
    const char* component;
    const char* method;
    const char* message;
  } cases[] = {
      {"ClickTarget", "Jump", "has no bindable operation \"Jump\""},
      {"Missing", "Play", "Missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TestKit::TestContext ctx;
    // The scene is valid apart from the two inserted names, so a load error can only come from
    // resolving the binding.
    std::string scene = std::string(R"({"objects": [{"name": "Logic", "components": [{"type": "ClickTarget"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [{"name": "Play", "components": [
        {"type": "RectTransform"}, {"type": "Image"},
        {"type": "Button", "onClick": [{"target": "Logic", "component": ")") +
                        c.component + R"(", "method": ")" + c.method + R"("}]}]}]}]})";
    try {
      ctx.Load(scene);
      // Reached only if Load accepts the bad binding. FAIL also returns from the test, so the
      // remaining cases are then skipped.
      FAIL() << "loaded";
    } catch (const DataError& e) {
      std::string what = e.what();
      EXPECT_NE(what.find(c.message), std::string::npos) << what;
      // The message must also name the property, so that whoever edits the scene can find the
      // faulty entry.
      EXPECT_NE(what.find("onClick"), std::string::npos) << what;
    }
  }
}

TEST_F(UiTest, SliderFollowsThePointerAndMovesItsFillAndHandle) {
  // The 800 unit wide slider is centred on a 1080 pixel wide screen, so it spans x 140..940. Fill
  // and handle are not raycast targets, which leaves the slider's own image to catch the pointer.
  ctx.Load(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Volume", "components": [{"type": "RectTransform", "sizeDelta": [800, 60]}, {"type": "Image"},
                                      {"type": "Slider", "value": 0.5, "fillRect": "Canvas/Volume/Fill", "handleRect": "Canvas/Volume/Handle"}],
     "children": [
       {"name": "Fill", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                                        "sizeDelta": [0, 0]}, {"type": "Image", "raycastTarget": false}]},
       {"name": "Handle", "components": [{"type": "RectTransform", "sizeDelta": [80, 80]},
                                         {"type": "Image", "raycastTarget": false}]}]}]}]})");
  auto* slider = Find("Canvas/Volume")->GetComponent<Slider>();
  auto* fill = Find("Canvas/Volume/Fill")->GetComponent<RectTransform>();
  auto* handle = Find("Canvas/Volume/Handle")->GetComponent<RectTransform>();
  EXPECT_FLOAT_EQ(fill->anchorMax.x, 0.5f);  // set up from the loaded value
  std::vector<float> seen;
  // Subscribed after loading, so the value set by the scene is not among the recorded ones.
  slider->onValueChanged.Subscribe(&seen, [&](float v) { seen.push_back(v); });
  Press({140 + 200, 960});  // the slider spans x 140..940
  // The value is the pointer's share of the width: (340 - 140) / 800 = 0.25. The slider jumps
  // there on the press, before any drag.
  EXPECT_NEAR(slider->value(), 0.25f, 1e-4f);
  Move({2000, 960});  // dragged past the end: clamped
  EXPECT_FLOAT_EQ(slider->value(), 1.0f);
  Release({2000, 960});
  EXPECT_FLOAT_EQ(fill->anchorMax.x, 1.0f);
  EXPECT_FLOAT_EQ(handle->anchorMin.x, 1.0f);
  Vec2 corners[4];
  handle->GetWorldCorners(corners);
  // The handle's centre is the middle between two opposite corners. At value 1 it sits on the
  // slider's right end, so half of the handle sticks out.
  EXPECT_NEAR((corners[0].x + corners[2].x) / 2, 940.0f, 1e-3f);
  slider->SetValue(1.0f);  // unchanged: no event
  slider->SetValue(-3.0f);
  // One event for each real change: 0.25 from the press, 1 from the clamped drag and 0 from the
  // clamped -3. The release at the same place and the repeated SetValue(1) add nothing.
  EXPECT_EQ(seen, (std::vector<float>{0.25f, 1.0f, 0.0f}));
}

TEST_F(UiTest, InterfaceTweensAndGroupAlpha) {
  ctx.Load(kMenu);
  auto* image = Find("Canvas/Play")->GetComponent<Image>();
  auto* label = Find("Canvas/Play/Caption")->GetComponent<Label>();
  // The group is added after loading and covers the button together with its caption.
  auto* group = Find("Canvas/Play")->AddComponent<CanvasGroup>();
  auto* rect = Find("Canvas/Play")->GetComponent<RectTransform>();
  image->color = Color(1, 0, 0, 1);
  Tween::Fade(image, 0.0f, 0.5f)->SetEase(Ease::Linear);  // alpha only: red stays
  Tween::ColorTo(label, Color(0, 0, 1, 1), 0.5f)->SetEase(Ease::Linear);
  Tween::Fade(group, 0.0f, 0.5f)->SetUpdate(true);
  Tween::AnchorPos(rect, Vec2(0, 300), 0.5f);
  ctx.StepSeconds(0.25f);
  EXPECT_NEAR(image->color.a, 0.5f, 0.02f);
  EXPECT_EQ(image->color.r, 1.0f);
  // The label blends from white to blue, so its red falls from 1 to 0 and is at one half midway.
  EXPECT_NEAR(label->color.r, 0.5f, 0.02f);
  EXPECT_TRUE(Tween::IsTweening(group));
  // This brings the total to 0.55 s, past the 0.5 s durations, so the end values can be compared
  // exactly.
  ctx.StepSeconds(0.3f);
  EXPECT_EQ(image->color, Color(1, 0, 0, 0));
  EXPECT_EQ(label->color, Color(0, 0, 1, 1));
  EXPECT_EQ(group->alpha, 0.0f);
  EXPECT_EQ(rect->anchoredPosition, Vec2(0, 300));
  // The group is invisible: nothing of the button is drawn, the touch panel is.
  ctx.Step();
  // The count of one is the touch panel, whose colour is fully transparent as well. A colour's
  // alpha therefore does not keep an element from being drawn, while the alpha of its group does.
  EXPECT_EQ(UiSystem::Current()->drawnLastFrame(), 1u);
}

TEST_F(UiTest, DemoScreenPauseButtonOpensAndContinueClosesThePopup) {
  ctx.runtime().LoadScene("UIDemo");
  GameObject* popup = Find("Canvas/Pause");
  // ASSERT ends the test if the scene lacks the popup, since the next line uses the pointer.
  ASSERT_NE(popup, nullptr);
  EXPECT_FALSE(popup->activeSelf());
  // The positions are screen pixels tied to the layout of the UIDemo scene, so moving its buttons
  // means changing them here.
  Press({980, 1822});  // the round pause button, top right
  Release({980, 1822});
  EXPECT_TRUE(popup->activeSelf());
  Time::SetTimeScale(0);  // the pop-in runs on real time
  ctx.StepSeconds(0.5f);
  EXPECT_FLOAT_EQ(Find("Canvas/Pause/Card")->transform()->localScale().x, 1.0f);
  // The time scale is still 0 at this point, so the popup's button must also work while the game
  // is paused.
  Press({540, 920});  // CONTINUE on the card
  Release({540, 920});
  EXPECT_FALSE(popup->activeSelf());
}

TEST_F(UiTest, FillAmountCutsThePictureInEachDirection) {
  auto* image = ctx.scene().CreateObject("Pie")->AddComponent<Image>();
  RectFrame frame;
  // glm matrices are stored by columns, so index 2 is the translation column of this 2D transform.
  // The frame is handed straight to Draw, which needs no canvas here.
  frame.matrix[2] = glm::vec3(100, 200, 1);  // a 100 x 100 square at (100, 200)
  frame.size = Vec2(100, 100);
  const Vec2 centre(150, 250);
  // y points up, so a vertical fill of 0.2 covers 200..220. The radial fill runs clockwise from
  // the top: a quarter covers the quadrant right of and above the centre (150, 250), half covers
  // the whole right side.
  struct Case {
    const char* what;
    FillMethod method;
    float fill;
    size_t quads;
    Vec2 min, max;  // bounds of every vertex drawn
  } cases[] = {
      {"left half", FillMethod::Horizontal, 0.5f, 1, {100, 200}, {150, 300}},
      {"bottom fifth", FillMethod::Vertical, 0.2f, 1, {100, 200}, {200, 220}},
      {"a quarter of the clock: top right", FillMethod::Radial360, 0.25f, 2, centre, {200, 300}},
      {"half the clock: right side", FillMethod::Radial360, 0.5f, 4, {150, 200}, {200, 300}},
      {"nothing", FillMethod::Radial360, 0.0f, 0, {0, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The draw list is shared, so it is emptied first and the vertex count belongs to this case
    // alone.
    DrawList2D::Get().Clear();
    image->fillMethod = c.method;
    image->fillAmount = c.fill;
    image->Draw(frame, 1.0f);
    const auto& v = DrawList2D::Get().vertices();
    ASSERT_EQ(v.size(), c.quads * 4);
    // With no vertices the bounds would keep their starting values of 1e9 and -1e9, so there is
    // nothing to compare.
    if (v.empty()) continue;
    Vec2 lo(1e9f), hi(-1e9f);
    for (const Vertex2D& x : v) lo = glm::min(lo, x.position), hi = glm::max(hi, x.position);
    EXPECT_NEAR(lo.x, c.min.x, 1e-3f);
    EXPECT_NEAR(lo.y, c.min.y, 1e-3f);
    EXPECT_NEAR(hi.x, c.max.x, 1e-3f);
    EXPECT_NEAR(hi.y, c.max.y, 1e-3f);
  }
  // Leaves the shared list empty for whatever draws next.
  DrawList2D::Get().Clear();
}

TEST_F(UiTest, BestFitShrinksTextThatDoesNotFit) {
  auto* label = ctx.scene().CreateObject("Price")->AddComponent<Label>();
  label->fontSize = 60;
  label->SetText("<b>123.4K</b>");
  Vec2 natural = label->PreferredSize();
  // The fits below are fractions of this measured size, which mean nothing if the text measures
  // zero.
  ASSERT_GT(natural.x, 0.0f);
  EXPECT_EQ(label->FittedFontSize({natural.x / 2, 500}), 60.0f);  // best fit off: as set
  label->bestFit = true;
  EXPECT_EQ(label->FittedFontSize({natural.x * 2, 500}), 60.0f);  // fits: unchanged
  // Half the natural width needs half the size, 60 / 2 = 30.
  EXPECT_NEAR(label->FittedFontSize({natural.x / 2, 500}), 30.0f, 0.5f);
  // Here the height is the limit: a third of the natural height gives 60 / 3 = 20. The tighter
  // direction decides.
  EXPECT_NEAR(label->FittedFontSize({1000, natural.y / 3}), 20.0f, 0.5f);
  // The minimum wins even though the text then overflows the box.
  EXPECT_EQ(label->FittedFontSize({1, 1}), label->minFontSize);  // never below the minimum
}

// Layout caching: a node's frame and a label's glyphs are computed again only
// when something they depend on changed, and every such change is seen.
TEST_F(UiTest, LayoutIsRedoneOnlyWhenSomethingChanged) {
  ctx.Load(kMenu);
  ctx.Step(2);
  auto* caption = Find("Canvas/Play/Caption")->GetComponent<Label>();
  auto* play = Find("Canvas/Play")->GetComponent<RectTransform>();
  auto counts = [] { return std::pair(RectTransform::framesComputed(), Label::layoutsMade()); };

  auto steady = counts();
  const int64_t cuts = Image::cutsMade();
  ctx.Step(5);
  EXPECT_EQ(counts(), steady) << "nothing changed, yet frames or labels were laid out again";
  EXPECT_EQ(Image::cutsMade(), cuts) << "nothing changed, yet pictures were cut again";
  play->anchoredPosition.y += 1;
  ctx.Step();
  EXPECT_EQ(Image::cutsMade(), cuts + 1) << "the moved button's picture, and only it";
  play->anchoredPosition.y -= 1;
  ctx.Step();

  struct Step {
    const char* what;
    std::function<void()> change;
    int64_t frames, labels;  // recomputed in the next frame
  } steps[] = {
      {"new text", [&] { caption->SetText("PAUSE"); }, 0, 1},
      {"same text again", [&] { caption->SetText("PAUSE"); }, 0, 0},
      {"label colour", [&] { caption->color = Color(1, 0, 0, 1); }, 0, 1},
      {"label size", [&] { caption->fontSize = 30; }, 0, 1},
      // The button's rectangle moves: its child's frame and the label follow.
      {"anchored position", [&] { play->anchoredPosition.x += 100; }, 2, 1},
      {"transform scale", [&] { play->transform()->SetLocalScale(Vec3(1.2f, 1.2f, 1)); }, 2, 1},
      {"screen size", [&] { Screen::SetSize(540, 960); }, 3, 1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    auto before = counts();
    s.change();
    ctx.Step();
    auto after = counts();
    EXPECT_EQ(after.first - before.first, s.frames);
    EXPECT_EQ(after.second - before.second, s.labels);
    ctx.Step();
    EXPECT_EQ(counts(), after) << "laid out again on the frame after the change";
  }
  // The moved, scaled button is hit where it now is, not where it was.
  RectFrame f = play->WorldFrame();
  Vec2 corners[4];
  f.Corners(corners);
  Vec2 centre = (corners[0] + corners[2]) * 0.5f;
  Graphic* hit = ctx.runtime().GetModule<UiSystem>()->RaycastTopmost(centre);
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->gameObject()->name(), "Caption");
  EXPECT_NEAR(centre.x, 270 + 50, 1.0f);  // 100 canvas units right at a scale of 0.5
}
