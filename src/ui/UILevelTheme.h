#pragma once
// The menu's line about the level to be played: its number and the name of
// its look ("LEVEL 3 - DESERT"), from the level just built (its
// LevelDressing) and the player state. Written before the first frame and
// whenever a level has been built; `_shadow`, when set, gets the same text.
// Empty for a level without a look of its own.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Reflection.h"

namespace Engine {
class Label;
}
namespace BaseCore {
class ILevelProgress;
}

namespace Game::UI {

class UILevelTheme : public Engine::Component {
 public:
  Engine::Ref<Engine::Label> text;
  Engine::Ref<Engine::Label> _shadow;
  std::string _prefix = "LEVEL ";
  std::string _separator = "  -  ";

  void Start() override;
  void OnDestroy() override;
  void LevelCreatedCompletely(BaseCore::ILevelProgress* level);
  void Refresh();

  // The line for a player level (from 0) and a theme title; empty without
  // a title.
  std::string Line(int playerLevel, const std::string& title) const;

  static void Reflect(Engine::ClassBuilder<UILevelTheme>& b) {
    b.Field("text", &UILevelTheme::text)
        .Field("_shadow", &UILevelTheme::_shadow, Engine::kMayBeEmpty)
        .Field("_prefix", &UILevelTheme::_prefix)
        .Field("_separator", &UILevelTheme::_separator);
  }

 private:
  bool _subscribed = false;
};

}  // namespace Game::UI
