// Where a still screen's 2D list changed since the shown picture: the part a
// frame then draws and shows, which must cover every pixel that changed.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/render/Draw2D.h"
#include "engine/render/DrawList2D.h"
#include "engine/render/ShownList2D.h"

using namespace Engine;

namespace {

// Keeps one draw list as the shown picture, refills the list with an edited copy of the same menu,
// and checks the rectangle reported for the difference. A small quad struct and a fill helper make
// each case a short edit of plain numbers. The order matters: the menu must be kept before the
// edited list is compared, because the comparison is with what was kept last.
constexpr int kW = 540, kH = 960;

struct Quad {
  float x, y, w, h;
  Vec4 color{1, 1, 1, 1};
  const Texture* texture = nullptr;
};

// Clearing first lets one list serve both the kept and the edited picture. Corners and texture
// coordinates run in the same order, so (x, y) gets (0, 0) and the opposite corner (1, 1).
void Fill(DrawList2D& list, const std::vector<Quad>& quads) {
  list.Clear();
  for (const Quad& q : quads) {
    const Vec2 c[4] = {{q.x, q.y}, {q.x + q.w, q.y}, {q.x + q.w, q.y + q.h}, {q.x, q.y + q.h}};
    const Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    list.AddQuad(c, uv, q.color, q.texture, false);
  }
}

TEST(ShownList2DTest, TheChangedPartHoldsWhatChangedAtItsOldAndNewPlace) {
  Texture atlas(2, 2, std::vector<uint8_t>(16, 255));
  const std::vector<Quad> menu = {{0, 0, 540, 960, {0, 0, 0, 0.5f}},
                                  {100, 200, 300, 80},
                                  {120.5f, 400.25f, 200, 60, {1, 1, 1, 1}, &atlas},
                                  {10, 900, 50, 50}};
  struct Case {
    const char* what;
    std::function<void(std::vector<Quad>&)> change;
    bool part;  // a part to show (false: the frame is drawn whole, or not at all)
    PixelRect rect;
  };
  // Rectangles are old and new place joined, rounded outwards, with one pixel more on each side,
  // then cut to the window. The label spans x 120.5 to 320.5 and moves to 150.5 to 350.5: 120 - 1
  // = 119 up to 351 + 1 = 352, so the width is 233.
  const Case cases[] = {
      {"nothing changed", [](std::vector<Quad>&) {}, false, {}},
      {"a button breathes (its colour)",
       [](std::vector<Quad>& q) {
         q[1].color = {0.9f, 0.9f, 0.9f, 1};
       },
       true,
       {99, 199, 302, 82}},
      {"a button grows",
       [](std::vector<Quad>& q) {
         q[1] = {95, 195, 310, 90};
       },
       true,
       {94, 194, 312, 92}},
      {"a button shrinks: its old place too",
       [](std::vector<Quad>& q) {
         q[1] = {105, 205, 290, 70};
       },
       true,
       {99, 199, 302, 82}},
      {"a label moves off half pixels", [](std::vector<Quad>& q) { q[2].x += 30; }, true, {119, 399, 233, 63}},
      {"two things far apart",
       [](std::vector<Quad>& q) { q[1].color.a = 0.5f, q[3].color.a = 0.5f; },
       true,
       {9, 199, 392, 752}},
      {"what crosses the window's edge stays on screen",
       [](std::vector<Quad>& q) {
         q[3] = {520, 940, 50, 50};
       },
       true,
       {9, 899, 531, 61}},
      {"a quad more: drawn whole",
       [](std::vector<Quad>& q) {
         q.push_back({1, 1, 2, 2});
       },
       false,
       {}},
  };
  DrawList2D list;
  ShownList2D shown;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fill(list, menu);
    shown.Keep(list);
    std::vector<Quad> next = menu;
    c.change(next);
    Fill(list, next);
    PixelRect r;
    ASSERT_EQ(shown.ChangedRect(list, kW, kH, r), c.part);
    // Without a part to show, the rectangle has no expected value and is not looked at.
    if (!c.part) continue;
    EXPECT_EQ(r.x, c.rect.x);
    EXPECT_EQ(r.y, c.rect.y);
    EXPECT_EQ(r.w, c.rect.w);
    EXPECT_EQ(r.h, c.rect.h);
  }

  // New pixels in a texture: every quad drawn with it, the others not.
  Fill(list, menu);
  shown.Keep(list);
  // The quads and their texture pointer stay the same here, so only the texture's new contents can
  // reveal the change.
  atlas.SetPixels(2, 2, std::vector<uint8_t>(16, 0));
  PixelRect r;
  ASSERT_TRUE(shown.ChangedRect(list, kW, kH, r));
  EXPECT_EQ(r.x, 119);
  EXPECT_EQ(r.y, 399);
  EXPECT_EQ(r.w, 203);
  EXPECT_EQ(r.h, 63);
}

}  // namespace
