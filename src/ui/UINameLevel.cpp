/*
 * Writes the level caption from the player state, once at the start and again after each completed
 * level build. The event's level argument is ignored, as the numbers come from the player state.
 */
#include "ui/UINameLevel.h"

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
  // The flag covers an object destroyed before its Start ran, which has nothing to unsubscribe.
  if (_subscribed) BaseCore::Events::OnLevelCreatedCompletely.Unsubscribe(this, &UINameLevel::LevelCreatedCompletely);
}

void UINameLevel::LevelCreatedCompletely(Game::Level*) { UpdateText(""); }

std::string UINameLevel::Caption(int playerLevel, int playerStage) const {
  // Both numbers are stored from 0, so level 0 and stage 0 read "1-1" after the prefix.
  return _prefix + std::to_string(playerLevel + 1) + "-" + std::to_string(playerStage + 1);
}

void UINameLevel::UpdateText(const std::string&) {
  Engine::Label* label = text.Get();
  const BaseCore::PlayerState* state = BaseCore::App::PlayerState();
  if (!label || !state) return;
  label->SetText(Caption(state->PlayerLevel(), state->PlayerStage()));
}

}  // namespace Game::UI
