/*
 * Builds one line from the player's level number and the built level's theme title, and writes it
 * to both labels. Start writes it once and then subscribes, so later level-created events run
 * Refresh again until OnDestroy unsubscribes.
 */
#include "ui/UILevelTheme.h"

#include <cstdint>

#include "core/App.h"
#include "core/Controllers.h"
#include "core/Events.h"
#include "core/PlayerState.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/Label.h"
#include "game/play/Level.h"
#include "game/play/LevelDressing.h"

namespace Game::UI {

CD_REGISTER_COMPONENT(UILevelTheme);

void UILevelTheme::Start() {
  Refresh();
  BaseCore::Events::OnLevelCreatedCompletely.Subscribe(this, &UILevelTheme::LevelCreatedCompletely);
  _subscribed = true;
}

void UILevelTheme::OnDestroy() {
  // The flag is set only in Start, so an object destroyed before starting has nothing to remove.
  if (_subscribed) BaseCore::Events::OnLevelCreatedCompletely.Unsubscribe(this, &UILevelTheme::LevelCreatedCompletely);
}

void UILevelTheme::LevelCreatedCompletely(BaseCore::ILevelProgress*) { Refresh(); }

std::string UILevelTheme::Line(int playerLevel, const std::string& title) const {
  if (title.empty()) return "";
  // Counted from 1; in 64 bits, so the largest level a save can hold shows.
  return _prefix + std::to_string(static_cast<int64_t>(playerLevel) + 1) + _separator + title;
}

// A missing level, dressing or theme gives an empty title, so Line returns an empty string and
// earlier text is cleared; a missing player state counts as level 0.
void UILevelTheme::Refresh() {
  const Game::Level* level = BaseCore::Controllers::Level.Get();
  const Game::LevelDressing* dressing = level ? level->gameObject()->GetComponent<Game::LevelDressing>() : nullptr;
  const Game::LevelThemeSO* theme = dressing ? dressing->Theme() : nullptr;
  const BaseCore::PlayerState* state = BaseCore::App::PlayerState();
  const std::string line = Line(state ? state->PlayerLevel() : 0, theme ? theme->_title : std::string());
  if (Engine::Label* label = text.Get()) label->SetText(line);
  if (Engine::Label* label = _shadow.Get()) label->SetText(line);
}

}  // namespace Game::UI
