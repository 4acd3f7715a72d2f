/*
 * Takes a gate row from laying to pick-up. ShowBonuses gives the line's blocks their hit points,
 * unbinds the gates and starts PrepareBonuses, which draws offers on a worker and binds them to
 * the gates through SetBonusImages. A gate the vehicle enters grants its power-up and raises
 * OnBonusCollected; OnBonusGet answers by splitting the builders' volumes into cubes and handing
 * the line back to the pool. Lines are reused, so OnEnable, OnDisable and Recycle between them
 * must undo what the last laying left behind.
 */
#include "game/blocks/BonusLine.h"

#include <cmath>
#include <exception>
#include <stdexcept>

#include "common/RixPool.h"
#include "core/App.h"
#include "core/Const.h"
#include "core/Controllers.h"
#include "core/Events.h"
#include "core/IVehicle.h"
#include "core/PlayerState.h"
#include "data/BonusSO.h"
#include "engine/Assets.h"
#include "engine/DataError.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/TaskPool.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/Draw2D.h"
#include "engine/render/Material.h"
#include "engine/render/Renderers.h"
#include "game/blocks/Block3D.h"
#include "game/blocks/Difficulty.h"
#include "game/shooting/BonusController.h"
#include "game/voxel/BlockBuilder.h"
#include "game/voxel/BlockSplitter.h"

CD_REGISTER_COMPONENT(BonusTrigger);

// The binding is stored before the null check, so passing null unbinds the gate, and driving
// through it then grants nothing.
void BonusTrigger::SetVisual(Game::BonusController* controller) {
  _bonusController = controller;
  const Data::BonusSO* bonus = controller ? controller->Bonus() : nullptr;
  if (!bonus) return;
  if (Engine::SpriteRenderer* sprite = _spriteRenderer.Get()) {
    try {
      sprite->sprite = Engine::Assets::Get<Engine::Sprite>(bonus->Icon());
    } catch (const Engine::DataError& e) {
      // A missing icon leaves the gate with its name only.
      Engine::Log::Warning(std::string("bonus gate: no icon: ") + e.what());
    }
  }
  if (Engine::TextLabel* label = _bonusName.Get()) label->SetText(bonus->Name());
}

void BonusTrigger::OnTriggerEnter(Engine::Collider* other) {
  // Only the vehicle's own collider: loose cubes and bullets fly through
  // the gates too.
  if (!other || other->gameObject()->tag() != BaseCore::Const::TAG_PLAYER) return;
  // The tag alone is not enough: the vehicle component must sit on the very object that carries
  // the collider.
  if (!other->gameObject()->GetComponent<BaseCore::IVehicle>()) return;
  Game::BonusController* controller = _bonusController.Get();
  if (!controller) return;
  _bonusController = nullptr;  // one pick-up per binding
  BaseCore::Events::UpdateBonus(controller->Type(), controller->Level(), 1);
  if (_collectFX) Engine::Instantiate(_collectFX, transform()->position(), Engine::Identity());
  // Raised last, because the line's handler returns the whole line, this gate included, to the
  // pool.
  OnBonusCollected.Raise();
}

// A gate that is switched off forgets its offer, so a pooled line cannot grant one from an earlier
// laying.
void BonusTrigger::OnDisable() { _bonusController = nullptr; }

namespace Game {

CD_REGISTER_COMPONENT(BonusLine);

namespace {
// What the worker hands back by value. While ok is false, only error has a meaning: picks and
// random are not read.
struct DrawResult {
  bool ok = false;
  std::vector<int> picks;
  std::string error;
  Engine::Rng random;  // the generator after the draw, handed back to the line
};
}  // namespace

bool BonusLine::ValidateData(std::string& field, std::string& problem) const {
  if (_bonusTriggers.size() < 3) {
    field = "_bonusTriggers";
    problem = "needs at least three gates, has " + std::to_string(_bonusTriggers.size());
    return false;
  }
  // Awake and OnBonusGet look up a builder's material by the builder's own index, so the two lists
  // must be equally long.
  if (_cubesMaterials.size() != _blockBuilders.size()) {
    field = "_cubesMaterials";
    problem = "needs one material per builder (" + std::to_string(_blockBuilders.size()) + "), has " +
              std::to_string(_cubesMaterials.size());
    return false;
  }
  // OnEnable connects only the first three gates. An offer on a fourth would be granted without
  // the line bursting.
  if (_amount < 0 || _amount > 3) {
    field = "_amount";
    problem = "offers between 0 and 3 power-ups (one per connected gate), is " + std::to_string(_amount);
    return false;
  }
  return true;
}

bool BonusLine::ValidateLinks(std::string& field, std::string& problem) const {
  for (size_t i = 0; i < _blocks.size(); ++i)
    if (!_blocks[i]) {
      field = "BonusLine._blocks[" + std::to_string(i) + "]";
      problem = "needs an object of the line with a Block3D";
      return false;
    }
  return true;
}

// The generator is seeded once per object, not per laying; each successful draw carries its state
// on to the next.
void BonusLine::Awake() {
  _random.Seed(Engine::Random::MakeSeed());
  for (size_t i = 0; i < _blockBuilders.size(); ++i)
    if (BlockBuilder* builder = _blockBuilders[i].Get()) builder->InitVolume(_cubesMaterials[i]);
}

// Runs again whenever the pooled line is switched on, which makes it ready for one new pick-up.
void BonusLine::OnEnable() {
  _collected = false;
  for (size_t i = 0; i < 3 && i < _bonusTriggers.size(); ++i)
    if (BonusTrigger* gate = _bonusTriggers[i].Get()) gate->OnBonusCollected.Subscribe(this, &BonusLine::OnBonusGet);
}

// Mirrors OnEnable gate for gate, so that a reused line is not subscribed twice.
void BonusLine::OnDisable() {
  for (size_t i = 0; i < 3 && i < _bonusTriggers.size(); ++i)
    if (BonusTrigger* gate = _bonusTriggers[i].Get()) gate->OnBonusCollected.Unsubscribe(this, &BonusLine::OnBonusGet);
  // A draw cut short by Recycle never reaches the code that clears this flag.
  _inProcess = false;
}

// Without difficulty data the multiplier is 1 and the base 10, so each block is initialised with 2
// x 1 x 10 = 20. The gates are unbound before the sequence starts, so that this cannot wipe out
// new offers.
void BonusLine::ShowBonuses(float progress) {
  const BaseCore::PlayerState* state = BaseCore::App::PlayerState();
  const int level = state ? state->PlayerLevel() : 0;
  const int stage = state ? state->PlayerStage() : 0;
  const Difficulty* difficulty = BaseCore::Controllers::Difficulty.Get();
  const float mult = difficulty ? difficulty->GetTotalMult(level, stage, progress) : 1.0f;
  const float baseHP = difficulty && difficulty->Settings() ? difficulty->Settings()->BlockBaseHP() : 10.0f;
  // Twice what the factory gives an ordinary block here (each block adds its
  // class's multiplier and its random share).
  for (const auto& ref : _blocks)
    if (Block3D* block = ref.Get()) {
      block->gameObject()->SetActive(true);  // switched off when broken on the last laying
      block->Initialize(2 * mult * baseHP);
    }
  // Gates show nothing until their offers are known.
  for (const auto& gateRef : _bonusTriggers)
    if (BonusTrigger* gate = gateRef.Get()) gate->SetVisual(nullptr);
  StartSequence(PrepareBonuses());
}

// Weights 1, 2, 1 give a total of 4; a draw of 0.5 makes r = 2. That is not below 1, so r becomes
// 1, which is below 2, and index 1 is picked. The comparison is strict, so a weight of 0 is never
// picked by the walk itself.
int BonusLine::Choose(std::span<const float> weights, Engine::Rng& random) {
  double total = 0;
  for (float w : weights) total += w;
  // A uniform draw in [0, 1): 32 random bits over 2^32.
  double r = total * (static_cast<double>(random.NextU32()) / 4294967296.0);
  for (size_t i = 0; i < weights.size(); ++i) {
    if (r < weights[i]) return static_cast<int>(i);
    r -= weights[i];
  }
  // With all weights 0 this takes the first candidate left, so four such candidates and an amount
  // of 3 give 0, 1, 2.
  return 0;
}

std::vector<int> BonusLine::GenerateBonuses(std::span<const float> weights, int amount, Engine::Rng& random) {
  // The negated test also catches NaN, which fails every comparison. An infinite weight would
  // spoil the total and with it the walk.
  for (float w : weights)
    if (!(w >= 0) || !std::isfinite(w)) throw std::invalid_argument("an offer weight is negative or not a number");
  std::vector<int> candidates;
  for (size_t i = 0; i < weights.size(); ++i) candidates.push_back(static_cast<int>(i));
  // Returns without touching the generator. It also guarantees that the loop below never runs out
  // of candidates.
  if (amount >= static_cast<int>(candidates.size())) return candidates;
  std::vector<float> left(weights.begin(), weights.end());
  std::vector<int> result;
  while (static_cast<int>(result.size()) < amount) {
    // Drawn candidates leave both lists, so a draw never repeats one.
    const size_t k = static_cast<size_t>(Choose(left, random));
    // k is a place in the shrunken list, not the original index. If 1 was drawn first from four
    // candidates, 0, 2, 3 remain and k = 1 now means candidate 2.
    result.push_back(candidates[k]);
    candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(k));
    left.erase(left.begin() + static_cast<std::ptrdiff_t>(k));
  }
  return result;
}

Engine::Sequence BonusLine::PrepareBonuses() {
  _inProcess = true;
  _bonuses.clear();
  // The worker gets plain numbers, never the controllers themselves.
  std::vector<Engine::Ref<BonusController>> candidates;
  // Filled in step with candidates, so an index the worker picks here finds its controller there.
  std::vector<float> weights;
  if (const BaseCore::IVehicle* player = BaseCore::Controllers::Vehicle())
    for (BonusController* c : player->GetBonusesCanGrade()) {
      candidates.push_back(c);
      weights.push_back(c->GetProb());
    }
  const int amount = _amount;
  const bool fail = FailNextTaskForTests;
  FailNextTaskForTests = false;
  // The task draws with its own copy of the line's generator, so a line
  // that goes away while the task runs leaves nothing shared behind.
  auto task = Engine::TaskPool::Run([weights = std::move(weights), amount, random = _random, fail]() mutable {
    DrawResult out;
    try {
      if (fail) throw std::runtime_error("the offer draw was made to fail");
      out.picks = GenerateBonuses(weights, amount, random);
      out.random = random;
      out.ok = true;
    } catch (const std::exception& e) {
      out.error = e.what();
    } catch (...) {
      out.error = "unknown failure";
    }
    return out;
  });
  // Unscaled time keeps the timeout running even when game time is slowed or stopped.
  const float deadline = Engine::Time::unscaledTime() + _offerTimeout;
  while (!task.IsCompleted() && Engine::Time::unscaledTime() < deadline) co_await Engine::NextFrame();
  // Asked again after the loop, so a task that finishes just as the deadline passes still counts.
  if (!task.IsCompleted()) {
    Engine::Log::Warning("bonus line: the offer draw did not answer in time; the line has no offers");
  } else if (!task.Result().ok) {
    Engine::Log::Warning("bonus line: the offer draw failed (" + task.Result().error + "); the line has no offers");
  } else {
    // Taken over only on success; after a failure or timeout the line keeps its old generator
    // state.
    _random = task.Result().random;
    for (int i : task.Result().picks)
      if (i >= 0 && i < static_cast<int>(candidates.size())) _bonuses.push_back(candidates[static_cast<size_t>(i)]);
  }
  // No candidates, an amount of 0, a failure and a timeout all end here: the gates are hidden
  // while the line and its blocks stay on the track.
  if (_bonuses.empty()) {
    _inProcess = false;
    for (const auto& gateRef : _bonusTriggers)
      if (BonusTrigger* gate = gateRef.Get()) gate->gameObject()->SetActive(false);
    co_return;
  }
  SetBonusImages();
}

// Offer i goes to gate i. With two offers and three gates, the third gate is switched off, and its
// OnDisable leaves it unbound.
void BonusLine::SetBonusImages() {
  for (size_t i = 0; i < _bonusTriggers.size(); ++i) {
    BonusTrigger* gate = _bonusTriggers[i].Get();
    if (!gate) continue;
    const bool offered = i < _bonuses.size() && _bonuses[i];
    gate->gameObject()->SetActive(offered);
    if (offered) gate->SetVisual(_bonuses[i].Get());
  }
  _inProcess = false;
}

void BonusLine::OnBonusGet() {
  // A second gate raising the event before the line is enabled again neither bursts nor counts it
  // twice.
  if (_collected) return;
  _collected = true;
  ++GatesTaken;
  for (size_t i = 0; i < _blockBuilders.size(); ++i) {
    BlockBuilder* builder = _blockBuilders[i].Get();
    if (!builder) continue;
    BlockSplitter* splitter = builder->gameObject()->GetComponent<BlockSplitter>();
    Engine::BoxCollider* box = builder->Volume();
    if (!splitter || !box) continue;
    // From the middle of the builder's box, in the world.
    const Engine::Vec3 centre = box->transform()->TransformPoint(box->center());
    // The full diagonal of the box, twice the distance from its centre to a corner: a box of 2 x 1
    // x 2 gives 3.
    const float radius = glm::length(box->size());
    const Engine::Color color = _cubesMaterials[i] ? _cubesMaterials[i]->GetColor() : Engine::Color();
    splitter->Split(centre, 1, radius, color, 1);
  }
  // Gone at once, back to the pool; its blocks go with it (they are made
  // whole when it is laid again).
  Recycle();
}

// Before the offers are drawn the list is empty, so any index is ignored. This only grants: no
// gate is unbound and the line does not burst.
void BonusLine::ActivePowerUp(int index) {
  if (index < 0 || index >= static_cast<int>(_bonuses.size())) return;
  if (BonusController* c = _bonuses[static_cast<size_t>(index)].Get())
    BaseCore::Events::UpdateBonus(c->Type(), c->Level(), 1);
  _inProcess = false;
}

// The sequence is stopped first, or a draw still pending could hide or bind the gates of a line
// already in the pool.
void BonusLine::Recycle() {
  StopAllSequences();
  // Gates hidden by the last offers are shown again for the next laying.
  for (const auto& gateRef : _bonusTriggers)
    if (BonusTrigger* gate = gateRef.Get()) gate->gameObject()->SetActive(true);
  SimplePool::RixPool::ReturnObject(gameObject());
}

}  // namespace Game
