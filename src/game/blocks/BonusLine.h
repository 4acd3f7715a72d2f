#pragma once
// A gate row on the track: up to three power-ups side by side, each on its
// own gate (BonusTrigger) that shows the power-up's icon and name. Driving
// through a gate grants that power-up one level (OnUpdateBonus); the whole
// line then bursts into loose cubes and goes away. The line also carries a
// few blocks of its own (in its template, with their colour classes; kept by
// the line, see Block3D::_keptByHolder), with twice the hit points of
// ordinary blocks at that point of the track; they go with the line.
//
// Laid by the block spawner when OnBonusNeed asks for one: the spawner takes
// it from the scene's pool and calls ShowBonuses. The offers are drawn on a
// worker of the engine's task pool from a copy of the vehicle's upgradable
// power-ups (type, level, offer weight) and the line's own generator; the
// main thread polls the task once per frame. A task that fails (or never
// answers) leaves the line with no offers and a warning in the log.
// Pooled: Recycle hands the line, with its blocks, back to the pool.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/BonusType.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/Reflection.h"
#include "engine/Sequence.h"
#include "engine/Template.h"
#include "game/blocks/Block3D.h"
#include "game/shooting/BonusController.h"
#include "game/voxel/BlockBuilder.h"

#include "engine/render/Renderers.h"

namespace Engine {
class Material;
class Transform;
}  // namespace Engine

namespace Game {
class Block3D;
}  // namespace Game

// One gate of a bonus line. Shows the power-up it is bound to and grants it
// when the vehicle drives through (only the vehicle's own collider counts).
class BonusTrigger : public Engine::Component {
 public:
  BonusTrigger() { MarkTracked(); }  // the autoplay bot looks for every one each frame
  Engine::Ref<Engine::SpriteRenderer> _spriteRenderer;
  Engine::Ref<Engine::TextLabel> _bonusName;
  Engine::TemplateRef _collectFX;  // optional
  Engine::Event<> OnBonusCollected;

  // Binds the gate to `controller` and shows its icon and name.
  void SetVisual(Game::BonusController* controller);
  Game::BonusController* BoundController() const { return _bonusController.Get(); }
  void OnTriggerEnter(Engine::Collider* other) override;
  void OnDisable() override;

  static void Reflect(Engine::ClassBuilder<BonusTrigger>& b) {
    b.Field("_spriteRenderer", &BonusTrigger::_spriteRenderer)
        .Field("_bonusName", &BonusTrigger::_bonusName)
        .Field("_collectFX", &BonusTrigger::_collectFX, Engine::kMayBeEmpty);
  }

 private:
  Engine::Ref<Game::BonusController> _bonusController;
};

namespace Game {

class BonusLine : public Engine::Component {
 public:
  std::vector<Engine::Ref<BonusTrigger>> _bonusTriggers;  // the first three are connected
  // The line's own blocks, placed in its template.
  std::vector<Engine::Ref<Block3D>> _blocks;
  std::vector<Engine::Ref<BlockBuilder>> _blockBuilders;
  std::vector<Engine::Material*> _cubesMaterials;  // one per builder
  int _amount = 3;
  // Real seconds to wait for the offers before giving up on the task.
  float _offerTimeout = 5;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  bool ValidateData(std::string& field, std::string& problem) const override;
  bool ValidateLinks(std::string& field, std::string& problem) const override;

  // Gives the blocks their hit points for `progress` and starts preparing the offers.
  void ShowBonuses(float progress);
  Engine::Sequence PrepareBonuses();
  void SetBonusImages();
  // The answer to a pick-up at any gate: burst and go.
  void OnBonusGet();
  // Grants offer `index` as its gate would.
  void ActivePowerUp(int index);
  void Recycle();

  bool InProcess() const { return _inProcess; }
  const std::vector<Engine::Ref<BonusController>>& Bonuses() const { return _bonuses; }
  const std::vector<Engine::Ref<Block3D>>& Blocks() const { return _blocks; }

  // The weighted draw of the offers: indices into `weights` (one per
  // candidate, in the player's order), at most `amount` of them, all
  // different, in the order drawn. All of them, in order, when there are no
  // more than `amount`. Throws std::invalid_argument for a weight that is
  // negative or not a number. Reads only its arguments.
  static std::vector<int> GenerateBonuses(std::span<const float> weights, int amount, Engine::Rng& random);
  // Walks the weights with r = total x a uniform draw in [0, 1); 0 when the
  // walk ends without a pick (all weights 0).
  static int Choose(std::span<const float> weights, Engine::Rng& random);

  // Test hook: makes the next offer task fail as a broken computation would.
  static inline bool FailNextTaskForTests = false;
  static inline int64_t GatesTaken = 0;  // --stats

  static void Reflect(Engine::ClassBuilder<BonusLine>& b) {
    b.Field("_bonusTriggers", &BonusLine::_bonusTriggers)
        .Field("_blocks", &BonusLine::_blocks)
        .Field("_blockBuilders", &BonusLine::_blockBuilders)
        .Field("_cubesMaterials", &BonusLine::_cubesMaterials)
        .Field("_amount", &BonusLine::_amount)
        .Field("_offerTimeout", &BonusLine::_offerTimeout);
  }

 private:
  std::vector<Engine::Ref<BonusController>> _bonuses;
  bool _inProcess = false;
  bool _collected = false;
  Engine::Rng _random;
};

}  // namespace Game
