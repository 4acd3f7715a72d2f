#pragma once
// Components that put something on screen: meshes, sprites and world-space
// text. Each adds itself to its Registry when enabled; the renderer walks
// the lists every frame (headless, nothing walks them and they cost nothing).
#include <memory>
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Reflection.h"
#include "engine/render/Draw2D.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Registry.h"
#include "engine/render/RichText.h"

namespace Engine {

// Defined with the interface labels (src/engine/ui/Label.cpp).
const EnumInfo& DescribeEnum(TextAlign);

// A mesh drawn with a material. Renderers with the same mesh and material
// are drawn together in one instanced call, each with its own model matrix
// and colour: the per-renderer colour override (SetColor, or
// SetPropertyColor("_Color", c)) leaves the shared material alone, so pooled
// objects of one template can all carry different colours.
class MeshRenderer : public Component {
 public:
  Mesh* mesh = nullptr;                // designer data: "mesh": "Cube"
  Material* sharedMaterial = nullptr;  // designer data: "material": "Blocks"
  bool castShadows = true;
  bool receiveShadows = true;

  static void Reflect(ClassBuilder<MeshRenderer>& b);

  // The colour this renderer draws with: the override, else the material's.
  Color GetColor() const;
  void SetColor(const Color& c) {
    _color = c;
    _hasColor = true;
  }
  void SetPropertyColor(std::string_view property, const Color& c);
  void SetPropertyColor(int propertyId, const Color& c);
  Color GetPropertyColor(std::string_view property) const;
  bool hasColorOverride() const { return _hasColor; }
  void ClearColorOverride() { _hasColor = false; }

  // The renderer's own copy of its material, made on first use (it then
  // draws in a batch of its own). Changing it leaves the shared one alone.
  Material* material();
  const Material* drawMaterial() const { return sharedMaterial ? sharedMaterial : Material::Default(); }

  void OnEnable() override { Registry<MeshRenderer>::Add(this); }
  void OnDisable() override { Registry<MeshRenderer>::Remove(this); }

 private:
  friend class Registry<MeshRenderer>;
  int _registryIndex = -1;
  bool _hasColor = false;
  Color _color;
  std::unique_ptr<Material> _ownMaterial;
};

// A sprite in the world: a quad in the object's x-y plane (facing -z, the
// camera side), sized sprite pixels / pixelsPerUnit, scaled by the transform;
// with `billboard` it turns to face the camera. Drawn with alpha blending,
// unlit, after the opaque scene, back to front.
class SpriteRenderer : public Component {
 public:
  Sprite* sprite = nullptr;
  Color color;
  bool billboard = false;
  bool flipX = false, flipY = false;
  int sortingOrder = 0;  // ties in depth: higher draws later

  static void Reflect(ClassBuilder<SpriteRenderer>& b);
  const Color& GetColor() const { return color; }
  void SetColor(const Color& c) { color = c; }

  void OnEnable() override { Registry<SpriteRenderer>::Add(this); }
  void OnDisable() override { Registry<SpriteRenderer>::Remove(this); }

 private:
  friend class Registry<SpriteRenderer>;
  int _registryIndex = -1;
};

// World-space text (block hit points, gate names) in the object's x-y plane,
// readable from the camera side. `fontSize` is the line height in world
// units; the text is aligned inside a box of `width` x `height` units
// centred on the object (0 x 0: aligned about the object's origin).
// SetText is called on every hit: it only re-lays the text out when it
// changed, and reuses its buffers, so it does not allocate once warm.
class TextLabel : public Component {
 public:
  std::string initialText;  // designer data "text": shown from Awake until SetText
  Font* font = nullptr;     // null: the "Main" font
  float fontSize = 0.5f;
  Color color;
  TextAlign alignment = TextAlign::MiddleCenter;
  float width = 0, height = 0;
  bool billboard = false;

  static void Reflect(ClassBuilder<TextLabel>& b);

  const std::string& text() const { return _text; }
  void SetText(std::string_view text);
  const Color& GetColor() const { return color; }
  void SetColor(const Color& c) { color = c; }

  // The laid-out glyphs (in label units, aligned in the box), refreshed when
  // text, size or alignment changed (colour is applied when drawing). Used by the renderer.
  const TextLayout& layout();
  const Font* resolvedFont();

  void Awake() override;
  void OnEnable() override { Registry<TextLabel>::Add(this); }
  void OnDisable() override { Registry<TextLabel>::Remove(this); }

 private:
  friend class Registry<TextLabel>;
  int _registryIndex = -1;
  std::string _text;
  TextLayout _layout;
  bool _dirty = true;
  float _laidSize = -1;
  TextAlign _laidAlign = TextAlign::MiddleCenter;
  float _laidW = -1, _laidH = -1;
};

}  // namespace Engine

namespace Engine {

// Sets the per-renderer colour override of the MeshRenderer on the same
// object when it wakes, so designer data can tint objects that share one
// material (debris, demo scenes) without a material per colour.
class RendererColor : public Component {
 public:
  Color color;
  static void Reflect(ClassBuilder<RendererColor>& b) { b.Field("color", &RendererColor::color); }
  void Awake() override;
};

}  // namespace Engine
