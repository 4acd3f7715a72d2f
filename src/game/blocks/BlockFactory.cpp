/*
 * Validates the colour presets at start-up, then turns each spawn request into a placed, coloured
 * block with hit points. Awake has to run first: it throws when the preset array does not match
 * the colour enum, sizes the weight arrays and registers the factory. SpawnBlock takes a pooled
 * copy, draws its class through GetBlockColor and Choose, and works out its hit points. The draw
 * has state: _probAdd carries weight from one block to the next until ClearEntropy zeroes it.
 */
#include "game/blocks/BlockFactory.h"

#include <string>

#include "common/RixPool.h"
#include "core/App.h"
#include "core/Controllers.h"
#include "core/PlayerState.h"
#include "engine/Assets.h"
#include "engine/DataError.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "game/blocks/Block3D.h"
#include "game/blocks/Difficulty.h"

namespace Game {

CD_REGISTER_COMPONENT(BlockFactory);

namespace {
// How many colour classes there are: one past the highest value named.
size_t ColorClassCount() {
  // Starting at -1 makes an enum without values give 0 classes; a highest value of 3 gives 4.
  int highest = -1;
  for (const auto& [name, value] : DescribeEnum(BaseCore::ColorBlockType{}).values) highest = std::max(highest, value);
  return static_cast<size_t>(highest) + 1;
}

// Walks up the parents and puts each name in front, so a block under Row under Level reads
// "Level/Row/block" in an error.
std::string ObjectPath(const Engine::GameObject* go) {
  std::string path = go->name();
  for (const Engine::Transform* t = go->transform()->parent(); t; t = t->parent())
    path = t->gameObject()->name() + "/" + path;
  return path;
}

std::string SceneFile(const Engine::GameObject* go) {
  const std::string rel = "scenes/" + (go->scene() ? go->scene()->name() : std::string()) + ".json";
  const std::string found = Engine::Assets::Find(rel);
  // Falls back to the relative path, so the error still names a file when the lookup finds none.
  return found.empty() ? rel : found;
}
}  // namespace

void BlockFactory::Awake() {
  // Blocks look their preset up by their class's value, so the array must
  // hold exactly one preset per class, in value order.
  const size_t classes = ColorClassCount();
  // Always throws, so the checks below may rely on everything tested before them.
  auto reject = [&](const std::string& field, const std::string& problem) {
    throw Engine::DataError(SceneFile(gameObject()), ObjectPath(gameObject()), field, problem);
  };
  if (_colorBlockPresets.size() != classes)
    reject("_colorBlockPresets", "needs one preset per colour class (" + std::to_string(classes) + "), has " +
                                     std::to_string(_colorBlockPresets.size()));
  for (size_t i = 0; i < classes; ++i) {
    const ColorBlockPresetSO* preset = _colorBlockPresets[i];
    const std::string field = "_colorBlockPresets[" + std::to_string(i) + "]";
    const char* expected = DescribeEnum(BaseCore::ColorBlockType{}).NameOf(static_cast<int>(i));
    if (!preset) reject(field, std::string("is empty; expected the preset of ") + expected);
    // The preset is known to be non-null here, because reject has thrown otherwise.
    if (static_cast<size_t>(preset->ColorType()) != i) {
      const char* got = DescribeEnum(BaseCore::ColorBlockType{}).NameOf(static_cast<int>(preset->ColorType()));
      reject(field, "\"" + preset->name() + "\" describes " + (got ? got : "an unknown class") + "; entry " +
                        std::to_string(i) + " must describe " + expected);
    }
  }
  if (!_blockTemplate) reject("_blockTemplate", "no block template");
  _probAdd.assign(classes, 0.0f);
  _colorProbs.assign(classes, 0.0f);
  // Registered last: a factory whose presets were rejected never becomes reachable through
  // Controllers.
  BaseCore::Controllers::BlockFactory = this;
}

void BlockFactory::Start() {
  const Difficulty* difficulty = BaseCore::Controllers::Difficulty.Get();
  const DifficultySettingsSO* settings = difficulty ? difficulty->Settings() : nullptr;
  // Without difficulty settings there is no stage count to compare with, so the check is skipped.
  if (!settings) return;
  const size_t stages = static_cast<size_t>(settings->LevelStages());
  for (const ColorBlockPresetSO* preset : _colorBlockPresets) {
    if (preset->ProbsSets().size() >= stages) continue;
    const std::string rel = "config/" + preset->name() + ".json";
    const std::string found = Engine::Assets::Find(rel);
    throw Engine::DataError(found.empty() ? rel : found, "", "_probsSets",
                            "needs a chance curve for each of the " + std::to_string(stages) +
                                " stages of a level (LevelStages), has " + std::to_string(preset->ProbsSets().size()));
  }
}

Block3D* BlockFactory::SpawnBlock(const Engine::Vec3& position, BaseCore::BlockType blockType, float progress,
                                  Engine::Transform* parent) {
  // The block is fetched before the colour is drawn, so a failed fetch leaves the colour memory
  // unchanged.
  Block3D* block = GetPooledBlock(position, parent);
  if (!block) return nullptr;
  const BaseCore::ColorBlockType color = GetBlockColor(progress);
  block->SetBlockType(blockType);
  block->SetColorType(color);
  const BaseCore::PlayerState* state = BaseCore::App::PlayerState();
  const int level = state ? state->PlayerLevel() : 0;
  const int stage = state ? state->PlayerStage() : 0;
  const Difficulty* difficulty = BaseCore::Controllers::Difficulty.Get();
  const float mult = difficulty ? difficulty->GetTotalMult(level, stage, progress) : 1.0f;
  // Without a difficulty service the block gets 1 * 10 = 10 hit points; without a player state the
  // formula is asked for level 0, stage 0.
  const float baseHP = difficulty && difficulty->Settings() ? difficulty->Settings()->BlockBaseHP() : 10.0f;
  block->Initialize(mult * baseHP);
  return block;
}

Block3D* BlockFactory::GetPooledBlock(const Engine::Vec3& position, Engine::Transform* parent) {
  Engine::GameObject* go = SimplePool::RixPool::GetObject(_blockTemplate, position, Engine::Quat(1, 0, 0, 0), parent);
  if (!go) return nullptr;
  go->SetActive(true);
  return go->GetComponent<Block3D>();
}

BaseCore::ColorBlockType BlockFactory::GetBlockColor(float progress) {
  const size_t n = _colorBlockPresets.size();
  // Resizing keeps the weight already collected and fits both arrays to the current preset count.
  _colorProbs.resize(n);
  _probAdd.resize(n);
  for (size_t i = 0; i < n; ++i) {
    float w = _colorBlockPresets[i]->GetProb(progress);
    // A class that is impossible here stays impossible, whatever it collected.
    if (w > 0) w += _probAdd[i];
    _colorProbs[i] = w;
  }
  const size_t k = static_cast<size_t>(Choose(_colorProbs));
  for (size_t i = 0; i < n; ++i) {
    // Adds the plain weight, not the boosted one, so growth is linear. With weights 3 and 1 and
    // _entropyMult 1, drawing the first class makes the next weights 3 and 2 at the same progress:
    // the second class's chance rises from 1/4 to 2/5.
    if (i != k && _colorProbs[i] > 0) _probAdd[i] += _colorBlockPresets[i]->GetProb(progress) * _entropyMult;
    else _probAdd[i] = 0;
  }
  return n ? _colorBlockPresets[k]->ColorType() : BaseCore::ColorBlockType::GREEEN;
}

const ColorBlockPresetSO* BlockFactory::Preset(BaseCore::ColorBlockType colorType) const {
  // A negative value turns into a huge index here and fails the range check, giving null.
  const size_t i = static_cast<size_t>(colorType);
  return i < _colorBlockPresets.size() ? _colorBlockPresets[i] : nullptr;
}

float BlockFactory::GetColorMult(BaseCore::ColorBlockType colorType) const {
  const ColorBlockPresetSO* preset = Preset(colorType);
  return preset ? preset->Multiplier() : 1.0f;
}

const std::vector<Engine::Color>& BlockFactory::BlockColors(BaseCore::ColorBlockType colorType) const {
  // Static, because the function returns a reference that must outlive the call.
  static const std::vector<Engine::Color> kWhite{Engine::Color::White(), Engine::Color::White()};
  const ColorBlockPresetSO* preset = Preset(colorType);
  return preset ? preset->Colors() : kWhite;
}

int BlockFactory::Choose(std::span<const float> weights) {
  float total = 0;
  for (float w : weights) total += w;
  // Weights 2, 0, 3 and a random value of 0.5 give r = 2.5; passing the first leaves 0.5, which is
  // not below 0 but is below 3, so index 2 is drawn.
  float r = total * Engine::Random::value();
  for (size_t i = 0; i < weights.size(); ++i) {
    if (r < weights[i]) return static_cast<int>(i);
    r -= weights[i];
  }
  return 0;
}

void BlockFactory::ClearEntropy() {
  for (float& p : _probAdd) p = 0;
}

}  // namespace Game
