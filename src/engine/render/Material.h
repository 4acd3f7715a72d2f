#pragma once
// Materials: the look of a mesh. assets/materials/<Name>.json:
//
//   {"type": "Material", "color": "#FF8800" or [r, g, b, a],
//    "texture": "Stripes", "textureOffset": [0, 0], "textureScale": [1, 1],
//    "unlit": false, "transparent": false, "castShadows": true,
//    "receiveShadows": true}
//
// Every field is optional. Renderers that share a material are drawn in one
// instanced batch; per-renderer colour overrides (MeshRenderer::SetColor)
// keep pooled objects on one shared material. A component that needs its
// own copy (a scrolling strip) asks its renderer for material().
#include <memory>
#include <string>
#include <string_view>

#include "engine/Math.h"
#include "engine/Resource.h"

namespace Engine {

class Texture;

class Material : public Resource {
 public:
  static const char* ResourceFolder() { return "materials"; }

  Color color;
  const Texture* texture = nullptr;
  Vec2 textureOffset{0.0f};
  Vec2 textureScale{1.0f};
  bool unlit = false;
  bool transparent = false;
  bool castShadows = true;
  bool receiveShadows = true;

  // Shader property names as designer data and game code write them. Only
  // the colour ("_Color", also "_BaseColor") and the main texture
  // ("_MainTex") exist.
  static int PropertyToID(std::string_view name);
  static constexpr int kColorID = 1;
  static constexpr int kMainTexID = 2;

  const Color& GetColor() const { return color; }
  void SetColor(const Color& c) { color = c; }
  // Named-property forms; unknown names are ignored (and logged once).
  void SetColor(std::string_view property, const Color& c);
  Color GetColor(std::string_view property) const;
  void SetTextureOffset(std::string_view property, const Vec2& offset);
  void SetTextureScale(std::string_view property, const Vec2& scale);

  // A copy with its own identity (and own batch), named "<name> (Instance)".
  std::unique_ptr<Material> Clone() const;

  // The fallback for renderers without a material: white, lit.
  static Material* Default();
};

}  // namespace Engine
