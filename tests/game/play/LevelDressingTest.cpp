// What changes with the player level: which theme and band a level gets,
// the checks of their designer data, the real level wearing its theme and
// placing its band's hazards, the menu naming it, and the blocks staying
// readable on every theme.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/App.h"
#include "core/Controllers.h"
#include "core/GameTestContext.h"
#include "core/PlayerState.h"
#include "engine/Assets.h"
#include "engine/DataError.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderers.h"
#include "engine/ui/Label.h"
#include "game/blocks/ColorBlockPresetSO.h"
#include "game/play/GameController.h"
#include "game/play/Level.h"
#include "game/play/LevelDressing.h"
#include "game/voxel/TemplateSpawner.h"
#include "ui/UILevelTheme.h"

using BaseCore::App;
using BaseCore::Controllers;
using Game::LevelBandsSO;
using Game::LevelThemeSO;

namespace {

std::unique_ptr<LevelThemeSO> Theme(const std::string& title) {
  auto t = std::make_unique<LevelThemeSO>();
  t->SetName("Theme" + title);
  t->_title = title;
  t->_scenery.emplace_back(Engine::Assets::GetTemplate("scenery/Rocks"));
  return t;
}

TEST(LevelBands, ThemesComeInTurnAndBandsByTheirFirstLevel) {
  TestKit::GameTestContext ctx;
  auto a = Theme("A"), b = Theme("B"), c = Theme("C");
  LevelBandsSO bands;
  bands._themes = {a.get(), b.get(), c.get()};
  bands._levelsPerTheme = 2;
  bands._bands.resize(3);
  bands._bands[1].FromLevel = 3;
  bands._bands[2].FromLevel = 7;
  bands.OnLoaded();
  const char* themes = "AABBCCAABB";  // round again after the last
  const int band[] = {0, 0, 0, 1, 1, 1, 1, 2, 2, 2};
  for (int level = 0; level < 10; ++level) {
    EXPECT_EQ(bands.ThemeFor(level)->_title, std::string(1, themes[level])) << "level " << level;
    EXPECT_EQ(bands.BandIndex(level), band[level]) << "level " << level;
  }
  EXPECT_EQ(bands.BandIndex(100), 2);
}

TEST(LevelBands, BadThemesAndBandsStopLoadingNamingTheField) {
  TestKit::GameTestContext ctx;
  Engine::Material* ground = Engine::Assets::Get<Engine::Material>("Ground");
  ASSERT_NE(ground, nullptr);
  struct Case {
    const char* field;
    void (*spoil)(LevelThemeSO&, LevelBandsSO&, Engine::Material*);
  };
  const Case cases[] = {
      {"_title", [](LevelThemeSO& t, LevelBandsSO&, Engine::Material*) { t._title.clear(); }},
      {"_colors[1].Material",
       [](LevelThemeSO& t, LevelBandsSO&, Engine::Material* m) {
         t._colors = {{m, Engine::Color(1, 0, 0, 1)}, {m, Engine::Color(0, 1, 0, 1)}};
       }},
      {"_colors[0].Material",
       [](LevelThemeSO& t, LevelBandsSO&, Engine::Material*) {
         t._colors = {{nullptr, Engine::Color(1, 0, 0, 1)}};
       }},
      {"_lightIntensity", [](LevelThemeSO& t, LevelBandsSO&, Engine::Material*) { t._lightIntensity = -1; }},
      {"_scenery", [](LevelThemeSO& t, LevelBandsSO&, Engine::Material*) { t._scenery.clear(); }},
      {"_scenery[0]", [](LevelThemeSO& t, LevelBandsSO&, Engine::Material*) { t._scenery = {Engine::TemplateRef()}; }},
      {"_themes", [](LevelThemeSO&, LevelBandsSO& b, Engine::Material*) { b._themes.clear(); }},
      {"_levelsPerTheme", [](LevelThemeSO&, LevelBandsSO& b, Engine::Material*) { b._levelsPerTheme = 0; }},
      {"_bands", [](LevelThemeSO&, LevelBandsSO& b, Engine::Material*) { b._bands.clear(); }},
      {"_bands[0].FromLevel", [](LevelThemeSO&, LevelBandsSO& b, Engine::Material*) { b._bands[0].FromLevel = 1; }},
      {"_bands[1].FromLevel",
       [](LevelThemeSO&, LevelBandsSO& b, Engine::Material*) {
         b._bands.resize(2);
         b._bands[1].FromLevel = 0;  // not after the band before
       }},
      {"_bands[0].Hazards[0].Template",
       [](LevelThemeSO&, LevelBandsSO& b, Engine::Material*) { b._bands[0].Hazards.resize(1); }},
  };
  for (const Case& c : cases) {
    auto theme = Theme("T");
    LevelBandsSO bands;
    bands._themes = {theme.get()};
    bands._bands.resize(1);
    c.spoil(*theme, bands, ground);
    try {
      theme->OnLoaded();
      bands.OnLoaded();
      ADD_FAILURE() << c.field << ": loaded";
    } catch (const Engine::DataError& e) {
      EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << c.field << ": " << e.what();
    }
  }
}

TEST(LevelThemeLine, CountsFromOneAndShowsTheLargestLevelASaveCanHold) {
  Game::UI::UILevelTheme line;
  EXPECT_EQ(line.Line(0, "MEADOW"), "LEVEL 1  -  MEADOW");
  EXPECT_EQ(line.Line(2147483647, "NIGHT"), "LEVEL 2147483648  -  NIGHT");
  EXPECT_EQ(line.Line(4, ""), "");  // a level without a look of its own
}

class DressingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx.runtime().LoadScene("Main");
    ctx.StepSeconds(0.5f);
    bands = Engine::Assets::GetConfig<LevelBandsSO>("LevelBands");
    ASSERT_NE(bands, nullptr);
  }
  Game::Level* LevelFor(int playerLevel) {
    App::PlayerState()->_playerLevel = playerLevel;
    Controllers::Game->RestartLevel();
    ctx.StepSeconds(1.5f);
    return Controllers::Level.Get();
  }
  static Engine::Color ColorOf(const Engine::GameObject* go) {
    return go->GetComponent<Engine::MeshRenderer>()->GetColor();
  }
  TestKit::GameTestContext ctx;
  const LevelBandsSO* bands = nullptr;
};

TEST_F(DressingTest, TheLevelWearsThePlayerLevelsThemeAndPlacesItsBandsHazards) {
  std::set<const LevelThemeSO*> seen;
  for (int playerLevel : {0, 2, 4, 6, 9}) {
    Game::Level* level = LevelFor(playerLevel);
    ASSERT_NE(level, nullptr);
    const LevelThemeSO* theme = bands->ThemeFor(playerLevel);
    seen.insert(theme);
    const std::string at = "level " + std::to_string(playerLevel + 1) + " (" + theme->_title + ")";
    // The road, its edges and the ground, the boss fight's pieces and the
    // far ground too, by their material.
    for (const char* path : {"Level01/Ground", "Level01/Track", "Level01/WallLeft", "Level01/GroundFar",
                             "Level01/Endless/Piece2/Ground", "Level01/Stripes"}) {
      Engine::GameObject* go = ctx.scene().Find(path);
      ASSERT_NE(go, nullptr) << path;
      if (!go->GetComponent<Engine::MeshRenderer>()) go = go->transform()->GetChild(0)->gameObject();
      Engine::Color want;
      ASSERT_TRUE(theme->ColorOf(go->GetComponent<Engine::MeshRenderer>()->sharedMaterial, want)) << path;
      EXPECT_EQ(ColorOf(go), want) << at << ": " << path;
    }
    const Engine::Camera* camera = Engine::Camera::main();
    EXPECT_EQ(camera->backgroundColor, theme->_sky) << at;
    const Engine::Light* sun = Engine::Light::main();
    EXPECT_EQ(sun->color, theme->_lightColor) << at;
    EXPECT_EQ(sun->intensity, theme->_lightIntensity) << at;
    EXPECT_EQ(sun->ambientColor, theme->_ambientColor) << at;
    // The scenery standing is the theme's set and nothing else.
    std::set<std::string> set;
    for (const Engine::TemplateRef& t : theme->_scenery) set.insert(t.name());
    int props = 0;
    for (const char* spawner : {"Level01/SceneryStart/Props", "Level01/SceneryAhead/Props"})
      for (Engine::Transform* prop : ctx.scene().Find(spawner)->transform()->children()) {
        ++props;
        EXPECT_TRUE(set.count("scenery/" + prop->gameObject()->name())) << at << ": " << prop->gameObject()->name();
      }
    EXPECT_GT(props, 20) << at;
    // The band's hazards, where the band says.
    const Game::LevelBand* band = bands->BandFor(playerLevel);
    const Engine::Transform* placed = ctx.scene().Find("Level01/BandHazards")->transform();
    ASSERT_EQ(placed->childCount(), band->Hazards.size()) << at;
    for (size_t i = 0; i < band->Hazards.size(); ++i)
      EXPECT_EQ(placed->GetChild(static_cast<int>(i))->position(), band->Hazards[i].Position) << at << ", hazard " << i;
    // The menu names the level and its look.
    const Engine::Label* line = ctx.scene().Find("Canvas/Menu/Main/Theme/Text")->GetComponent<Engine::Label>();
    EXPECT_EQ(line->text(), "LEVEL " + std::to_string(playerLevel + 1) + "  -  " + theme->_title);
  }
  EXPECT_GE(seen.size(), 4u) << "at least four looks over the first ten levels";
}

// The shading of the game's lit shader for a face of normal n, in the
// colours' own space (the renderer does no gamma): ambient from above and
// a little less from below, plus the sun.
Engine::Color Lit(const Engine::Color& base, const Engine::Vec3& n, const LevelThemeSO& theme,
                  const Engine::Vec3& toLight) {
  const float ndl = std::max(0.0f, glm::dot(n, toLight));
  const float sky = 0.75f + 0.25f * n.y;
  auto channel = [&](float b, float amb, float light) {
    return std::clamp(b * (amb * sky + light * theme._lightIntensity * ndl), 0.0f, 1.0f);
  };
  return Engine::Color(channel(base.r, theme._ambientColor.r, theme._lightColor.r),
                       channel(base.g, theme._ambientColor.g, theme._lightColor.g),
                       channel(base.b, theme._ambientColor.b, theme._lightColor.b), 1);
}

float Linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float Luminance(const Engine::Color& c) {
  return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b);
}
// The contrast ratio of two colours (1 to 21).
float Contrast(const Engine::Color& a, const Engine::Color& b) {
  const float la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}
// How far apart two colours look (CIE76 in Lab, D65).
float Difference(const Engine::Color& a, const Engine::Color& b) {
  auto lab = [](const Engine::Color& c) {
    const float r = Linear(c.r), g = Linear(c.g), bl = Linear(c.b);
    const float x = (0.4124f * r + 0.3576f * g + 0.1805f * bl) / 0.95047f;
    const float y = 0.2126f * r + 0.7152f * g + 0.0722f * bl;
    const float z = (0.0193f * r + 0.1192f * g + 0.9505f * bl) / 1.08883f;
    auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116.0f; };
    return Engine::Vec3(116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z)));
  };
  return glm::length(lab(a) - lab(b));
}

// Every block colour (each class full and spent) against its white label
// and against the road, on the top and the front face, under each theme's
// sun: a theme may not make a label harder to read than the meadow (the
// look the colours were chosen on) does, unless it stays at 4.5:1 or more
// (plain text's level), the blocks must stand out from the road, and the
// four classes from each other.
TEST_F(DressingTest, BlockColoursAndTheirLabelsStayReadableOnEveryTheme) {
  const Engine::Vec3 toLight = -glm::normalize(Engine::Light::main()->direction());
  const Engine::Material* road = Engine::Assets::Get<Engine::Material>("Track");
  // The label's colour as the block template gives it.
  Engine::GameObject* block = Engine::Instantiate(Engine::TemplateRef(Engine::Assets::GetTemplate("blocks/Block")));
  const Engine::Color label =
      block->transform()->Find("Visual/Front")->gameObject()->GetComponent<Engine::TextLabel>()->color;
  std::vector<const Game::ColorBlockPresetSO*> classes;
  for (const char* name : {"ColorPresetGreen", "ColorPresetOrange", "ColorPresetRed", "ColorPresetPurple"})
    classes.push_back(Engine::Assets::GetConfig<Game::ColorBlockPresetSO>(name));
  const LevelThemeSO& meadow = *bands->_themes[0];
  const Engine::Vec3 faces[] = {{0, 1, 0}, {0, 0, -1}};
  for (const LevelThemeSO* theme : bands->_themes) {
    Engine::Color roadColor = road->color;
    theme->ColorOf(road, roadColor);
    const Engine::Color roadLit = Lit(roadColor, faces[0], *theme, toLight);
    for (const Engine::Vec3& n : faces) {
      const char* face = n.y > 0 ? "top" : "front";
      std::vector<Engine::Color> full;
      for (const Game::ColorBlockPresetSO* cls : classes)
        for (size_t i = 0; i < cls->Colors().size(); ++i) {
          const Engine::Color c = Lit(cls->Colors()[i], n, *theme, toLight);
          if (i == 0) full.push_back(c);
          const std::string at = theme->_title + ", " + cls->name() + " colour " + std::to_string(i) + ", " + face;
          const float here = Contrast(label, c), there = Contrast(label, Lit(cls->Colors()[i], n, meadow, toLight));
          EXPECT_GE(here, std::min(0.97f * there, 4.5f)) << at << ": the label reads worse than on the meadow";
          EXPECT_GE(Difference(c, roadLit), 30.0f) << at << ": the block melts into the road";
        }
      for (size_t i = 0; i < full.size(); ++i)
        for (size_t j = i + 1; j < full.size(); ++j)
          EXPECT_GE(Difference(full[i], full[j]), 40.0f)
              << theme->_title << ", " << face << ": " << classes[i]->name() << " and " << classes[j]->name();
    }
  }
}

}  // namespace
