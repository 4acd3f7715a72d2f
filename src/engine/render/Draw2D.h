#pragma once
// Screen-space 2D drawing for the interface toolkit and debug overlays, and
// the image assets it draws: textures, sprites and fonts.
//
// Everything here works headless: textures keep their pixels on the CPU
// until the renderer first draws them, fonts bake their glyph atlas on the
// CPU, and Draw2D calls are recorded (and dropped) even when no renderer
// exists.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/Resource.h"

namespace Engine {

// An RGBA8 image. Loaded from assets/textures/<Name>.png, or from the
// generated root's textures/ or icons/ folders (Assets::Get<Texture>). Rows
// are stored bottom row first, as GL samples them. The renderer uploads it
// the first time it is drawn and keeps the GPU name in `gpuHandle`.
class Texture : public Resource {
 public:
  static const char* ResourceFolder() { return "textures"; }
  Texture() = default;
  Texture(int width, int height, std::vector<uint8_t> rgba);

  int width() const { return _width; }
  int height() const { return _height; }
  const std::vector<uint8_t>& pixels() const { return _pixels; }
  // Replaces the pixels (same or new size); the renderer re-uploads.
  void SetPixels(int width, int height, std::vector<uint8_t> rgba);
  // Bilinear filtering when true (default), nearest otherwise.
  bool filter = true;

  // Owned by the renderer: GL texture name, the pixel version it holds and
  // the GL context it belongs to (a new context uploads again).
  mutable uint32_t gpuHandle = 0;
  mutable uint32_t gpuVersion = 0;
  mutable uint32_t gpuContext = 0;
  uint32_t version() const { return _version; }

 private:
  int _width = 0, _height = 0;
  std::vector<uint8_t> _pixels;
  uint32_t _version = 1;
};

// A rectangle of a texture, with an optional 9-slice border (pixels from the
// left, bottom, right and top edges that keep their size when stretched).
// assets/sprites/<Name>.json: {"texture": "Atlas", "rect": [x, y, w, h],
// "border": [l, b, r, t], "pixelsPerUnit": 100} with the rect in pixels from
// the bottom-left of the texture. Without a file, a sprite of the same name
// as a texture covers the whole texture.
class Sprite : public Resource {
 public:
  static const char* ResourceFolder() { return "sprites"; }
  const Texture* texture = nullptr;
  Vec4 rect{0.0f};    // x, y, w, h in texture pixels, origin bottom-left
  Vec4 border{0.0f};  // left, bottom, right, top in pixels
  float pixelsPerUnit = 100;

  // Texture coordinates of the rect's corners (0..1).
  Vec2 uvMin() const;
  Vec2 uvMax() const;
  bool hasBorder() const { return border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0; }
};

// One glyph of a font atlas, in pixels at the atlas' bake size.
struct Glyph {
  Vec2 uvMin{0.0f}, uvMax{0.0f};  // atlas coordinates (0..1, origin bottom-left)
  Vec2 offset{0.0f};              // bottom-left of the quad from the pen, y up
  Vec2 size{0.0f};                // quad size
  float advance = 0;
};

// A TrueType font baked into a glyph atlas (printable ASCII plus a few
// symbols) at `bakeSize` pixels. Assets::Get<Font>("Main") reads
// fonts/Main.ttf from the asset roots. Text is scaled from the bake size.
class Font : public Resource {
 public:
  static const char* ResourceFolder() { return "fonts"; }
  static constexpr float kBakeSize = 64;

  // Parses and bakes the font; throws DataError naming `file` when the data
  // is not a usable font or lacks any of the printable ASCII characters (the
  // game's basic Latin). A symbol beyond it that the font lacks is drawn as
  // the font's missing-glyph box ('?' when that is empty), with one warning.
  Font(const std::string& file, std::vector<uint8_t> ttf);
  ~Font() override;

  // Glyph for a code point; unknown code points fall back to '?'.
  const Glyph& GetGlyph(uint32_t cp) const;
  float ascent() const { return _ascent; }    // above the baseline, at bake size
  float descent() const { return _descent; }  // below the baseline (negative)
  float lineHeight() const { return _lineHeight; }
  const Texture* atlas() const { return _atlas.get(); }

 private:
  std::unique_ptr<Texture> _atlas;
  std::vector<Glyph> _glyphs;  // index = code point - kFirstCodepoint
  Glyph _fallback;
  float _ascent = 0, _descent = 0, _lineHeight = 0;
};

enum class TextAlign {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

struct TextStyle {
  float size = 36;  // pixels from the top of the line to its baseline band (font size)
  Color color;
  TextAlign align = TextAlign::MiddleCenter;
  bool wrap = false;
  float lineSpacing = 1;
  bool bold = false;  // the whole text bold, as if inside <b>
};

namespace Draw2D {
// Screen-space drawing in pixels, origin bottom-left, drawn over the 3D scene
// in submission order with alpha blending. Submit any time before the Render
// phase of the frame; the list is cleared after every frame. Headless, the
// calls are accepted and nothing is drawn.

// A textured quad; corners and uvs in the order bottom-left, bottom-right,
// top-right, top-left. A null texture draws the plain colour.
void Quad(const Vec2 corners[4], const Vec2 uvs[4], const Color& color, const Texture* tex);

// A sprite stretched over the quad, 9-slice when the sprite has a border and
// the quad is axis-aligned. fillAmount < 1 cuts the quad horizontally from
// the left (bars and progress fills).
void SpriteQuad(const Sprite* s, const Vec2 corners[4], const Color& color, float fillAmount = 1);

// Rich text (<color=#RRGGBB[AA]> or <color=red>, <b>, and their closing tags)
// laid out in the rectangle spanned by the corners, aligned by style.align,
// wrapped at the rectangle's width when style.wrap is set. Colours inside the
// text are multiplied by style.color (its alpha fades everything).
void Text(const Font* f, std::string_view richText, const Vec2 corners[4], const TextStyle& style);

// Size in pixels the text would take (width of the widest line, height of
// all lines); with maxWidth > 0 and style.wrap, lines wrap at maxWidth.
Vec2 MeasureText(const Font* f, std::string_view richText, const TextStyle& style, float maxWidth = 0);

// Clips the following draws to a screen rectangle (x, y, w, h in pixels,
// intersected with the current one) until the matching PopScissor.
void PushScissor(const Vec4& rect);
void PopScissor();
}  // namespace Draw2D

}  // namespace Engine
