#pragma once
// What changes as the player climbs, on the one level template the game
// plays: its look and its hazards, chosen by the player level.
//
// LevelThemeSO (a configuration asset, config/Theme*.json) is one look: the
// colours of the level's renderers by their material (ground, road, road
// edges), the sky (the main camera's background, towards which the fog
// fades), the sun's colour, strength and ambient light, and the scenery set
// the level's template spawners scatter. LevelBandsSO (config/LevelBands.json)
// says which look each player level gets (the themes in turn, each for
// _levelsPerTheme levels) and which extra hazards each band of levels
// places on the track.
//
// LevelDressing, on a level's root, applies both when the level is built
// (Awake, reading the player level from the player state): it recolours the
// level's renderers (per-renderer colours: the materials stay shared and
// batched), sets the camera and the sun, gives the scenery spawners the
// theme's set (warming the pool with it) and places the band's hazards
// under _hazardsParent, where the block spawner finds them when the run
// starts and keeps its rows clear of them. The camera and the sun belong to
// the scene and keep the look until the next level applies its own.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Reflection.h"
#include "engine/Resource.h"
#include "engine/Template.h"
#include "engine/render/Material.h"
#include "game/voxel/TemplateSpawner.h"

namespace Engine {
class Transform;
}  // namespace Engine

namespace Game {

// The colour the level's renderers of one material take.
struct ThemeColor {
  Engine::Material* Material = nullptr;
  Engine::Color Color;

  static void Reflect(Engine::ClassBuilder<ThemeColor>& b) {
    b.Field("Material", &ThemeColor::Material).Field("Color", &ThemeColor::Color);
  }
};

class LevelThemeSO : public Engine::ConfigAsset {
 public:
  std::string _title;                          // the look's name as the menu shows it ("MEADOW")
  std::vector<ThemeColor> _colors;             // by material
  Engine::Color _sky{0.56f, 0.77f, 0.91f, 1};  // the camera's background and fog
  Engine::Color _lightColor{1, 0.96f, 0.88f, 1};
  float _lightIntensity = 1;
  Engine::Color _ambientColor{0.45f, 0.48f, 0.55f, 1};
  std::vector<Engine::TemplateRef> _scenery;  // what the scenery spawners scatter

  // The colour this theme gives renderers of `material`; false when it
  // leaves them as they are.
  bool ColorOf(const Engine::Material* material, Engine::Color& out) const;

  // Rejects a theme without a title or scenery, an empty entry, a colour
  // given twice for one material, a negative light.
  void OnLoaded() override;

  static void Reflect(Engine::ClassBuilder<LevelThemeSO>& b) {
    b.Field("_title", &LevelThemeSO::_title)
        .Field("_colors", &LevelThemeSO::_colors)
        .Field("_sky", &LevelThemeSO::_sky)
        .Field("_lightColor", &LevelThemeSO::_lightColor)
        .Field("_lightIntensity", &LevelThemeSO::_lightIntensity)
        .Field("_ambientColor", &LevelThemeSO::_ambientColor)
        .Field("_scenery", &LevelThemeSO::_scenery);
  }
};

// A hazard a band places: a template at a position in the level's space
// (that of the dressing's _hazardsParent).
struct BandHazard {
  Engine::TemplateRef Template;
  Engine::Vec3 Position{0.0f};

  static void Reflect(Engine::ClassBuilder<BandHazard>& b) {
    b.Field("Template", &BandHazard::Template).Field("Position", &BandHazard::Position);
  }
};

// Player levels from FromLevel (0-based) up to the next band's.
struct LevelBand {
  int FromLevel = 0;
  std::vector<BandHazard> Hazards;

  static void Reflect(Engine::ClassBuilder<LevelBand>& b) {
    b.Field("FromLevel", &LevelBand::FromLevel).Field("Hazards", &LevelBand::Hazards);
  }
};

class LevelBandsSO : public Engine::ConfigAsset {
 public:
  std::vector<LevelThemeSO*> _themes;  // in turn, from player level 0
  int _levelsPerTheme = 2;
  std::vector<LevelBand> _bands;  // by FromLevel, the first from 0

  // The look of a player level (0-based): the themes in turn, each for
  // _levelsPerTheme levels, round again after the last.
  const LevelThemeSO* ThemeFor(int playerLevel) const;
  // The band of a player level: the last whose FromLevel it has reached.
  int BandIndex(int playerLevel) const;
  const LevelBand* BandFor(int playerLevel) const;

  // Rejects no themes or an empty one, _levelsPerTheme below 1, no bands,
  // a first band not from level 0, bands out of order, a hazard without a
  // template or away from the track's floor.
  void OnLoaded() override;

  static void Reflect(Engine::ClassBuilder<LevelBandsSO>& b) {
    b.Field("_themes", &LevelBandsSO::_themes)
        .Field("_levelsPerTheme", &LevelBandsSO::_levelsPerTheme)
        .Field("_bands", &LevelBandsSO::_bands);
  }
};

class LevelDressing : public Engine::Component {
 public:
  LevelBandsSO* _bands = nullptr;
  Engine::Ref<Engine::Transform> _hazardsParent;       // the band's hazards go here (none: the level's root)
  std::vector<Engine::Ref<TemplateSpawner>> _scenery;  // they scatter the theme's set

  // Dresses the level for the player level of the player state.
  void Awake() override;
  bool ValidateData(std::string& field, std::string& problem) const override;
  // Dresses it for `playerLevel` (0-based): look and hazards. Once per
  // level; Awake calls it.
  void Apply(int playerLevel);

  const LevelThemeSO* Theme() const { return _theme; }
  int Band() const { return _band; }
  // The hazards this level placed for its band.
  const std::vector<Engine::Ref<Engine::GameObject>>& BandHazards() const { return _placed; }

  static void Reflect(Engine::ClassBuilder<LevelDressing>& b) {
    b.Field("_bands", &LevelDressing::_bands)
        .Field("_hazardsParent", &LevelDressing::_hazardsParent, Engine::kMayBeEmpty)
        .Field("_scenery", &LevelDressing::_scenery);
  }

 private:
  void ApplyTheme(const LevelThemeSO& theme);
  const LevelThemeSO* _theme = nullptr;
  int _band = -1;
  std::vector<Engine::Ref<Engine::GameObject>> _placed;
};

}  // namespace Game
