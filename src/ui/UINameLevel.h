#pragma once
// The level caption shown during play: the prefix, then the player level and
// the stage, both counted from 1 ("LEVEL 3-2" on the second stage of the
// third level). Written before the first frame and again whenever a level has
// been built (OnLevelCreatedCompletely), so after the last stage of a level
// is won it shows the next level at stage 1. Subscribed from its first frame
// until it is destroyed, shown or not.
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

class UINameLevel : public Engine::Component {
 public:
  Engine::Ref<Engine::Label> text;
  // Designer text before the numbers. The default is the original caption's
  // word for "level"; the game's font draws Latin letters only, so the game's
  // layout sets "LEVEL ".
  std::string _prefix = "\u5173\u5361 ";

  void Start() override;
  void OnDestroy() override;
  void LevelCreatedCompletely(BaseCore::ILevelProgress* level);
  // Writes the caption from the player state; `str` is not used.
  void UpdateText(const std::string& str);

  // The caption for a player level and stage (both from 0).
  std::string Caption(int playerLevel, int playerStage) const;

  static void Reflect(Engine::ClassBuilder<UINameLevel>& b);

 private:
  bool _subscribed = false;
};

}  // namespace Game::UI
