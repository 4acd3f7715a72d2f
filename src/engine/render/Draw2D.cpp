/*
 * Loads textures, sprites and fonts for the asset system and records screen-space quads for the
 * renderer. Loader functions registered by folder build the resources, and a sprite fetches its
 * texture through Assets in turn. A font checks its file, bakes one atlas and keeps a glyph table
 * that text layout reads. Draw2D turns sprites and text into quads in one shared DrawList2D, which
 * joins neighbouring quads into batches without reordering them. The draw list and the text
 * scratch layout are plain statics with no locking, so calls must not overlap across threads.
 */
#include "engine/render/Draw2D.h"

#include <stb/stb_image.h>
#include <stb/stb_truetype.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "engine/Assets.h"
#include "engine/DataError.h"
#include "engine/Log.h"
#include "engine/render/DrawList2D.h"
#include "engine/render/FontCheck.h"
#include "engine/render/RichText.h"

namespace Engine {

namespace {
constexpr uint32_t kFirstCodepoint = 32;
constexpr uint32_t kLastCodepoint = 126;
// A few symbols beyond ASCII the game's labels use.
constexpr uint32_t kExtraCodepoints[] = {0xB0 /*°*/, 0xD7 /*×*/, 0x2022 /*•*/, 0x2026 /*…*/, 0x20AC /*€*/};

// A file that cannot be opened gives an empty vector rather than an error, so the caller has to
// check the contents.
std::vector<uint8_t> ReadBinary(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::unique_ptr<Resource> LoadTexture(const std::string& name) {
  std::string path;
  for (const char* folder : {"textures/", "icons/"}) {
    path = Assets::Find(std::string(folder) + name + ".png");
    if (!path.empty()) break;
  }
  if (path.empty()) throw DataError("textures/" + name + ".png", "", "", "missing texture (also looked in icons/)");
  int w = 0, h = 0, n = 0;
  // The final 4 asks for RGBA whatever the file holds, so the sizes below use 4 bytes per pixel
  // and not n, the file's own channel count.
  stbi_uc* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!data) throw DataError(path, "", "", std::string("not a readable PNG: ") + stbi_failure_reason());
  // Flip so that row 0 is the bottom row, as GL expects.
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  size_t row = static_cast<size_t>(w) * 4;
  // In an image 4 rows high, row 0 is copied from source row 3.
  for (int y = 0; y < h; ++y) std::memcpy(&px[row * y], data + row * (h - 1 - y), row);
  stbi_image_free(data);
  return std::make_unique<Texture>(w, h, std::move(px));
}

std::unique_ptr<Resource> LoadSprite(const std::string& name) {
  auto s = std::make_unique<Sprite>();
  std::string rel = "sprites/" + name + ".json";
  // Without a description file the sprite takes the texture of the same name, whole and with no
  // border.
  if (!Assets::Exists(rel)) {
    s->texture = Assets::Get<Texture>(name);
    s->rect = Vec4(0, 0, s->texture->width(), s->texture->height());
    return s;
  }
  nlohmann::json j;
  Assets::ReadJson(rel, j);
  std::string file = Assets::Find(rel);
  if (!j.is_object() || !j.contains("texture") || !j["texture"].is_string())
    throw DataError(file, "", "texture", "a sprite needs the name of its texture");
  try {
    s->texture = Assets::Get<Texture>(j["texture"].get<std::string>());
  } catch (const DataError& e) {
    // Rethrown so that the error points at the sprite file and its texture field, with the
    // texture's own message kept as the reason.
    throw DataError(file, "", "texture", e.what());
  }
  // A missing field leaves the output as it was, which is why rect gets the whole texture as its
  // default before this is called. A field that is present must be an array of exactly four
  // numbers.
  auto readVec4 = [&](const char* field, Vec4& out) {
    if (!j.contains(field)) return;
    const auto& a = j[field];
    if (!a.is_array() || a.size() != 4) throw DataError(file, "", field, "expected four numbers");
    for (int i = 0; i < 4; ++i) {
      if (!a[i].is_number()) throw DataError(file, "", field, "expected four numbers");
      out[i] = a[i].get<float>();
    }
  };
  s->rect = Vec4(0, 0, s->texture->width(), s->texture->height());
  readVec4("rect", s->rect);
  readVec4("border", s->border);
  if (j.contains("pixelsPerUnit")) {
    if (!j["pixelsPerUnit"].is_number() || j["pixelsPerUnit"].get<float>() <= 0)
      throw DataError(file, "", "pixelsPerUnit", "expected a number above 0");
    s->pixelsPerUnit = j["pixelsPerUnit"].get<float>();
  }
  // z and w are width and height here. On a texture 128 wide, x 100 with width 28 passes and width
  // 29 is refused.
  if (s->rect.z <= 0 || s->rect.w <= 0 || s->rect.x < 0 || s->rect.y < 0 ||
      s->rect.x + s->rect.z > static_cast<float>(s->texture->width()) ||
      s->rect.y + s->rect.w > static_cast<float>(s->texture->height()))
    throw DataError(file, "", "rect", "the rectangle must lie inside the texture");
  return s;
}

std::unique_ptr<Resource> LoadFont(const std::string& name) {
  std::string rel = "fonts/" + name + ".ttf";
  std::string path = Assets::Find(rel);
  if (path.empty()) throw DataError(rel, "", "", "missing font");
  return std::make_unique<Font>(path, ReadBinary(path));
}

// Initialising this constant registers the loaders as a side effect, so no setup call is needed.
const bool kRegistered = [] {
  Assets::RegisterFolder("textures", LoadTexture);
  Assets::RegisterFolder("sprites", LoadSprite);
  Assets::RegisterFolder("fonts", LoadFont);
  return true;
}();
}  // namespace

// ---- Texture ------------------------------------------------------------------
Texture::Texture(int width, int height, std::vector<uint8_t> rgba) { SetPixels(width, height, std::move(rgba)); }

void Texture::SetPixels(int width, int height, std::vector<uint8_t> rgba) {
  _width = width;
  _height = height;
  _pixels = std::move(rgba);
  // Makes the buffer match the size: missing bytes become 255, opaque white when whole pixels are
  // missing, and surplus bytes are dropped.
  _pixels.resize(static_cast<size_t>(width) * height * 4, 255);
  // Code that remembers the version it uploaded can tell from this that its copy is stale, so
  // pixel changes have to go through here.
  ++_version;
}

// ---- Sprite -------------------------------------------------------------------
Vec2 Sprite::uvMin() const {
  // Without a usable texture the corners are 0 and 1, which avoids a null access and a division by
  // zero. Otherwise x 32 and width 64 on a texture 128 wide give u from 0.25 to 0.75.
  if (!texture || texture->width() == 0) return Vec2(0.0f);
  return {rect.x / texture->width(), rect.y / texture->height()};
}
Vec2 Sprite::uvMax() const {
  if (!texture || texture->width() == 0) return Vec2(1.0f);
  return {(rect.x + rect.z) / texture->width(), (rect.y + rect.w) / texture->height()};
}

// ---- Font ---------------------------------------------------------------------
Font::Font(const std::string& file, std::vector<uint8_t> ttf) {
  (void)kRegistered;
  // The font library trusts the file's offsets: check them all first.
  std::vector<uint32_t> codepoints;
  // Both bounds are included, giving 95 characters; the extra symbols follow in the order the
  // glyph table uses later.
  for (uint32_t c = kFirstCodepoint; c <= kLastCodepoint; ++c) codepoints.push_back(c);
  codepoints.insert(codepoints.end(), std::begin(kExtraCodepoints), std::end(kExtraCodepoints));
  if (std::string problem = CheckTrueType(ttf, codepoints); !problem.empty())
    throw DataError(file, "", "", "not a usable TrueType font: " + problem);
  stbtt_fontinfo info;
  // A plain font file starts at offset 0. A font collection reports another offset for its first
  // font and is refused.
  if (stbtt_GetFontOffsetForIndex(ttf.data(), 0) != 0 || !stbtt_InitFont(&info, ttf.data(), 0))
    throw DataError(file, "", "", "not a TrueType font");
  // Text is the game's basic Latin (printable ASCII); a font without all of
  // it cannot show the interface. Any other baked character it lacks (a
  // symbol) is drawn as the font's own missing-glyph box, or as '?' when
  // that box is empty, and listed once here.
  std::string lacksLatin, lacksOther;
  int latinMissing = 0;
  for (uint32_t c : codepoints) {
    // Glyph index 0 means the font has no glyph for the character.
    if (stbtt_FindGlyphIndex(&info, static_cast<int>(c)) != 0) continue;
    const bool latin = c <= kLastCodepoint;
    // The count goes on after names stop being listed, so 20 missing characters give 12 names and
    // "and 8 more".
    if (latin && ++latinMissing > 12) continue;  // the first dozen tell enough
    std::string& list = latin ? lacksLatin : lacksOther;
    char name[32];
    // Space is written as U+0020, since between quotes it would be hard to see.
    if (c > 0x20 && latin) std::snprintf(name, sizeof name, "%s'%c'", list.empty() ? "" : " ", c);
    else std::snprintf(name, sizeof name, "%sU+%04X", list.empty() ? "" : " ", c);
    list += name;
  }
  if (latinMissing > 12) lacksLatin += " and " + std::to_string(latinMissing - 12) + " more";
  if (!lacksLatin.empty())
    throw DataError(file, "", "", "the font lacks characters of the basic Latin the game writes in: " + lacksLatin);
  const bool emptyBox = stbtt_IsGlyphEmpty(&info, 0) != 0;
  if (!lacksOther.empty())
    Log::Warning("Font " + file + " has no " + lacksOther + "; " +
                 (emptyBox ? "shown as '?'" : "shown as the font's missing-glyph box"));
  // Scales font units so that ascent minus descent is kBakeSize, 64 pixels. With ascent 1500,
  // descent -500 and no gap the scale is 0.032, giving 48, -16 and a line height of 64.
  float scale = stbtt_ScaleForPixelHeight(&info, kBakeSize);
  int ascent, descent, gap;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  _ascent = ascent * scale;
  _descent = descent * scale;
  _lineHeight = (ascent - descent + gap) * scale;

  const int aw = 1024, ah = 512;
  std::vector<uint8_t> alpha(static_cast<size_t>(aw) * ah);
  constexpr size_t kCount = kLastCodepoint - kFirstCodepoint + 1;
  constexpr size_t kExtra = std::size(kExtraCodepoints);
  stbtt_packedchar ascii[kCount];
  stbtt_packedchar extra[kExtra];
  int extraCodes[kExtra];
  // The packer takes code points as int, so the unsigned table is copied; the copy must live until
  // packing is done.
  for (size_t i = 0; i < kExtra; ++i) extraCodes[i] = static_cast<int>(kExtraCodepoints[i]);
  // Zeroing matters: the first range leaves its code point array null, which tells the packer to
  // count up from the first code point instead.
  stbtt_pack_range ranges[2] = {};
  ranges[0].font_size = kBakeSize;
  ranges[0].first_unicode_codepoint_in_range = kFirstCodepoint;
  ranges[0].num_chars = kCount;
  ranges[0].chardata_for_range = ascii;
  ranges[1].font_size = kBakeSize;
  ranges[1].array_of_unicode_codepoints = extraCodes;
  ranges[1].num_chars = kExtra;
  ranges[1].chardata_for_range = extra;
  stbtt_pack_context pc;
  // Two pixels of padding keep bilinear filtering from picking up a neighbouring glyph. The stride
  // of 0 means tightly packed rows.
  if (!stbtt_PackBegin(&pc, alpha.data(), aw, ah, 0, 2, nullptr)) throw DataError(file, "", "", "cannot pack the font");
  stbtt_PackSetOversampling(&pc, 1, 1);
  // A character the font lacks is baked as its glyph 0, the missing-glyph box.
  stbtt_PackSetSkipMissingCodepoints(&pc, 0);
  int ok = stbtt_PackFontRanges(&pc, ttf.data(), 0, ranges, 2);
  // Ends the packing before the result is tested, so its working memory is freed on failure too.
  stbtt_PackEnd(&pc);
  if (!ok) throw DataError(file, "", "", "the glyphs do not fit the font atlas");

  // The atlas is white with coverage in alpha, bottom row first.
  std::vector<uint8_t> rgba(static_cast<size_t>(aw) * ah * 4);
  for (int y = 0; y < ah; ++y)
    for (int x = 0; x < aw; ++x) {
      uint8_t* p = &rgba[(static_cast<size_t>(y) * aw + x) * 4];
      p[0] = p[1] = p[2] = 255;
      p[3] = alpha[static_cast<size_t>(ah - 1 - y) * aw + x];
    }
  _atlas = std::make_unique<Texture>(aw, ah, std::move(rgba));
  _atlas->SetName(file + " atlas");

  auto toGlyph = [&](const stbtt_packedchar& c) {
    Glyph g;
    // stb gives y down from the baseline and texel rows from the top.
    g.offset = Vec2(c.xoff, -c.yoff2);
    g.size = Vec2(c.xoff2 - c.xoff, c.yoff2 - c.yoff);
    // Flipping v swaps the edges: y1, the lower edge in stb's rows, becomes the minimum. Rows 100
    // to 164 of 512 give v from about 0.680 to 0.805.
    g.uvMin = Vec2(static_cast<float>(c.x0) / aw, 1.0f - static_cast<float>(c.y1) / ah);
    g.uvMax = Vec2(static_cast<float>(c.x1) / aw, 1.0f - static_cast<float>(c.y0) / ah);
    g.advance = c.xadvance;
    return g;
  };
  // Entries 0 to 94 are the ASCII characters and 95 to 99 the extra symbols. GetGlyph depends on
  // this layout.
  _glyphs.resize(kCount + kExtra);
  for (size_t i = 0; i < kCount; ++i) _glyphs[i] = toGlyph(ascii[i]);
  // Has to be set before the symbols are filled in, as they may copy it. The check for missing
  // Latin characters above ensures that '?' has a real glyph.
  _fallback = _glyphs['?' - kFirstCodepoint];
  for (size_t i = 0; i < kExtra; ++i)
    _glyphs[kCount + i] = emptyBox && stbtt_FindGlyphIndex(&info, static_cast<int>(kExtraCodepoints[i])) == 0
                              ? _fallback
                              : toGlyph(extra[i]);
}

Font::~Font() = default;

// ASCII is a direct index, so 'A' (65) is entry 33. The few symbols are searched in turn, so 0xD7,
// second in their table, is entry 96.
const Glyph& Font::GetGlyph(uint32_t cp) const {
  if (cp >= kFirstCodepoint && cp <= kLastCodepoint) return _glyphs[cp - kFirstCodepoint];
  constexpr size_t kCount = kLastCodepoint - kFirstCodepoint + 1;
  for (size_t i = 0; i < std::size(kExtraCodepoints); ++i)
    if (kExtraCodepoints[i] == cp) return _glyphs[kCount + i];
  return _fallback;
}

// ---- Draw list ----------------------------------------------------------------
DrawList2D& DrawList2D::Get() {
  static DrawList2D list;
  return list;
}

void DrawList2D::AddQuad(const Vec2 corners[4], const Vec2 uvs[4], const Vec4& color, const Texture* tex,
                         bool alphaTexture) {
  // A width of -1 marks the quad as unclipped.
  Vec4 scissor = _scissors.empty() ? Vec4(0, 0, -1, -1) : _scissors.back();
  // Only the last batch is compared, which keeps quads in submission order. Returning to an
  // earlier texture therefore starts a new batch. The new batch's first quad is the count before
  // this quad's vertices are added, so it must be pushed first.
  if (_batches.empty() || _batches.back().texture != tex || _batches.back().alphaTexture != alphaTexture ||
      _batches.back().scissor != scissor)
    _batches.push_back({tex, alphaTexture, scissor, static_cast<uint32_t>(quadCount()), 0});
  for (int i = 0; i < 4; ++i) _vertices.push_back({corners[i], uvs[i], color});
  ++_batches.back().quadCount;
}

void DrawList2D::AddQuads(const Vertex2D* vertices, size_t quads, const Texture* tex, bool alphaTexture) {
  // Returns before a batch could be opened with no quads in it.
  if (quads == 0) return;
  // The clip rectangle in force now applies, not one from when the vertices were recorded.
  Vec4 scissor = _scissors.empty() ? Vec4(0, 0, -1, -1) : _scissors.back();
  if (_batches.empty() || _batches.back().texture != tex || _batches.back().alphaTexture != alphaTexture ||
      _batches.back().scissor != scissor)
    _batches.push_back({tex, alphaTexture, scissor, static_cast<uint32_t>(quadCount()), 0});
  // The caller must supply four vertices for each quad.
  _vertices.insert(_vertices.end(), vertices, vertices + quads * 4);
  _batches.back().quadCount += static_cast<uint32_t>(quads);
}

void DrawList2D::PushScissor(const Vec4& r) {
  Vec4 rect = r;
  if (!_scissors.empty() && _scissors.back().z >= 0) {
    const Vec4& o = _scissors.back();
    float x0 = std::max(r.x, o.x), y0 = std::max(r.y, o.y);
    float x1 = std::min(r.x + r.z, o.x + o.z), y1 = std::min(r.y + r.w, o.y + o.w);
    // Clamped at 0 because a negative width would mean no clipping, so rectangles that do not meet
    // hide everything. For example (80, 20, 50, 50) inside (0, 0, 100, 100) becomes (80, 20, 20,
    // 50).
    rect = Vec4(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
  }
  _scissors.push_back(rect);
}

void DrawList2D::PopScissor() {
  // A pop without a matching push is ignored.
  if (!_scissors.empty()) _scissors.pop_back();
}

void DrawList2D::Clear() {
  _vertices.clear();
  _batches.clear();
  // Also drops rectangles left by an unmatched push, so they cannot clip the next frame.
  _scissors.clear();
}

// ---- Draw2D -------------------------------------------------------------------
namespace Draw2D {

void Quad(const Vec2 corners[4], const Vec2 uvs[4], const Color& color, const Texture* tex) {
  DrawList2D::Get().AddQuad(corners, uvs, color.ToVec4(), tex, false);
}

void SpriteQuad(const Sprite* s, const Vec2 corners[4], const Color& color, float fillAmount) {
  DrawList2D& list = DrawList2D::Get();
  Vec4 c = color.ToVec4();
  fillAmount = Clamp01(fillAmount);
  if (fillAmount <= 0) return;
  const Texture* tex = s ? s->texture : nullptr;
  Vec2 uv0 = s ? s->uvMin() : Vec2(0.0f), uv1 = s ? s->uvMax() : Vec2(1.0f);
  // The comparisons are exact, so even a slight rotation makes a bordered sprite stretch as a
  // single quad.
  bool axisAligned = corners[0].y == corners[1].y && corners[1].x == corners[2].x && corners[2].y == corners[3].y &&
                     corners[3].x == corners[0].x;
  if (!s || !s->hasBorder() || !axisAligned) {
    // Cut from the left edge along the quad's own axes.
    Vec2 q[4] = {corners[0], corners[0] + (corners[1] - corners[0]) * fillAmount,
                 corners[3] + (corners[2] - corners[3]) * fillAmount, corners[3]};
    // The texture is cut by the same fraction as the quad, so a partly filled image is cropped and
    // not squeezed. A fill of 0.25 on u from 0.2 to 0.6 ends at 0.3.
    float u1 = uv0.x + (uv1.x - uv0.x) * fillAmount;
    Vec2 uv[4] = {{uv0.x, uv0.y}, {u1, uv0.y}, {u1, uv1.y}, {uv0.x, uv1.y}};
    list.AddQuad(q, uv, c, tex, false);
    return;
  }
  // 9-slice: borders keep their pixel size, shrunk evenly when the quad is
  // smaller than both borders together.
  Vec2 p0 = corners[0], p1 = corners[2];
  float w = p1.x - p0.x, h = p1.y - p0.y;
  float l = s->border.x, b = s->border.y, r = s->border.z, t = s->border.w;
  // Borders of 20 and 20 on a quad 30 wide scale by 0.75 to 15 each, leaving a middle column of no
  // width. The two axes shrink independently.
  float sx = (l + r) > std::abs(w) && l + r > 0 ? std::abs(w) / (l + r) : 1.0f;
  float sy = (b + t) > std::abs(h) && b + t > 0 ? std::abs(h) / (b + t) : 1.0f;
  float xs[4] = {p0.x, p0.x + l * sx, p1.x - r * sx, p1.x};
  float ys[4] = {p0.y, p0.y + b * sy, p1.y - t * sy, p1.y};
  float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
  // Texture coordinates use the full border sizes, so a shrunken border still shows its whole
  // image.
  float us[4] = {uv0.x, uv0.x + l / tw, uv1.x - r / tw, uv1.x};
  float vs[4] = {uv0.y, uv0.y + b / th, uv1.y - t / th, uv1.y};
  // The fill is measured over the whole width, borders included: 0.5 of a quad 200 wide cuts at
  // 100. Columns starting at or past the cut are skipped and the one crossing it is shortened.
  float cutX = p0.x + w * fillAmount;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      float x0 = xs[i], x1 = xs[i + 1], u0 = us[i], u1 = us[i + 1];
      if (x0 >= cutX) continue;
      if (x1 > cutX) {
        // Needs the old x1, so it has to come before x1 is moved to the cut.
        u1 = u0 + (u1 - u0) * (cutX - x0) / (x1 - x0);
        x1 = cutX;
      }
      // Drops cells with no area, such as those of a border of 0 or a middle squeezed to nothing.
      if (x1 <= x0 || ys[j + 1] <= ys[j]) continue;
      Vec2 q[4] = {{x0, ys[j]}, {x1, ys[j]}, {x1, ys[j + 1]}, {x0, ys[j + 1]}};
      Vec2 uv[4] = {{u0, vs[j]}, {u1, vs[j]}, {u1, vs[j + 1]}, {u0, vs[j + 1]}};
      list.AddQuad(q, uv, c, tex, false);
    }
}

namespace {
// Text and MeasureText lay out into this one object, so a result has to be used or copied before
// the next call to either.
TextLayout& Scratch() {
  static TextLayout layout;
  return layout;
}
}  // namespace

void Text(const Font* f, std::string_view richText, const Vec2 corners[4], const TextStyle& style) {
  if (!f || richText.empty() || style.color.a <= 0) return;
  // Text is placed in the upright bounding box of the corners, so a rotated quad does not rotate
  // its text.
  Vec2 mn = glm::min(glm::min(corners[0], corners[1]), glm::min(corners[2], corners[3]));
  Vec2 mx = glm::max(glm::max(corners[0], corners[1]), glm::max(corners[2], corners[3]));
  TextLayout& layout = Scratch();
  LayoutText(*f, richText, style, mx.x - mn.x, layout);
  Vec2 origin = AlignBlockOffset(layout, style.align, mn, mx);
  DrawList2D& list = DrawList2D::Get();
  // Bold is made by drawing the glyph a second time, shifted right by 4% of the size, 1.44 pixels
  // at size 36. Each bold glyph therefore takes two quads.
  const float boldShift = style.size * 0.04f;
  for (const PlacedGlyph& g : layout.glyphs) {
    // The block is placed once for the whole text, then each line gets its own horizontal shift.
    Vec2 o = origin + Vec2(AlignLineOffset(layout, style.align, g.line), 0);
    Vec2 q[4] = {o + g.min, o + Vec2(g.max.x, g.min.y), o + g.max, o + Vec2(g.min.x, g.max.y)};
    Vec2 uv[4] = {g.uvMin, {g.uvMax.x, g.uvMin.y}, g.uvMax, {g.uvMin.x, g.uvMax.y}};
    // The flag marks the atlas alpha as coverage and keeps text in separate batches from ordinary
    // images.
    list.AddQuad(q, uv, g.color.ToVec4(), f->atlas(), true);
    if (g.bold) {
      for (Vec2& p : q) p.x += boldShift;
      list.AddQuad(q, uv, g.color.ToVec4(), f->atlas(), true);
    }
  }
}

Vec2 MeasureText(const Font* f, std::string_view richText, const TextStyle& style, float maxWidth) {
  if (!f || richText.empty()) return Vec2(0.0f);
  TextLayout& layout = Scratch();
  // Uses the same layout routine as Text, so passing the width of the target rectangle measures
  // what Text would lay out there.
  LayoutText(*f, richText, style, maxWidth, layout);
  return layout.size;
}

void PushScissor(const Vec4& rect) { DrawList2D::Get().PushScissor(rect); }
void PopScissor() { DrawList2D::Get().PopScissor(); }

}  // namespace Draw2D
}  // namespace Engine
