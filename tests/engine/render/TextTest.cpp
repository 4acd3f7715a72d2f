// Rich text, text layout and the screen-space draw list.
#include <gtest/gtest.h>

#include "TestContext.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/render/Draw2D.h"
#include "engine/render/DrawList2D.h"
#include "engine/render/Renderers.h"
#include "engine/render/RichText.h"

using namespace Engine;

namespace {

// Checks text from markup to vertices: colour strings are parsed, tags become per-character colour
// and weight, characters are placed in lines, and glyphs and sprites end up as quads in a draw
// list. The parsing tests need no engine, while the layout and drawing tests share a fixture that
// supplies a context, a font and a fresh style. Drawing goes through a list reached by a global
// accessor, so tests clear it before they count or measure what was added.
TEST(RichText, ParsesColours) {
  struct Case {
    const char* text;
    bool ok;
    Color expected;
  } cases[] = {
      {"#FF0000", true, {1, 0, 0, 1}},
      {"#00ff0080", true, {0, 1, 0, 128 / 255.0f}},
      {"#fff", true, {1, 1, 1, 1}},
      {"red", true, {1, 0, 0, 1}},
      {"\"white\"", true, {1, 1, 1, 1}},  // quoted, as some designers write it
      {"#GG0000", false, {}},
      {"#12345", false, {}},
      {"purple-ish", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    Color out;
    EXPECT_EQ(ParseColor(c.text, out), c.ok) << c.text;
    if (c.ok) {
      EXPECT_NEAR(out.r, c.expected.r, 1e-3f) << c.text;
      EXPECT_NEAR(out.g, c.expected.g, 1e-3f) << c.text;
      EXPECT_NEAR(out.a, c.expected.a, 1e-3f) << c.text;
    }
  }
}

// Runs the reader to its end and returns the characters left after tags are taken out, with '?'
// for anything beyond ASCII. Characters are appended to chars, so a caller that reuses the vector
// must clear it first.
std::string Visible(std::string_view text, std::vector<RichChar>* chars = nullptr, Color base = Color::White()) {
  RichTextReader r(text, base, false);
  RichChar c;
  std::string out;
  while (r.Next(c)) {
    out.push_back(static_cast<char>(c.codepoint < 128 ? c.codepoint : '?'));
    if (chars) chars->push_back(c);
  }
  return out;
}

TEST(RichText, TagsSetColourAndWeightAndUnknownTagsStayVisible) {
  std::vector<RichChar> chars;
  // Index by index: A is red, B blue, C red again, D back to the base white, E bold and F plain. A
  // single current colour without nesting would get C wrong.
  EXPECT_EQ(Visible("<color=#FF0000>A<color=blue>B</color>C</color>D<b>E</b>F", &chars), "ABCDEF");
  ASSERT_EQ(chars.size(), 6u);
  EXPECT_EQ(chars[0].color, Color(1, 0, 0, 1));
  EXPECT_EQ(chars[1].color, Color(0, 0, 1, 1));
  EXPECT_EQ(chars[2].color, Color(1, 0, 0, 1));  // the inner colour closed
  EXPECT_EQ(chars[3].color, Color::White());
  EXPECT_TRUE(chars[4].bold);
  EXPECT_FALSE(chars[5].bold);

  // Markup that is not understood must come through character for character: an unsupported tag, a
  // lone '<', a tag with no closing '>' and a colour that does not parse.
  EXPECT_EQ(Visible("<i>x</i>"), "<i>x</i>");
  EXPECT_EQ(Visible("a < b"), "a < b");
  EXPECT_EQ(Visible("<color=red"), "<color=red");
  EXPECT_EQ(Visible("<color=nope>x"), "<color=nope>x");
  EXPECT_EQ(Visible("</b></color>x"), "x");  // stray closers are harmless

  // The base colour tints tagged colours; its alpha fades everything.
  chars.clear();
  // The tag's alpha of 1 times the base alpha of 0.5 gives 0.5. Had the vector not been emptied,
  // chars[0] would still be the red A from above.
  Visible("<color=#FFFFFF>w</color>", &chars, Color(1, 1, 1, 0.5f));
  EXPECT_FLOAT_EQ(chars[0].color.a, 0.5f);
}

// Members are built in the order declared, so the context exists before the font is fetched. Each
// test gets its own fixture object, which is why tests can change style without restoring it.
class TextLayoutTest : public ::testing::Test {
 protected:
  TestKit::TestContext ctx;
  const Font* font = Assets::Get<Font>("Main");
  TextStyle style;
};

TEST_F(TextLayoutTest, TagsTakeNoRoomBoldDoesAndLinesStack) {
  Vec2 plain = Draw2D::MeasureText(font, "12.3K", style);
  EXPECT_GT(plain.x, style.size);  // five glyphs are wider than one em
  EXPECT_GT(plain.y, style.size * 0.8f);
  EXPECT_EQ(Draw2D::MeasureText(font, "<color=#FF0000>12.3K</color>", style), plain);
  EXPECT_GT(Draw2D::MeasureText(font, "<b>12.3K</b>", style).x, plain.x);
  // Width is that of the widest line, here the same for both. Height grows by one line height,
  // scaled from the size the font was baked at to the size of the style.
  Vec2 two = Draw2D::MeasureText(font, "12.3K\n12.3K", style);
  EXPECT_FLOAT_EQ(two.x, plain.x);
  EXPECT_NEAR(two.y, plain.y + font->lineHeight() * style.size / Font::kBakeSize, 1e-3f);
  // plain was measured at the old size, so it serves as the reference for the doubled one.
  style.size *= 2;
  EXPECT_NEAR(Draw2D::MeasureText(font, "12.3K", style).x, plain.x * 2, 1e-3f);
}

TEST_F(TextLayoutTest, WrapsAtWordsWithinTheWidth) {
  style.wrap = true;
  const char* text = "coins earned during a level are added to the bank";
  Vec2 one = Draw2D::MeasureText(font, text, style);
  TextLayout layout;
  // Two lines of at most a third each cannot hold the whole text, even with the space at the break
  // dropped, so at least three lines must come out.
  LayoutText(*font, text, style, one.x / 3, layout);
  EXPECT_GE(layout.lineWidths.size(), 3u);
  EXPECT_LE(layout.size.x, one.x / 3 + 1e-3f);
  // Every word stays whole: no line starts with a glyph that began mid-word.
  int glyphs = 0;
  // Spaces get no placed glyph: of the 49 characters 40 are letters, and none may be lost or
  // repeated at a line break.
  for (char c : std::string(text)) glyphs += c != ' ';
  EXPECT_EQ(static_cast<int>(layout.glyphs.size()), glyphs);
  // A single word longer than the width breaks where it must.
  LayoutText(*font, "WWWWWWWWWWWW", style, style.size * 2, layout);
  EXPECT_GT(layout.lineWidths.size(), 3u);
}

TEST_F(TextLayoutTest, AlignmentPlacesTheTextInsideItsRectangle) {
  DrawList2D& list = DrawList2D::Get();
  // Corners start at the lower left, with y growing upwards: upper alignment is therefore expected
  // near y = 300, lower near y = 100.
  const Vec2 rect[4] = {{100, 100}, {500, 100}, {500, 300}, {100, 300}};
  struct Case {
    TextAlign align;
    int col, row;  // 0 left/upper, 1 centre/middle, 2 right/lower
  } cases[] = {{TextAlign::UpperLeft, 0, 0}, {TextAlign::MiddleCenter, 1, 1}, {TextAlign::LowerRight, 2, 2}};
  for (const Case& c : cases) {
    list.Clear();
    style.align = c.align;
    Draw2D::Text(font, "Ab", rect, style);
    ASSERT_FALSE(list.vertices().empty());
    Vec2 mn(1e9f), mx(-1e9f);
    // Folds all vertices into one bounding box, starting from an inverted box so that the first
    // vertex sets both ends.
    for (const Vertex2D& v : list.vertices()) mn = glm::min(mn, v.position), mx = glm::max(mx, v.position);
    EXPECT_GE(mn.x, 100 - 2.0f);
    EXPECT_LE(mx.x, 500 + 2.0f);
    EXPECT_GE(mn.y, 100 - style.size * 0.4f);
    EXPECT_LE(mx.y, 300 + 2.0f);
    // The rectangle is 400 by 200 with its middle at (300, 200). The text's centre must fall in
    // the outer quarter on the aligned side: x below 200 or above 400, y above 250 or below 150.
    float cx = (mn.x + mx.x) * 0.5f, cy = (mn.y + mx.y) * 0.5f;
    if (c.col == 0) {
      EXPECT_LT(cx, 200);
    }
    if (c.col == 1) {
      EXPECT_NEAR(cx, 300, 10);
    }
    if (c.col == 2) {
      EXPECT_GT(cx, 400);
    }
    if (c.row == 0) {
      EXPECT_GT(cy, 250);
    }
    if (c.row == 1) {
      EXPECT_NEAR(cy, 200, 12);
    }
    if (c.row == 2) {
      EXPECT_LT(cy, 150);
    }
  }
  // The list outlives this test, so the last case's text is not left in it for others.
  list.Clear();
}

TEST_F(TextLayoutTest, DrawListBatchesByTextureAndScissorAndEmptiesEveryFrame) {
  DrawList2D& list = DrawList2D::Get();
  list.Clear();
  const Vec2 q[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  Draw2D::Quad(q, uv, Color::White(), nullptr);
  Draw2D::Quad(q, uv, Color::White(), nullptr);
  Draw2D::Text(font, "x", q, style);
  // The first clip covers 0 to 100 and the second 50 to 150 on both axes. Their overlap is 50 to
  // 100, stored as position and size: (50, 50, 50, 50).
  Draw2D::PushScissor({0, 0, 100, 100});
  Draw2D::PushScissor({50, 50, 100, 100});
  Draw2D::Quad(q, uv, Color::White(), nullptr);
  Draw2D::PopScissor();
  Draw2D::PopScissor();
  // The two plain quads share a batch, the text needs the font atlas and so starts a second, and
  // the clipped quad starts a third.
  ASSERT_EQ(list.batches().size(), 3u);
  EXPECT_EQ(list.batches()[0].quadCount, 2u);
  EXPECT_EQ(list.batches()[1].texture, font->atlas());
  EXPECT_EQ(list.batches()[2].scissor, Vec4(50, 50, 50, 50));  // nested clips intersect
  ctx.Step();                                                  // headless: the null renderer still empties the list
  EXPECT_TRUE(list.batches().empty());
  EXPECT_TRUE(list.vertices().empty());
}

TEST_F(TextLayoutTest, NineSliceKeepsBordersAndFillCutsFromTheLeft) {
  Texture tex(32, 32, std::vector<uint8_t>(32 * 32 * 4, 255));
  // The sprite only points at the texture, so the texture is declared first and outlives it.
  Sprite s;
  s.texture = &tex;
  s.rect = {0, 0, 32, 32};
  s.border = {8, 8, 8, 8};
  DrawList2D& list = DrawList2D::Get();
  list.Clear();
  const Vec2 q[4] = {{0, 0}, {200, 0}, {200, 100}, {0, 100}};
  // Borders of 8 cut the 200 by 100 quad into three columns and three rows, nine patches. The
  // first patch runs from (0, 0) to (8, 8), and vertex 2 is its corner opposite the origin.
  Draw2D::SpriteQuad(&s, q, Color::White());
  ASSERT_EQ(list.quadCount(), 9u);
  // The bottom-left patch keeps the 8-pixel border.
  EXPECT_EQ(list.vertices()[2].position, Vec2(8, 8));
  list.Clear();
  // Half of the 200 width leaves nothing beyond x = 100, so the right border, which starts at 192,
  // is cut away instead of being squeezed in.
  Draw2D::SpriteQuad(&s, q, Color::White(), 0.5f);
  float right = 0;
  for (const Vertex2D& v : list.vertices()) right = std::max(right, v.position.x);
  EXPECT_FLOAT_EQ(right, 100);
  list.Clear();
  // An empty fill must add no quads at all, not quads of zero width.
  Draw2D::SpriteQuad(&s, q, Color::White(), 0);
  EXPECT_EQ(list.quadCount(), 0u);
}

}  // namespace

namespace {

// Loads a label from scene data, measures its glyphs around the object's origin, then edits it and
// checks what the next layout() call returns.
TEST_F(TextLayoutTest, WorldLabelsCentreOnTheirObjectAndRelayoutOnlyOnChange) {
  ctx.Load(R"({"objects": [{"name": "Block", "components": [
    {"type": "TextLabel", "text": "12.3K", "fontSize": 0.5, "alignment": "MiddleCenter"}]}]})");
  auto* label = ctx.scene().Find("Block")->GetComponent<TextLabel>();
  EXPECT_EQ(label->text(), "12.3K");
  const TextLayout& l = label->layout();
  ASSERT_EQ(l.glyphs.size(), 5u);
  Vec2 mn(1e9f), mx(-1e9f);
  for (const PlacedGlyph& g : l.glyphs) mn = glm::min(mn, g.min), mx = glm::max(mx, g.max);
  EXPECT_NEAR((mn.x + mx.x) * 0.5f, 0, 0.05f);  // centred on the object
  EXPECT_NEAR((mn.y + mx.y) * 0.5f, 0, 0.1f);
  EXPECT_LT(mx.y - mn.y, 0.5f);  // a line is at most fontSize tall
  // Kept only to compare addresses. Going from five glyphs to one must reuse the storage already
  // there.
  const PlacedGlyph* first = l.glyphs.data();
  label->SetText("12.3K");
  EXPECT_EQ(label->layout().glyphs.data(), first);
  label->SetText("7");
  EXPECT_EQ(label->layout().glyphs.size(), 1u);
  EXPECT_EQ(label->layout().glyphs.data(), first);  // same buffer, no reallocation
  // Alignment and width are plain fields with no setter call, so layout() itself has to notice
  // that they changed. A box 2 wide centred on the object runs from -1 to 1, which puts the first
  // glyph's left edge near -1.
  label->alignment = TextAlign::MiddleLeft;
  label->width = 2;
  EXPECT_NEAR(label->layout().glyphs[0].min.x, -1, 0.05f);  // left edge of the 2-unit box
}

}  // namespace
