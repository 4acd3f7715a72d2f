/*
 * Counts the coins up on a label and passes the next-level click to the game controller. OnShowed
 * takes the total and sets _countTime to 0, which wakes Update; Update hands a growing share to
 * ShowCoins and, at the full share, sets _countTime back to -1. A negative _countTime means no
 * count is running.
 */
#include "ui/WinPanel.h"

#include <algorithm>
#include <cmath>

#include "common/ShortNumber.h"
#include "core/Controllers.h"
#include "data/CurrencySO.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Label.h"
#include "game/play/GameController.h"
#include "ui/ScreenSpan.h"

CD_REGISTER_COMPONENT(WinPanel);

void WinPanel::Reflect(Engine::ClassBuilder<WinPanel>& b) {
  b.Base<UI::Panel>()
      .Field("_winPopup", &WinPanel::_winPopup)
      .Field("_coinsText", &WinPanel::_coinsText, Engine::kMayBeEmpty)
      .Field("_currency", &WinPanel::_currency, Engine::kMayBeEmpty)
      .Field("_countSeconds", &WinPanel::_countSeconds)
      .Method("Click_NextLevel", &WinPanel::Click_NextLevel);
}

void WinPanel::ShowCoins(double amount) {
  // Stored before the label check, so ShownCoins() follows the count even without a label.
  _shown = amount;
  Engine::Label* label = _coinsText.Get();
  if (!label) return;
  _text.assign(1, '+');
  _text.append(Toolbox::ShortNumber(static_cast<float>(amount), 2));
  label->SetText(_text);
}

void WinPanel::Update() {
  if (_countTime < 0) return;
  // Real time: the panel counts whatever the time scale.
  _countTime += Engine::Time::unscaledDeltaTime();
  // With 0.9 s set, 0.45 s gives 0.5, which OutCubic turns into 0.875: 175 of 200 coins. A
  // duration of 0 finishes at once.
  const float t = _countSeconds > 0 ? std::min(1.0f, _countTime / _countSeconds) : 1.0f;
  // Eased out, so the last coins tick in slowly.
  ShowCoins(std::floor(_earned * Engine::Evaluate(Engine::Ease::OutCubic, t)));
  if (t >= 1) {
    ShowCoins(_earned);
    _countTime = -1;
  }
}

void WinPanel::Click_NextLevel() {
  if (Game::GameController* game = BaseCore::Controllers::Game.Get()) game->NextLevel();
}

void WinPanel::OnShowed() {
  _earned = _currency ? _currency->Count() : 0;
  _countTime = 0;
  ShowCoins(0);
  Engine::GameObject* popup = _winPopup.Get();
  if (!popup) return;
  Engine::Transform* t = popup->transform();
  // A drop still running from an earlier showing would fight the new start position.
  Engine::Tween::Kill(t);
  const float height = UI::ScreenHeightFor(popup);
  t->SetLocalPosition(Engine::Vec3(0, height, 0));
  // Relative: from y = height, a move by -height ends at 0.
  Engine::Tween::LocalMove(t, Engine::Vec3(0, -height, 0), 0.3f)
      ->SetRelative()
      ->SetEase(Engine::Ease::OutBack)
      ->SetUpdate(true);
}
