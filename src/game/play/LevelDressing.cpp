/*
 * Dresses a level for the player's level: a theme gives colours, light and scenery, and a band
 * gives the hazards. Awake passes the player's level to Apply, which looks both up in
 * LevelBandsSO; themes repeat in a cycle, while the last band holds for all higher levels. Both
 * assets check themselves in OnLoaded and throw at the first fault, and the lookups build on what
 * was checked there, above all on the rising order of the bands. ApplyTheme also fills the pool
 * ahead of the scenery spawners.
 */
#include "game/play/LevelDressing.h"

#include <cmath>
#include <string>

#include "common/RixPool.h"
#include "core/App.h"
#include "core/PlayerState.h"
#include "engine/DataError.h"
#include "engine/GameObject.h"
#include "engine/ScratchVector.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderers.h"
#include "game/voxel/TemplateSpawner.h"

namespace Game {

CD_REGISTER_ASSET(LevelThemeSO);
CD_REGISTER_ASSET(LevelBandsSO);
CD_REGISTER_COMPONENT(LevelDressing);

namespace {
// Does not return, so a check in OnLoaded can take for granted what the checks before it have
// established.
[[noreturn]] void Reject(const std::string& field, const std::string& problem) {
  throw Engine::DataError("", "", field, problem);
}
bool Finite(const Engine::Color& c) {
  return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a);
}
}  // namespace

// Materials are matched by identity, not by name. When none matches, out is left untouched and the
// caller must not use it.
bool LevelThemeSO::ColorOf(const Engine::Material* material, Engine::Color& out) const {
  for (const ThemeColor& c : _colors)
    if (c.Material == material) {
      out = c.Color;
      return true;
    }
  return false;
}

void LevelThemeSO::OnLoaded() {
  if (_title.empty()) Reject("_title", "a theme needs a title (the menu shows it)");
  for (size_t i = 0; i < _colors.size(); ++i) {
    const std::string at = "_colors[" + std::to_string(i) + "]";
    if (!_colors[i].Material) Reject(at + ".Material", "names no material");
    // Comparing with earlier entries only reports a duplicate at its second place. ColorOf stops
    // at the first match, so a second colour for the same material would never be used.
    for (size_t j = 0; j < i; ++j)
      if (_colors[j].Material == _colors[i].Material)
        Reject(at + ".Material",
               "'" + _colors[i].Material->name() + "' has a colour already, at _colors[" + std::to_string(j) + "]");
    if (!Finite(_colors[i].Color)) Reject(at + ".Color", "is not a colour");
  }
  // Written as a negated comparison so that NaN is rejected too: every comparison with NaN is
  // false. Infinity passes that half and is caught by isfinite.
  if (!(_lightIntensity >= 0) || !std::isfinite(_lightIntensity))
    Reject("_lightIntensity", "must be 0 or more, is " + std::to_string(_lightIntensity));
  if (_scenery.empty()) Reject("_scenery", "a theme needs at least one scenery template");
  for (size_t i = 0; i < _scenery.size(); ++i)
    if (!_scenery[i]) Reject("_scenery[" + std::to_string(i) + "]", "is empty");
}

const LevelThemeSO* LevelBandsSO::ThemeFor(int playerLevel) const {
  if (_themes.empty()) return nullptr;
  // Keeps the division below from dividing by zero, whatever the field holds.
  const int per = std::max(1, _levelsPerTheme);
  const int turn = std::max(0, playerLevel) / per;
  // With 3 levels per theme and 2 themes, levels 0 to 2 take theme 0, 3 to 5 take theme 1, and
  // level 7 gives turn 2, which wraps round to theme 0. A negative level counts as 0.
  return _themes[static_cast<size_t>(turn) % _themes.size()];
}

int LevelBandsSO::BandIndex(int playerLevel) const {
  int band = 0;
  // The last band already reached wins, which is right only while FromLevel rises. With bands from
  // 0, 5 and 12, level 7 gives band 1 and level 30 gives band 2; a level below them all gives 0.
  for (size_t i = 0; i < _bands.size(); ++i)
    if (playerLevel >= _bands[i].FromLevel) band = static_cast<int>(i);
  return band;
}

const LevelBand* LevelBandsSO::BandFor(int playerLevel) const {
  return _bands.empty() ? nullptr : &_bands[static_cast<size_t>(BandIndex(playerLevel))];
}

void LevelBandsSO::OnLoaded() {
  if (_themes.empty()) Reject("_themes", "needs at least one theme");
  for (size_t i = 0; i < _themes.size(); ++i)
    if (!_themes[i]) Reject("_themes[" + std::to_string(i) + "]", "is empty");
  if (_levelsPerTheme < 1) Reject("_levelsPerTheme", "must be 1 or more, is " + std::to_string(_levelsPerTheme));
  if (_bands.empty()) Reject("_bands", "needs at least one band (from level 0)");
  // A first band at 0 means that each level from 0 up lies in a band that has really begun.
  if (_bands[0].FromLevel != 0)
    Reject("_bands[0].FromLevel", "the first band starts at level 0, is " + std::to_string(_bands[0].FromLevel));
  for (size_t i = 0; i < _bands.size(); ++i) {
    const std::string at = "_bands[" + std::to_string(i) + "]";
    // Equal starts are refused as well, since the earlier of two such bands could never be chosen:
    // 0, 5, 5 fails at _bands[2].
    if (i > 0 && _bands[i].FromLevel <= _bands[i - 1].FromLevel)
      Reject(at + ".FromLevel", "must come after the band before (" + std::to_string(_bands[i - 1].FromLevel) +
                                    "), is " + std::to_string(_bands[i].FromLevel));
    for (size_t h = 0; h < _bands[i].Hazards.size(); ++h) {
      const BandHazard& hazard = _bands[i].Hazards[h];
      const std::string here = at + ".Hazards[" + std::to_string(h) + "]";
      if (!hazard.Template) Reject(here + ".Template", "is empty");
      const Engine::Vec3& p = hazard.Position;
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
        Reject(here + ".Position", "is not a position");
    }
  }
}

bool LevelDressing::ValidateData(std::string& field, std::string& problem) const {
  if (!_bands) {
    field = "_bands";
    problem = "names no level bands";
    return false;
  }
  return true;
}

void LevelDressing::Awake() {
  // Without a player state the level is dressed as for player level 0.
  const BaseCore::PlayerState* state = BaseCore::App::PlayerState();
  Apply(state ? state->PlayerLevel() : 0);
}

void LevelDressing::Apply(int playerLevel) {
  if (!_bands) return;
  if (const LevelThemeSO* theme = _bands->ThemeFor(playerLevel)) ApplyTheme(*theme);
  _band = _bands->BandIndex(playerLevel);
  const LevelBand* band = _bands->BandFor(playerLevel);
  // Hazards are placed only while none are recorded. A further call with some in place still
  // renews the theme and _band, but adds no second set on top.
  if (!band || !_placed.empty()) return;
  Engine::Transform* parent = _hazardsParent ? _hazardsParent.Get() : transform();
  for (const BandHazard& hazard : band->Hazards) {
    // The band gives positions in the parent's own space, so they are turned into world positions
    // here; a parent moved by 10 along z moves the hazards by 10 too.
    Engine::GameObject* go =
        Engine::Instantiate(hazard.Template, parent->TransformPoint(hazard.Position), parent->rotation(), parent);
    if (go) _placed.push_back(go);
  }
}

void LevelDressing::ApplyTheme(const LevelThemeSO& theme) {
  _theme = &theme;
  // The level's renderers (switched-off ones too: the boss fight's track
  // pieces wake later) take the theme's colour for their material.
  Engine::ScratchVector<Engine::MeshRenderer*, LevelDressing> renderers;
  gameObject()->GetComponentsInChildren(*renderers, true);
  for (Engine::MeshRenderer* r : *renderers) {
    Engine::Color c;
    // A renderer whose material the theme does not list keeps the colour it has.
    if (theme.ColorOf(r->sharedMaterial, c)) r->SetColor(c);
  }
  if (Engine::Camera* camera = Engine::Camera::main()) camera->backgroundColor = theme._sky;
  if (Engine::Light* sun = Engine::Light::main()) {
    sun->color = theme._lightColor;
    sun->intensity = theme._lightIntensity;
    sun->ambientColor = theme._ambientColor;
  }
  // The set, and enough idle copies of each of its templates for every
  // spawner to fill up from the pool (a template listed twice is drawn
  // twice as often).
  int wanted = 0;
  for (const Engine::Ref<TemplateSpawner>& ref : _scenery)
    if (TemplateSpawner* spawner = ref.Get()) {
      // Each spawner draws from the theme's templates from here on, and its need is added to the
      // number of copies to prepare.
      spawner->_blockTemplates = theme._scenery;
      wanted += spawner->_needBlocks;
    }
  // With no spawners, or none that needs blocks, there is nothing to prepare in the pool.
  if (wanted == 0) return;
  const size_t n = theme._scenery.size();
  for (size_t i = 0; i < n; ++i) {
    int listed = 0;
    // The entry counts itself too, so this is at least 1.
    for (const Engine::TemplateRef& t : theme._scenery) listed += t == theme._scenery[i] ? 1 : 0;
    // The template's share of the wanted blocks plus 30 percent, rounded up, because random draws
    // can go over an even share. For 10 blocks and a list of 4, a template listed once gets 3.25,
    // so 4 copies; one listed twice gets 6.5, so 7.
    const int copies = static_cast<int>(std::ceil(1.3f * static_cast<float>(wanted * listed) / static_cast<float>(n)));
    SimplePool::RixPool::Warm(theme._scenery[i], copies);
  }
}

}  // namespace Game
