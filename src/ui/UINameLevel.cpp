/*
 * Composes the level-and-stage caption from the player state and writes it to one label, first in
 * Start and then on each level-created event until OnDestroy unsubscribes.
 */
#include "ui/UINameLevel.h"

#include <cstdint>

#include "core/App.h"
#include "core/Events.h"
#include "core/PlayerState.h"
#include "engine/ui/Label.h"

namespace Game::UI {

CD_REGISTER_COMPONENT(UINameLevel);

void UINameLevel::Reflect(Engine::ClassBuilder<UINameLevel>& b) {
  b.Field("text", &UINameLevel::text).Field("_prefix", &UINameLevel::_prefix);
}

void UINameLevel::Start() {
  UpdateText("");
  BaseCore::Events::OnLevelCreatedCompletely.Subscribe(this, &UINameLevel::LevelCreatedCompletely);
  _subscribed = true;
}

void UINameLevel::OnDestroy() {
  // Start sets the flag after subscribing, so nothing is removed if it never ran.
  if (_subscribed) BaseCore::Events::OnLevelCreatedCompletely.Unsubscribe(this, &UINameLevel::LevelCreatedCompletely);
}

void UINameLevel::LevelCreatedCompletely(BaseCore::ILevelProgress*) { UpdateText(""); }

std::string UINameLevel::Caption(int playerLevel, int playerStage) const {
  // Counted from 1; in 64 bits, so the largest level a save can hold shows.
  return _prefix + std::to_string(static_cast<int64_t>(playerLevel) + 1) + "-" +
         std::to_string(static_cast<int64_t>(playerStage) + 1);
}

// Without a label or a player state the text stays as it was. Level 0 and stage 0 come out as the
// prefix and 1-1.
void UINameLevel::UpdateText(const std::string&) {
  Engine::Label* label = text.Get();
  const BaseCore::PlayerState* state = BaseCore::App::PlayerState();
  if (!label || !state) return;
  label->SetText(Caption(state->PlayerLevel(), state->PlayerStage()));
}

}  // namespace Game::UI
