/*
 * Shows a boss's remaining hit points on two sliders and fades the whole bar in and out. The start
 * event leads to Show, which stores the boss and resets the values; Update then moves the opacity,
 * fill and trail each frame, and Apply copies them to the widgets. The end of the game only clears
 * _showing, so Update can fade the bar before it switches it off, whereas Hide does so at once.
 */
#include "ui/BossHealthBar.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "core/Controllers.h"
#include "core/Events.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "game/boss/BossAI.h"
#include "game/play/Level.h"

CD_REGISTER_COMPONENT(BossHealthBar);

void BossHealthBar::Reflect(Engine::ClassBuilder<BossHealthBar>& b) {
  b.Field("_bar", &BossHealthBar::_bar)
      .Field("_group", &BossHealthBar::_group, Engine::kMayBeEmpty)
      .Field("_fill", &BossHealthBar::_fill)
      .Field("_trail", &BossHealthBar::_trail, Engine::kMayBeEmpty)
      .Field("_names", &BossHealthBar::_names, Engine::kMayBeEmpty)
      .Field("_hideWhileShown", &BossHealthBar::_hideWhileShown, Engine::kMayBeEmpty)
      .Field("_fadeSeconds", &BossHealthBar::_fadeSeconds);
}

void BossHealthBar::OnEnable() {
  BaseCore::Events::OnBossStart.Subscribe(this, &BossHealthBar::BossStart);
  BaseCore::Events::OnGameFinished.Subscribe(this, &BossHealthBar::GameFinished);
  Hide();
  _alpha = 0;
  Apply();
}

void BossHealthBar::OnDisable() {
  BaseCore::Events::OnBossStart.Unsubscribe(this, &BossHealthBar::BossStart);
  BaseCore::Events::OnGameFinished.Unsubscribe(this, &BossHealthBar::GameFinished);
}

void BossHealthBar::BossStart() {
  const Game::Level* level = BaseCore::Controllers::Level.Get();
  // Without a level or a boss this passes null, which leaves _showing false.
  Show(level ? level->BossOnLevel() : nullptr);
}

void BossHealthBar::GameFinished() { _showing = false; }

void BossHealthBar::Show(const Game::BossAI* boss) {
  // The reference type is not const, but the boss is only read through it here.
  _boss = const_cast<Game::BossAI*>(boss);
  _showing = boss != nullptr;
  // The opacity is not reset, so a bar that is still fading out rises again from where it is.
  _shown = _trailShown = 1;
  _trailWait = 0;
  if (!boss) return;
  std::string name = boss->DisplayName().empty() ? std::string("BOSS") : boss->DisplayName();
  // The cast to unsigned char is needed because toupper is undefined for negative char values
  // other than EOF.
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const auto& ref : _names)
    if (Engine::Label* label = ref.Get()) label->SetText(name);
  if (Engine::GameObject* bar = _bar.Get()) bar->SetActive(true);
  ShowOthers(false);
  Apply();
}

void BossHealthBar::Hide() {
  _showing = false;
  _boss = nullptr;
  _alpha = 0;
  if (Engine::GameObject* bar = _bar.Get()) bar->SetActive(false);
  ShowOthers(true);
}

void BossHealthBar::ShowOthers(bool on) {
  for (const auto& ref : _hideWhileShown)
    if (Engine::GameObject* go = ref.Get(); go && go->activeSelf() != on) go->SetActive(on);
}

void BossHealthBar::Update() {
  const float dt = Engine::Time::deltaTime();
  // At 0.35 s and a frame time of 0.035 the opacity moves by 0.1 per frame; a time of zero or less
  // completes the fade in one step.
  const float fade = _fadeSeconds > 0 ? dt / _fadeSeconds : 1.0f;
  _alpha = std::clamp(_alpha + (_showing ? fade : -fade), 0.0f, 1.0f);
  if (!_showing && _alpha <= 0) {
    // The active check makes this run once per fade-out rather than on every idle frame.
    if (Engine::GameObject* bar = _bar.Get(); bar && bar->activeSelf()) {
      bar->SetActive(false);
      ShowOthers(true);
    }
    return;
  }
  if (const Game::BossAI* boss = _boss.Get()) {
    const float target = boss->HitPointsFraction();
    // The fill drops fast; the trail waits a moment, then slides after it.
    if (target < _shown) {
      // From 1 towards 0.6 the speed is 2.5 * 0.4 = 1 per second, so a 0.02 s frame gives 0.98.
      // Below a gap of 0.16 the floor of 0.4 takes over, so the fill arrives instead of creeping,
      // and the outer max stops it at the target.
      _shown = std::max(target, _shown - std::max(2.5f * (_shown - target), 0.4f) * dt);
      // Set again on every frame the fill drops, so the trail's wait counts from the end of the
      // drop.
      _trailWait = 0.35f;
    } else {
      _shown = target;
    }
    if (_trailWait > 0) _trailWait -= dt;
    else _trailShown = std::max(_shown, _trailShown - 0.6f * dt);
  }
  Apply();
}

void BossHealthBar::Apply() {
  if (Engine::Slider* fill = _fill.Get()) fill->SetValueWithoutNotify(_shown);
  // Keeps the trail from lying under the fill when the fill jumps up while the trail waits.
  if (Engine::Slider* trail = _trail.Get()) trail->SetValueWithoutNotify(std::max(_trailShown, _shown));
  if (Engine::CanvasGroup* group = _group.Get()) group->alpha = _alpha;
}
