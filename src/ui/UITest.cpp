/*
 * The two press handlers change one integer kept in the game settings and then redraw the label
 * from it, so the screen holds no copy of its own. Without a settings object a press changes
 * nothing.
 */
#include "ui/UITest.h"

#include <string>

#include "core/App.h"
#include "core/GameSettings.h"
#include "engine/ui/Label.h"

namespace Game::UI {

CD_REGISTER_COMPONENT(UITest);

void UITest::Reflect(Engine::ClassBuilder<UITest>& b) {
  b.Field("text", &UITest::text)
      .Method("PressButtonLeft", &UITest::PressButtonLeft)
      .Method("PressButtonRight", &UITest::PressButtonRight);
}

void UITest::Start() { Show(); }

void UITest::PressButtonLeft() {
  BaseCore::GameSettings* game = BaseCore::App::GameSettings();
  if (game && game->Test > kMin) --game->Test;
  Show();
}

void UITest::PressButtonRight() {
  BaseCore::GameSettings* game = BaseCore::App::GameSettings();
  if (game && game->Test < kMax) ++game->Test;
  Show();
}

void UITest::Show() {
  const BaseCore::GameSettings* game = BaseCore::App::GameSettings();
  // A dash tells a missing settings object apart from a real value of 0.
  if (Engine::Label* label = text.Get()) label->SetText(game ? std::to_string(game->Test) : std::string("-"));
}

}  // namespace Game::UI
