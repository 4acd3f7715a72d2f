/*
 * Turns JSON files in the materials folder into Material objects, and gives game code named access
 * to their colour and texture placement. A loader registered during static initialization checks
 * each key as it fills a new Material, so one bad field rejects the whole file. The named setters
 * and getter go through one name-to-ID lookup, and a name that does not fit is logged rather than
 * thrown.
 */
#include "engine/render/Material.h"

#include <nlohmann/json.hpp>

#include "engine/Assets.h"
#include "engine/DataError.h"
#include "engine/Log.h"
#include "engine/render/Draw2D.h"
#include "engine/render/RichText.h"

namespace Engine {

namespace {
// Writes out only after the whole array has been checked, so a bad element leaves the caller's
// colour as it was. Alpha starts at 1, so [1, 0.5, 0] becomes (1, 0.5, 0, 1).
bool ReadColor(const nlohmann::json& v, Color& out) {
  if (v.is_string()) return ParseColor(v.get<std::string>(), out);
  if (!v.is_array() || (v.size() != 3 && v.size() != 4)) return false;
  float c[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_number()) return false;
    c[i] = v[i].get<float>();
  }
  out = {c[0], c[1], c[2], c[3]};
  return true;
}

bool ReadVec2(const nlohmann::json& v, Vec2& out) {
  if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return false;
  out = {v[0].get<float>(), v[1].get<float>()};
  return true;
}

std::unique_ptr<Resource> LoadMaterial(const std::string& name) {
  std::string rel = "materials/" + name + ".json";
  nlohmann::json j;
  Assets::ReadJson(rel, j);
  std::string file = Assets::Find(rel);
  if (!j.is_object()) throw DataError(file, "", "", "a material is a JSON object");
  auto m = std::make_unique<Material>();
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    const auto& v = it.value();
    // Only a JSON boolean passes; 0, 1 or "true" in quotes throws with the current key.
    auto flag = [&](bool& out) {
      if (!v.is_boolean()) throw DataError(file, "", k, "expected true or false");
      out = v.get<bool>();
    };
    if (k == "type") {
      if (!v.is_string() || v.get<std::string>() != "Material") throw DataError(file, "", k, "expected \"Material\"");
    } else if (k == "color") {
      if (!ReadColor(v, m->color)) throw DataError(file, "", k, "expected \"#RRGGBB[AA]\" or [r, g, b, a]");
    } else if (k == "texture") {
      if (!v.is_string()) throw DataError(file, "", k, "expected the name of a texture");
      try {
        m->texture = Assets::Get<Texture>(v.get<std::string>());
      } catch (const DataError& e) {
        // Rethrown so the error names this material and its texture key, with the texture's own
        // message kept as the text.
        throw DataError(file, "", k, e.what());
      }
    } else if (k == "textureOffset") {
      if (!ReadVec2(v, m->textureOffset)) throw DataError(file, "", k, "expected [x, y]");
    } else if (k == "textureScale") {
      if (!ReadVec2(v, m->textureScale)) throw DataError(file, "", k, "expected [x, y]");
    } else if (k == "unlit") {
      flag(m->unlit);
    } else if (k == "transparent") {
      flag(m->transparent);
    } else if (k == "castShadows") {
      flag(m->castShadows);
    } else if (k == "receiveShadows") {
      flag(m->receiveShadows);
    } else {
      // A misspelt key stops the load instead of quietly leaving a default in place.
      throw DataError(file, "", k, "unknown material field");
    }
  }
  return m;
}

const bool kRegistered = [] {
  Assets::RegisterFolder("materials", LoadMaterial);
  return true;
}();

void WarnUnknown(std::string_view property) {
  Log::Warning("material property \"" + std::string(property) + "\" does not exist (only _Color and _MainTex)");
}
}  // namespace

int Material::PropertyToID(std::string_view name) {
  (void)kRegistered;
  if (name == "_Color" || name == "_BaseColor") return kColorID;
  if (name == "_MainTex" || name == "_BaseMap") return kMainTexID;
  // 0 matches neither kColorID (1) nor kMainTexID (2), so callers can compare without a separate
  // check for unknown names.
  return 0;
}

void Material::SetColor(std::string_view property, const Color& c) {
  if (PropertyToID(property) == kColorID) color = c;
  else WarnUnknown(property);
}

// Even after a warning the material's colour is returned, so a caller gets a usable value.
Color Material::GetColor(std::string_view property) const {
  if (PropertyToID(property) != kColorID) WarnUnknown(property);
  return color;
}

void Material::SetTextureOffset(std::string_view property, const Vec2& offset) {
  if (PropertyToID(property) == kMainTexID) textureOffset = offset;
  else WarnUnknown(property);
}

void Material::SetTextureScale(std::string_view property, const Vec2& scale) {
  if (PropertyToID(property) == kMainTexID) textureScale = scale;
  else WarnUnknown(property);
}

// Copies field by field, so a field added to Material must be added here too. The texture pointer
// is shared with the source, not duplicated.
std::unique_ptr<Material> Material::Clone() const {
  auto m = std::make_unique<Material>();
  m->color = color;
  m->texture = texture;
  m->textureOffset = textureOffset;
  m->textureScale = textureScale;
  m->unlit = unlit;
  m->transparent = transparent;
  m->castShadows = castShadows;
  m->receiveShadows = receiveShadows;
  m->SetName(name() + " (Instance)");
  return m;
}

// One object, built on the first call and shared by all callers, who must not delete it; a change
// made through the pointer shows wherever the default is used.
Material* Material::Default() {
  static Material m;
  return &m;
}

}  // namespace Engine
