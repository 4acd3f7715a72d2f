#include "game/shooting/SelectPowerUp.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

#include "core/Controllers.h"
#include "core/Events.h"
#include "core/IGameRun.h"
#include "core/IVehicle.h"
#include "data/BonusSO.h"
#include "engine/Assets.h"
#include "engine/DataError.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/TaskPool.h"
#include "engine/Transform.h"
#include "engine/render/Draw2D.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/shooting/BonusController.h"

namespace Game {

CD_REGISTER_COMPONENT(SelectPowerUp);

using BaseCore::Controllers;
using Holder = BaseCore::IGameRun::PauseHolder;

void SelectPowerUp::Reflect(Engine::ClassBuilder<SelectPowerUp>& b) {
  b.Field("_transformRoot", &SelectPowerUp::_transformRoot)
      .Field("_buttons", &SelectPowerUp::_buttons)
      .Field("_bonusNames", &SelectPowerUp::_bonusNames)
      .Field("_bonusLevels", &SelectPowerUp::_bonusLevels, Engine::kMayBeEmpty)
      .Field("_cards", &SelectPowerUp::_cards)
      .Field("_panel", &SelectPowerUp::_panel)
      .Field("_amount", &SelectPowerUp::_amount)
      .Method("ActivePowerUp", &SelectPowerUp::ActivePowerUp);
}

void SelectPowerUp::Awake() { _random.Seed(Engine::Random::MakeSeed()); }

void SelectPowerUp::OnEnable() {
  BaseCore::Events::OnGameFinished.Subscribe(this, &SelectPowerUp::Abort);
  BaseCore::Events::OnBeginOfLevelCreation.Subscribe(this, &SelectPowerUp::Abort);
}

void SelectPowerUp::OnDisable() {
  BaseCore::Events::OnGameFinished.Unsubscribe(this, &SelectPowerUp::Abort);
  BaseCore::Events::OnBeginOfLevelCreation.Unsubscribe(this, &SelectPowerUp::Abort);
  // Its sequences end with it; nothing may be left holding the pause.
  Abort();
}

void SelectPowerUp::OnDestroy() {
  if (Engine::Transform* root = _transformRoot.Get()) Engine::Tween::Kill(root);
}

int SelectPowerUp::ChooseWith(const std::vector<float>& probs, Engine::Rng& rng) {
  float total = 0;
  for (float p : probs) total += p;
  // Uniform in [0, 1): 24 random bits, exact in single precision.
  const float u = static_cast<float>(rng.NextU32() >> 8) * (1.0f / 16777216.0f);
  float r = total * u;
  int lastPositive = -1;
  for (size_t i = 0; i < probs.size(); ++i) {
    if (r < probs[i]) return static_cast<int>(i);
    r -= probs[i];
    if (probs[i] > 0) lastPositive = static_cast<int>(i);
  }
  // Only rounding in the running subtraction gets here when some weight is
  // positive; a zero-weight entry must not win by it. All zero: the first.
  return lastPositive >= 0 ? lastPositive : 0;
}

int SelectPowerUp::Choose(const std::vector<float>& probs) { return ChooseWith(probs, _random); }

std::vector<int> SelectPowerUp::DrawOffers(const std::vector<float>& weights, int amount, Engine::Rng& rng) {
  for (size_t i = 0; i < weights.size(); ++i)
    if (!std::isfinite(weights[i]) || weights[i] < 0)
      throw std::invalid_argument("offer weight " + std::to_string(i) + " is " + std::to_string(weights[i]));
  std::vector<int> remaining(weights.size());
  std::iota(remaining.begin(), remaining.end(), 0);
  if (amount >= static_cast<int>(remaining.size())) return remaining;
  std::vector<float> left = weights;
  std::vector<int> result;
  // Each pick leaves the pool, so every offer is a different bonus.
  while (static_cast<int>(result.size()) < amount) {
    const size_t k = static_cast<size_t>(ChooseWith(left, rng));
    result.push_back(remaining[k]);
    remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(k));
    left.erase(left.begin() + static_cast<std::ptrdiff_t>(k));
  }
  return result;
}

std::vector<BonusController*> SelectPowerUp::GenerateBonuses(const std::vector<BonusController*>& baseBonuses) {
  std::vector<float> weights;
  weights.reserve(baseBonuses.size());
  for (const BonusController* c : baseBonuses) weights.push_back(c->GetProb());
  std::vector<BonusController*> out;
  for (int i : DrawOffers(weights, _amount, _random)) out.push_back(baseBonuses[static_cast<size_t>(i)]);
  return out;
}

void SelectPowerUp::ShowPanel() {
  if (!isActiveAndEnabled() || _inProcess || _shown) return;
  if (Engine::Transform* root = _transformRoot.Get(); root && Engine::Tween::IsTweening(root)) return;
  StartSequence(PrepareBonuses());
}

Engine::Sequence SelectPowerUp::PrepareBonuses() {
  _inProcess = true;
  // The candidates and their weights are read here, on the main thread: the
  // controllers are reached through handles, whose table the main thread
  // grows while the worker runs, and a shield can lose a level meanwhile.
  // The worker only draws from this copy, with a generator of its own.
  std::vector<Engine::Ref<BonusController>> candidates;
  std::vector<float> weights;
  if (const BaseCore::IVehicle* player = Controllers::Vehicle())
    for (BonusController* c : player->GetBonusesCanGrade()) {
      candidates.emplace_back(c);
      weights.push_back(c->GetProb());
    }
  Engine::Rng rng = _random.Fork();
  auto task = Engine::TaskPool::Run([draw = _draw, weights = std::move(weights), amount = _amount, rng]() mutable {
    return draw(weights, amount, rng);
  });
  while (!task.IsCompleted()) co_await Engine::NextFrame();

  _bonuses.clear();
  _offerRefs.clear();
  if (task.Failed()) {
    Engine::Log::Warning("SelectPowerUp on '" + gameObject()->Path() + "': the offer draw failed (" + task.Error() +
                         "); no offer this time");
    _inProcess = false;
    co_return;
  }
  for (int i : task.Result()) {
    if (i < 0 || static_cast<size_t>(i) >= candidates.size()) continue;
    if (BonusController* c = candidates[static_cast<size_t>(i)].Get(); c && c->CanUpgrade()) {
      _bonuses.push_back(c);
      _offerRefs.emplace_back(c);
    }
  }
  BaseCore::IGameRun* game = Controllers::GameRun();
  // Nothing to offer, or play ended while the draw ran: no panel, no pause.
  if (_bonuses.empty() || !game || !game->IsGameStarted() || game->GameFinished()) {
    _bonuses.clear();
    _offerRefs.clear();
    _inProcess = false;
    co_return;
  }
  game->HoldPause(Holder::PowerUpChoice);
  ++_offersShown;
  _shown = true;
  _closing = false;
  SetButtonImages();
  Engine::Transform* root = _transformRoot.Get();
  if (root) {
    Engine::Tween::Kill(root);
    root->SetLocalScale(Engine::Vec3(0.0f));
  }
  if (Engine::GameObject* panel = _panel.Get()) panel->SetActive(true);
  if (root) Engine::Tween::Scale(root, 1.0f, 0.3f)->SetEase(Engine::Ease::OutBack)->SetUpdate(true);
}

Engine::Sprite* SelectPowerUp::IconFor(const std::string& name) {
  if (name.empty()) return nullptr;
  try {
    return Engine::Assets::Get<Engine::Sprite>(name);
  } catch (const Engine::DataError& e) {
    // The card still shows its name and level; one line per missing icon.
    if (std::find(_warnedIcons.begin(), _warnedIcons.end(), name) == _warnedIcons.end()) {
      _warnedIcons.push_back(name);
      Engine::Log::Warning("SelectPowerUp on '" + gameObject()->Path() + "': " + e.what());
    }
    return nullptr;
  }
}

void SelectPowerUp::SetButtonImages() {
  for (size_t i = 0; i < _buttons.size(); ++i) {
    Engine::Image* icon = _buttons[i].Get();
    Engine::GameObject* card = i < _cards.size() && _cards[i] ? _cards[i].Get() : (icon ? icon->gameObject() : nullptr);
    const bool used = i < _bonuses.size();
    if (card) card->SetActive(used);
    if (!used) continue;
    const Data::BonusSO* bonus = _bonuses[i]->Bonus();
    if (icon) icon->sprite = bonus ? IconFor(bonus->Icon()) : nullptr;
    if (i < _bonusNames.size())
      if (Engine::Label* name = _bonusNames[i].Get()) name->SetText(bonus ? bonus->Name() : std::string());
    if (i < _bonusLevels.size())
      if (Engine::Label* level = _bonusLevels[i].Get()) {
        // Levels read from 1 for the player; a power-up not carried yet is new.
        const int l = _bonuses[i]->Level();
        level->SetText(l < 0 ? std::string("NEW") : "LV " + std::to_string(l + 1) + " > " + std::to_string(l + 2));
      }
  }
}

void SelectPowerUp::HidePanel(int bonusIndex) {
  // Before the pop-in has ended, and from the first tap on, taps do nothing.
  if (!_shown || _closing) return;
  if (bonusIndex < 0 || static_cast<size_t>(bonusIndex) >= _offerRefs.size()) return;
  Engine::Transform* root = _transformRoot.Get();
  if (root && Engine::Tween::IsTweening(root)) return;
  _closing = true;
  if (!root) {
    FinishClose(true, bonusIndex);
    return;
  }
  Engine::Tween::Kill(root);
  Engine::Tween::Scale(root, 0.0f, 0.3f)
      ->SetEase(Engine::Ease::InBack)
      ->SetUpdate(true)
      ->OnComplete([this, bonusIndex] { FinishClose(true, bonusIndex); });
}

void SelectPowerUp::FinishClose(bool apply, int bonusIndex) {
  if (Engine::GameObject* panel = _panel.Get()) panel->SetActive(false);
  if (Engine::Transform* root = _transformRoot.Get()) root->SetLocalScale(Engine::Vec3(0.0f));
  const bool wasShown = _shown;
  _shown = false;
  _closing = false;
  // Play resumes unless the pause pop-up is open over the panel; then
  // continuing from it resumes.
  if (wasShown)
    if (BaseCore::IGameRun* game = Controllers::GameRun()) game->ReleasePause(Holder::PowerUpChoice);
  if (apply && bonusIndex >= 0 && static_cast<size_t>(bonusIndex) < _offerRefs.size())
    if (const BonusController* c = _offerRefs[static_cast<size_t>(bonusIndex)].Get()) {
      ++_offersTaken;
      BaseCore::Events::UpdateBonus(c->Type(), c->Level(), 1);
    }
  _bonuses.clear();
  _offerRefs.clear();
  _inProcess = false;
}

void SelectPowerUp::Abort() {
  StopAllSequences();
  if (Engine::Transform* root = _transformRoot.Get()) Engine::Tween::Kill(root);
  FinishClose(false, -1);
}

}  // namespace Game
