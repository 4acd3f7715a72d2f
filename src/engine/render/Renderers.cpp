/*
 * Registers the components that draw meshes, sprites and text in the world, binds their
 * designer-data fields, and keeps the colour, material and text state that drawing reads. Setting
 * a label's text only stores it and marks the layout stale; the next layout() call does the work
 * and caches the result. RendererColor acts once, on waking, by setting the colour override of the
 * MeshRenderer beside it.
 */
#include "engine/render/Renderers.h"

#include "engine/Assets.h"
#include "engine/Log.h"

namespace Engine {

CD_REGISTER_COMPONENT(MeshRenderer);
CD_REGISTER_COMPONENT(SpriteRenderer);
CD_REGISTER_COMPONENT(TextLabel);

// ---- MeshRenderer ---------------------------------------------------------------
void MeshRenderer::Reflect(ClassBuilder<MeshRenderer>& b) {
  b.Field("mesh", &MeshRenderer::mesh)
      .Field("material", &MeshRenderer::sharedMaterial, Engine::kMayBeEmpty)
      .Field("castShadows", &MeshRenderer::castShadows)
      .Field("receiveShadows", &MeshRenderer::receiveShadows);
}

// Without an override the material's colour is read afresh at each call, so a later change to the
// material shows here too.
Color MeshRenderer::GetColor() const { return _hasColor ? _color : drawMaterial()->color; }

void MeshRenderer::SetPropertyColor(int id, const Color& c) {
  if (id == Material::kColorID) SetColor(c);
  else Log::Warning("MeshRenderer on \"" + name() + "\": only the colour property _Color can be overridden");
}

void MeshRenderer::SetPropertyColor(std::string_view property, const Color& c) {
  SetPropertyColor(Material::PropertyToID(property), c);
}

Color MeshRenderer::GetPropertyColor(std::string_view property) const {
  if (Material::PropertyToID(property) != Material::kColorID)
    Log::Warning("MeshRenderer on \"" + name() + "\": no property " + std::string(property));
  return GetColor();
}

// The copy is cloned from whatever is drawn at the first call, and sharedMaterial is then pointed
// at it, so drawMaterial() returns the copy from there on. This component owns it.
Material* MeshRenderer::material() {
  if (!_ownMaterial) {
    _ownMaterial = drawMaterial()->Clone();
    sharedMaterial = _ownMaterial.get();
  }
  return _ownMaterial.get();
}

// ---- SpriteRenderer -------------------------------------------------------------
void SpriteRenderer::Reflect(ClassBuilder<SpriteRenderer>& b) {
  b.Field("sprite", &SpriteRenderer::sprite)
      .Field("color", &SpriteRenderer::color)
      .Field("billboard", &SpriteRenderer::billboard)
      .Field("flipX", &SpriteRenderer::flipX)
      .Field("flipY", &SpriteRenderer::flipY)
      .Field("sortingOrder", &SpriteRenderer::sortingOrder);
}

// ---- TextLabel ------------------------------------------------------------------
void TextLabel::Reflect(ClassBuilder<TextLabel>& b) {
  b.Field("text", &TextLabel::initialText)
      .Field("font", &TextLabel::font, Engine::kMayBeEmpty)
      .Field("fontSize", &TextLabel::fontSize)
      .Field("color", &TextLabel::color)
      .Field("alignment", &TextLabel::alignment)
      .Field("width", &TextLabel::width)
      .Field("height", &TextLabel::height)
      .Field("billboard", &TextLabel::billboard);
}

void TextLabel::Awake() {
  // Text set before Awake wins over the designer's text.
  if (_text.empty() && !initialText.empty()) SetText(initialText);
}

void TextLabel::SetText(std::string_view text) {
  if (text == _text) return;
  _text.assign(text.data(), text.size());
  _dirty = true;
}

const Font* TextLabel::resolvedFont() {
  if (!font) font = Assets::Get<Font>("Main");
  return font;
}

const TextLayout& TextLabel::layout() {
  // The size, alignment and box are public fields that change without a setter, so they are
  // compared with the values last laid out.
  if (_dirty || _laidSize != fontSize || _laidAlign != alignment || _laidW != width || _laidH != height) {
    const Font* f = resolvedFont();
    TextStyle style;
    style.size = fontSize;
    style.color = Color::White();  // the renderer tints by `color`
    style.align = alignment;
    style.wrap = width > 0;
    LayoutText(*f, _text, style, width, _layout);
    // Align inside the box, then bake the offsets into the glyphs so the
    // renderer only transforms them.
    Vec2 half(width * 0.5f, height * 0.5f);
    // The box is centred on the object: 4 x 2 units runs from (-2, -1) to (2, 1).
    Vec2 origin = AlignBlockOffset(_layout, alignment, -half, half);
    for (PlacedGlyph& g : _layout.glyphs) {
      Vec2 o = origin + Vec2(AlignLineOffset(_layout, alignment, g.line), 0);
      g.min += o;
      g.max += o;
    }
    _dirty = false;
    _laidSize = fontSize;
    _laidAlign = alignment;
    _laidW = width;
    _laidH = height;
  }
  return _layout;
}

}  // namespace Engine

namespace Engine {

CD_REGISTER_COMPONENT(RendererColor);

void RendererColor::Awake() {
  if (auto* r = GetComponent<MeshRenderer>()) r->SetColor(color);
}

}  // namespace Engine
