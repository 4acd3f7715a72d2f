#include "app/AutoplayBot.h"

#include <algorithm>

#include <cmath>
#include <cstdio>

#include "common/Ticks.h"
#include "core/Controllers.h"
#include "core/MyInput.h"
#include "data/CurrencySO.h"
#include "data/UpgradeSO.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/blocks/Block3D.h"
#include "game/blocks/BonusLine.h"
#include "game/blocks/Conveyor.h"
#include "game/boss/BossAI.h"
#include "game/boss/MovingObstacle.h"
#include "game/play/CameraController.h"
#include "game/play/GameController.h"
#include "game/play/Level.h"
#include "game/play/Obstacle.h"
#include "game/play/Player.h"
#include "game/shooting/Bullet.h"
#include "game/shooting/SelectPowerUp.h"
#include "ui/BlobButton.h"
#include "ui/UpgradeButton.h"

namespace Game {

CD_REGISTER_COMPONENT(AutoplayBot);

void AutoplayBot::Reflect(Engine::ClassBuilder<AutoplayBot>& b) {
  b.Field("_buttons", &AutoplayBot::_buttons)
      .Field("_upgradeOpen", &AutoplayBot::_upgradeOpen)
      .Field("_upgradeCard", &AutoplayBot::_upgradeCard)
      .Field("_upgradeClose", &AutoplayBot::_upgradeClose)
      .Field("_clickInterval", &AutoplayBot::_clickInterval)
      .Field("_steerGain", &AutoplayBot::_steerGain)
      .Field("_maxSideSpeed", &AutoplayBot::_maxSideSpeed)
      .Field("_laneHalfWidth", &AutoplayBot::_laneHalfWidth);
}

void AutoplayBot::Awake() {
  const Engine::Runtime* rt = Engine::Runtime::Current();
  if (!rt || !rt->options().game.Flag(kAutoplayOption)) {
    SetEnabled(false);
    return;
  }
  _skill = Engine::Clamp(rt->options().game.Number(kBotSkillOption, kDefaultBotSkill), 0.0f, 1.0f);
  // Its own stream, which leaves the shared one as it was: the bot's
  // errors follow --seed without shifting what the game draws.
  _rng.Seed(Engine::Random::MakeSeedQuiet(0xB07B07ull));
  _foundObstacles.reserve(1024);
  _obstacles.reserve(1024);
  _belts.reserve(32);
  _bonusGates.reserve(32);
  _blocks.reserve(256);
  _blockHazards.reserve(256);
  _gates.reserve(8);
}

namespace {
// How far ahead (and behind) the scene is read: the planner's horizon at
// the vehicle's speed, plus shots closing in from further away.
constexpr float kBehind = 3;
constexpr float kShotReach = 40;
}  // namespace

void AutoplayBot::ScanHazards(const Player& player) {
  _planner.Begin();
  _blocks.clear();
  _blockHazards.clear();
  _gates.clear();
  Engine::Scene* scene = Engine::Scene::Current();
  if (!scene) return;
  const Engine::Vec3 at = player.BodyTransform()->position();
  const float speed = std::max(1.0f, player.PlayerSettings().speed);
  const float horizon = speed * BotPlanner::kStep * BotPlanner::kSteps;
  const float ahead = std::max(horizon, _aimAhead) + 2;
  if (scene != _cacheScene || scene->TrackedStamp() != _cacheStamp) RefreshSceneCache(*scene);
  for (const FoundObstacle& found : _obstacles) {
    if (!found.obstacle->gameObject()->activeInHierarchy()) continue;
    const Engine::Collider* col = found.collider;
    // A broken block keeps its object for a second with its trigger off.
    if (!col || !col->isActiveAndEnabled()) continue;
    const Engine::Bounds b = col->bounds();
    const Bullet* shot = found.shot;
    if (b.center.z < at.z - kBehind || b.center.z > at.z + (shot ? kShotReach : ahead)) continue;
    if (found.carried) continue;
    const Block3D* block = found.block;
    if (block) {
      _blocks.push_back({b.center.x, b.center.z, block->CurrentHP()});
      _blockHalf = b.extents.x;
    }
    if (b.center.z > at.z + horizon + 3 && !shot) continue;  // only aimed at, not yet planned round
    BotPlanner::Hazard& h = _planner.AddHazard();
    h.x0 = b.center.x - b.extents.x;
    h.x1 = b.center.x + b.extents.x;
    h.z0 = b.center.z - b.extents.z;
    h.z1 = b.center.z + b.extents.z;
    if (shot) {
      h.vx = shot->Velocity.x;
      h.vz = shot->Velocity.z;
    }
    if (block) _blockHazards.push_back({_planner.HazardCount() - 1, block->CurrentHP()});
    // A moving one: where its sweep takes it at every step of the plan; a
    // spinning one covers its whole turn around the pivot.
    if (const MovingObstacle* mover = found.mover) {
      if (mover->isRotating) {
        const Engine::Vec3 pivot = mover->transform()->position();
        const Engine::Vec3 d = b.center - pivot;
        const float reach = glm::length(Engine::Vec2(d.x, d.z)) + glm::length(Engine::Vec2(b.extents.x, b.extents.z));
        h.x0 = pivot.x - reach, h.x1 = pivot.x + reach;
        h.z0 = std::min(h.z0, pivot.z - reach), h.z1 = std::max(h.z1, pivot.z + reach);
      }
      std::array<float, BotPlanner::kSteps>* offsets = nullptr;
      const int sweep = mover->isMoving ? _planner.AddSweep(offsets) : -1;
      if (sweep >= 0) {
        h.sweep = sweep;
        const float now = mover->PositionAhead(0).x;
        for (int k = 0; k < BotPlanner::kSteps; ++k)
          (*offsets)[static_cast<size_t>(k)] = mover->PositionAhead(BotPlanner::kStep * static_cast<float>(k)).x - now;
      } else if (mover->isMoving) {
        mover->ReachX(b.center, b.extents, h.x0, h.x1);  // no room left in the table: all of its reach
      }
    }
  }
  for (const Conveyor* belt : _belts) {
    if (!belt->gameObject()->activeInHierarchy()) continue;
    const float bz = belt->transform()->position().z;
    if (bz > at.z - kBehind && bz < at.z + horizon + 3) AddBelt(*belt, at.z, speed);
  }
  // Blocks cost by their hit points against those around them: the planner
  // goes through the weakest when it must go through one.
  // A fresh belt block (hit points -1: not made yet) counts as an average one.
  float total = 0;
  int known = 0;
  for (const BlockHazard& bh : _blockHazards)
    if (bh.hp >= 0) total += bh.hp, ++known;
  const float mean = known == 0 ? 1.0f : std::max(1e-3f, total / static_cast<float>(known));
  for (const BlockHazard& bh : _blockHazards) {
    const float hp = bh.hp >= 0 ? bh.hp : mean;
    _planner.HazardAt(bh.index).cost = BotPlanner::kBlock * (1.0f + hp / (hp + mean));
  }
  for (const BonusTrigger* gate : _bonusGates)
    if (gate->gameObject()->activeInHierarchy() && gate->BoundController()) {
      const Engine::Vec3 p = gate->transform()->position();
      if (p.z > at.z - 1 && p.z < at.z + 16) _gates.push_back(p.x);
    }
}

// Searches the whole scene, objects switched off included, so that what is
// found holds until the scene's TrackedStamp moves (obstacles, belts and
// gates are tracked); the scan skips those that are off. The order is the scene's, as a search of the objects that are
// on would give it.
void AutoplayBot::RefreshSceneCache(Engine::Scene& scene) {
  _cacheScene = &scene;
  _cacheStamp = scene.TrackedStamp();
  scene.FindTrackedObjectsOfType<Obstacle>(_foundObstacles, true);
  _obstacles.clear();
  for (Obstacle* o : _foundObstacles) {
    FoundObstacle& f = _obstacles.emplace_back();
    f.obstacle = o;
    f.collider = o->gameObject()->GetComponent<Engine::Collider>();
    f.shot = o->gameObject()->GetComponent<Bullet>();
    // Blocks on belts are read from their belt; those of a boss still in
    // one piece drive ahead with it and never come near.
    f.carried = o->GetComponentInParent<Conveyor>() || o->GetComponentInParent<BossAI>();
    f.block = o->gameObject()->GetComponentInParent<Block3D>();
    f.mover = o->GetComponentInParent<MovingObstacle>();
  }
  scene.FindTrackedObjectsOfType<Conveyor>(_belts, true);
  scene.FindTrackedObjectsOfType<BonusTrigger>(_bonusGates, true);
}

// A belt's cells, those standing and those still to enter, each where the
// belt will carry it at every step of the plan. Cell i of n stands at
// end + dir x (s - step x i); s grows at the belt's speed except while the
// vehicle is within half a unit of the belt; a cell leaves once within one
// unit of the end and a fresh one (with a fresh block) enters n steps behind.
void AutoplayBot::AddBelt(const Conveyor& belt, float vehicleZ, float speed) {
  const auto& cells = belt.LineCells();
  const int n = static_cast<int>(cells.size());
  if (n == 0) return;
  const float bz = belt.transform()->position().z;
  const float step = belt._step, s0 = belt.CurrentStep();
  const float dirX = belt.MoveDir().x, endX = belt.EndPosition().x;
  // The belt stands while the vehicle's centre is within 0.5 of it along
  // the track, and runs again once the vehicle is past (until 10 past):
  // from `stop` to `go` seconds from now it stands.
  const float dz = bz - vehicleZ;
  const float stop = std::max(0.0f, (dz - 0.5f) / speed), go = std::max(0.0f, (dz + 0.5f) / speed);
  auto running = [stop, go](float t) { return std::min(t, stop) + std::max(0.0f, t - go); };
  const float low = -1 - step * static_cast<float>(n), high = -1;
  const float travel = belt._speed * running(BotPlanner::kStep * BotPlanner::kSteps);
  // Fresh cells: as many as can enter within the plan.
  const int fresh = step > 0 ? static_cast<int>(std::ceil(travel / step)) : 0;
  for (int i = 0; i < n + fresh; ++i) {
    float hp = 0;
    if (i < n) {
      const Engine::GameObject* cell = cells[static_cast<size_t>(i)].Get();
      const Block3D* block = cell ? cell->GetComponentInChildren<Block3D>() : nullptr;
      if (!block || block->CurrentHP() <= 0) continue;  // shot away already
      hp = block->CurrentHP();
    }
    std::array<float, BotPlanner::kSteps>* offsets = nullptr;
    const int sweep = _planner.AddSweep(offsets);
    if (sweep < 0) return;
    const float o0 = s0 - step * static_cast<float>(i);
    BotPlanner::Hazard& h = _planner.AddHazard();
    const float x = endX + dirX * o0;
    h.x0 = x - _blockHalf, h.x1 = x + _blockHalf;
    h.z0 = bz - 0.5f, h.z1 = bz + 0.5f;
    h.sweep = sweep;
    for (int k = 0; k < BotPlanner::kSteps; ++k) {
      const float t = BotPlanner::kStep * static_cast<float>(k);
      const float o = o0 + belt._speed * running(t);
      // Off the track while not on the belt (not yet in, or gone).
      (*offsets)[static_cast<size_t>(k)] = (i < n || o >= low) && o < high ? dirX * (o - o0) : 1e4f;
    }
    _blockHazards.push_back({_planner.HazardCount() - 1, i < n ? hp : -1.0f});
  }
}

bool AutoplayBot::BossFightTargetX(float playerX, float& out) {
  const Level* level = BaseCore::Controllers::Level.Get();
  const BossAI* boss = level ? level->BossOnLevel() : nullptr;
  if (!boss || !boss->IsAlive()) return false;
  // Guns first: every one knocked out is one fewer source of bullets. A
  // unit of sideways travel counts as two hit points.
  float want = playerX, bestCost = 1e30f;
  for (int pass = 0; pass < 2 && bestCost == 1e30f; ++pass) {
    for (const Engine::Ref<Block3D>& ref : boss->Blocks()) {
      const Block3D* b = ref.Get();
      if (!b || b->CurrentHP() <= 0 || (pass == 0 && b->BlockType() != BaseCore::BlockType::Gun)) continue;
      const float x = b->transform()->position().x;
      const float cost = b->CurrentHP() + 2 * std::fabs(x - playerX);
      if (cost < bestCost) {
        bestCost = cost;
        want = x;
      }
    }
  }
  out = want;
  return true;
}

float AutoplayBot::WantedX(float playerX, float time) {
  if (float boss = 0; BossFightTargetX(playerX, boss)) return boss;
  const Player* player = BaseCore::Controllers::Player.Get();
  const float z = player ? player->BodyTransform()->position().z : 0.0f;
  // An offered bonus gate ahead: the one nearest the vehicle.
  float gate = 0, gateDist = 1e30f;
  for (float g : _gates)
    if (std::fabs(g - playerX) < gateDist) gateDist = std::fabs(g - playerX), gate = g;
  if (gateDist < 1e30f) return gate;
  // The nearest row of blocks ahead: line up with its block quickest to
  // break (a unit of sideways travel counts as two hit points).
  float rowZ = 1e30f;
  for (const Target& b : _blocks)
    if (b.z > z + 1.5f && b.z < rowZ) rowZ = b.z;
  float best = std::sin(time * 0.6f) * _laneHalfWidth, bestCost = 1e30f;
  for (const Target& b : _blocks) {
    const float cost = b.hp + 2 * std::fabs(b.x - playerX);
    if (b.z >= rowZ - 0.1f && b.z <= rowZ + _rowDepth && cost < bestCost) {
      bestCost = cost;
      best = b.x;
    }
  }
  return best;
}

float AutoplayBot::ChooseTargetX(float playerX, float time) {
  const Player* player = BaseCore::Controllers::Player.Get();
  if (!player) return playerX;
  ScanHazards(*player);
  BotPlanner::Vehicle v;
  // Where the vehicle will be once this frame's drag has reached it: the
  // input moves it a couple of frames after the finger.
  // Both lags were tuned at 60 Hz, in frames: they scale with the frame.
  const float ticks = Toolbox::Ticks(Engine::Time::deltaTime());
  const float lag = _inputLag * ticks;
  v.x = playerX + player->SideSpeed() * lag;
  v.z = player->BodyTransform()->position().z;
  v.speed = std::max(1.0f, player->PlayerSettings().speed);
  const float want = WantedX(playerX, time);
  _planner.Plan(v, want);
  // A way only through a block: line up with it at once, so the guns have
  // the most time on it.
  if (_planner.PathHitsBlock() && _planner.PathCost() < BotPlanner::kHard) _planner.Replan(v, _planner.BlockX());
  // Remember the plan; act on the one made ReactionFrames() ago, at the
  // point it meant for now plus a short lead.
  _head = (_head + 1) % kMemory;
  _stored = std::min(_stored + 1, kMemory);
  for (int k = 0; k < BotPlanner::kSteps; ++k)
    _paths[static_cast<size_t>(_head)][static_cast<size_t>(k)] = _planner.PathX(k);
  _pathDt[static_cast<size_t>(_head)] = Engine::Time::deltaTime();
  const int late = static_cast<int>(std::lround(static_cast<float>(_reactionFrames) / ticks));
  const int back = std::min(late, _stored - 1);
  const int slot = (_head - back + kMemory) % kMemory;
  float age = 0;
  for (int i = 0; i < back; ++i) age += _pathDt[static_cast<size_t>((_head - i + kMemory) % kMemory)];
  // The point of that plan meant for one frame on (the input moves the
  // vehicle a frame after the finger), and the plan's own sideways speed
  // there, which Steer feeds forward.
  const float at = (age + lag) / BotPlanner::kStep;
  const int k0 = std::min(static_cast<int>(at), BotPlanner::kSteps - 2);
  const float f = std::min(1.0f, at - static_cast<float>(k0));
  const auto& path = _paths[static_cast<size_t>(slot)];
  const float a = path[static_cast<size_t>(k0)], b = path[static_cast<size_t>(k0) + 1];
  _pathSpeed = (b - a) / BotPlanner::kStep;
  return a * (1 - f) + b * f + _aimError;
}

// The skill's two faults, redrawn from the bot's own generator: how many
// frames late it acts (0 for a perfect player, up to about 0.3 s for a weak
// one, a little uneven), and a steering error that wanders within
// +-(1 - skill) x 0.45 units.
void AutoplayBot::UpdateSkillNoise() {
  const float now = Engine::Time::time();
  const float weakness = 1 - _skill;
  if (now >= _nextNoiseTime) {
    _nextNoiseTime = now + _rng.Range(0.3f, 0.7f);
    const int base = static_cast<int>(std::lround(weakness * 16));
    const int jitter = static_cast<int>(std::lround(weakness * 4));
    _reactionFrames = std::min(kMemory - 1, base + (jitter > 0 ? _rng.Range(0, jitter + 1) : 0));
    _aimErrorGoal = weakness * 0.45f * _rng.Range(-1.0f, 1.0f);
  }
  // Drifts, not jumps: a hand's error, not a twitch.
  _aimError += (_aimErrorGoal - _aimError) * std::min(1.0f, Engine::Time::deltaTime() * 4);
}

void AutoplayBot::Update() {
  const float now = Engine::Time::unscaledTime();
  if (_finger == Finger::Clicking) {
    Engine::Input::QueueRelease(_fingerPos);
    _finger = Finger::Up;
    _nextClickTime = now + _clickInterval;
    return;
  }
  const GameController* game = BaseCore::Controllers::Game.Get();
  const Player* player = BaseCore::Controllers::Player.Get();
  const bool driving = game && game->IsGameStarted() && !game->IsGamePause() && player && player->IsActive();
  if (driving) {
    _wasDriving = true;
    UpdateSkillNoise();
    Steer();
    return;
  }
  if (_wasDriving && player && !player->IsActive()) LogLoss(*player);
  _wasDriving = false;
  _stored = 0;  // a new run starts with nothing remembered
  if (_finger == Finger::Steering) ReleaseSteering();
  if (now >= _nextClickTime && TryClickButton()) _finger = Finger::Clicking;
}

// What the bot had in mind when the run was lost: read together with the
// obstacle's own "Run lost to" line (--log-level debug).
void AutoplayBot::LogLoss(const Player& player) const {
  const Engine::Vec3 at = player.BodyTransform()->position();
  char line[256];
  std::snprintf(line, sizeof line,
                "Bot lost at x %.2f z %.2f (skill %.2f, %d frames late): plan cost %.0f%s, path x %.2f %.2f %.2f %.2f",
                at.x, at.z, _skill, _reactionFrames, _planner.PathCost(),
                _planner.PathCost() >= BotPlanner::kHard ? " (no way past)" : "", _planner.PathX(1), _planner.PathX(5),
                _planner.PathX(10), _planner.PathX(20));
  Engine::Log::Debug(line);
  if (Engine::Log::Level() > Engine::LogLevel::Debug) return;
  for (int i = 0; i < _planner.HazardCount(); ++i) {
    const BotPlanner::Hazard& h = const_cast<BotPlanner&>(_planner).HazardAt(i);
    if (h.z1 < at.z - 3 || h.z0 > at.z + 6) continue;
    std::snprintf(line, sizeof line, "  hazard x %.2f..%.2f z %.2f..%.2f v %.1f %.1f sweep %d cost %.0f", h.x0, h.x1,
                  h.z0, h.z1, h.vx, h.vz, h.sweep, h.cost);
    Engine::Log::Debug(line);
  }
}

static bool Clickable(const Engine::PointerHandler* handler) {
  if (const auto* button = dynamic_cast<const Engine::Button*>(handler)) return button->IsInteractable();
  if (const auto* blob = dynamic_cast<const BlobButton*>(handler))
    return blob->enableInputs && blob->GroupsAllowInteraction();
  return false;
}

// On the power-up choice the bot takes a gun before anything else, so that
// the vehicle's weapons grow; the first card when no gun is offered.
// A vehicle without a shield takes one when offered: the track's sentries
// shoot, and a run should show the shield taking their shots.
static Engine::GameObject* ShieldOffer(const SelectPowerUp* select) {
  const Player* player = BaseCore::Controllers::Player.Get();
  if (!player || player->HasShield()) return nullptr;
  const auto& offers = select->Offers();
  for (size_t i = 0; i < offers.size() && i < select->_cards.size(); ++i)
    if (offers[i]->Type() == BaseCore::BonusType::Shield) return select->_cards[i].Get();
  return nullptr;
}

static Engine::GameObject* PreferredOffer(Engine::GameObject* card) {
  const SelectPowerUp* select = BaseCore::Controllers::SelectPowerUp.Get();
  if (!card || !select || !select->IsShown() || select->_cards.empty() || select->_cards[0].Get() != card) return card;
  if (Engine::GameObject* shield = ShieldOffer(select)) return shield;
  const auto& offers = select->Offers();
  for (size_t i = 0; i < offers.size() && i < select->_cards.size(); ++i) {
    const BaseCore::BonusType type = offers[i]->Type();
    if (type == BaseCore::BonusType::FrontShot || type == BaseCore::BonusType::SideShot ||
        type == BaseCore::BonusType::Drons || type == BaseCore::BonusType::Laser)
      if (Engine::GameObject* gun = select->_cards[i].Get()) return gun;
  }
  return card;
}

int AutoplayBot::CheapestAffordable(const float* prices, int count, double bank) {
  int best = -1;
  for (int i = 0; i < count; ++i)
    if (std::isfinite(prices[i]) && prices[i] >= 0 && prices[i] <= bank && (best < 0 || prices[i] < prices[best]))
      best = i;
  return best;
}

// The upgrade pop-up's buy button the bot should press now: that of the
// cheapest upgrade the bank covers. Null when none is affordable (or no
// pop-up is there).
Engine::GameObject* AutoplayBot::UpgradeToBuy() const {
  Engine::Scene* scene = Engine::Scene::Current();
  Engine::GameObject* card = scene && !_upgradeCard.empty() ? scene->Find(_upgradeCard) : nullptr;
  if (!card) return nullptr;
  constexpr int kMaxUpgrades = 8;
  float prices[kMaxUpgrades];
  Engine::GameObject* buys[kMaxUpgrades];
  int count = 0;
  double bank = 0;
  for (Engine::Transform* child : card->transform()->children()) {
    const auto* upgrade = child->gameObject()->GetComponent<UpgradeButton>();
    if (!upgrade || !upgrade->_upgrade || !upgrade->_currency || count == kMaxUpgrades) continue;
    Engine::GameObject* buy = child->gameObject()->FindChild("Buy");
    if (!buy) continue;
    bank = upgrade->_currency->Count();
    prices[count] = upgrade->_upgrade->Price();
    buys[count++] = buy;
  }
  const int pick = CheapestAffordable(prices, count, bank);
  return pick >= 0 ? buys[pick] : nullptr;
}

bool AutoplayBot::Press(Engine::GameObject* go) {
  // The game's own buttons are springy BlobButtons; plain Buttons count too.
  Engine::PointerHandler* button = go ? go->GetComponent<Engine::PointerHandler>() : nullptr;
  if (!button || !button->isActiveAndEnabled() || !Clickable(button)) return false;
  const auto* rect = button->gameObject()->GetComponent<Engine::RectTransform>();
  if (!rect) return false;
  Engine::Vec2 corners[4];
  rect->GetWorldCorners(corners);
  _fingerPos = (corners[0] + corners[2]) * 0.5f;
  Engine::Input::QueuePress(_fingerPos);
  ++_clicks;
  return true;
}

bool AutoplayBot::TryClickButton() {
  Engine::Scene* scene = Engine::Scene::Current();
  if (!scene) return false;
  // In the menu, before playing, the bank goes on upgrades as a player's
  // would: open the pop-up when the cheapest upgrade is affordable, buy the
  // cheapest affordable one through its own buy button while any is, then
  // close the pop-up.
  Engine::GameObject* close = _upgradeClose.empty() ? nullptr : scene->Find(_upgradeClose);
  if (close && close->activeInHierarchy()) {
    if (Press(UpgradeToBuy())) return true;
    return Press(close);
  }
  Engine::GameObject* open = _upgradeOpen.empty() ? nullptr : scene->Find(_upgradeOpen);
  if (open && open->activeInHierarchy() && UpgradeToBuy() && Press(open)) return true;
  for (const std::string& path : _buttons)
    if (Press(PreferredOffer(scene->Find(path)))) return true;
  return false;
}

void AutoplayBot::Steer() {
  const Player* player = BaseCore::Controllers::Player.Get();
  const BaseCore::MyInput* input = BaseCore::Controllers::MyInput.Get();
  const float width = static_cast<float>(Engine::Screen::width());
  const float height = static_cast<float>(Engine::Screen::height());
  const CameraController* camera = BaseCore::Controllers::Camera.Get();
  const float controlMult = camera ? camera->ControlMult() : 1.0f;
  // World units of sideways travel per pixel of drag, through the input's scaling.
  const float perPixel = (input ? input->Sensitive : 0.01f) * controlMult * (width > 0 ? 1080.0f / width : 1.0f);
  const float x = player->BodyTransform()->position().x;
  if (_finger != Finger::Steering) {
    // Press in the lower part of the screen, clear of the play panel's
    // buttons, where the finger would be if the middle of the screen were
    // the middle of the track: the whole track is then within reach of
    // one drag and the finger need not lift at a bad moment.
    const float px = perPixel > 0 ? width * 0.5f + x / perPixel : width * 0.5f;
    _fingerPos = Engine::Vec2(Engine::Clamp(px, width * 0.1f, width * 0.9f), height * 0.3f);
    Engine::Input::QueuePress(_fingerPos);
    _finger = Finger::Steering;
    return;
  }
  _pathSpeed = 0;
  const float target = ChooseTargetX(x, Engine::Time::time());
  // The path's own speed, plus a pull back onto it.
  // The pull is tuned for 60 Hz frames, where a drag reaches the vehicle a
  // couple of frames later. Longer frames make that lag longer in time: pull
  // from where the vehicle will be after the extra lag, or the pull
  // overshoots and swings (and at 20 fps grows without end).
  const float ahead =
      x + player->SideSpeed() * _inputLag * std::max(0.0f, Toolbox::Ticks(Engine::Time::deltaTime()) - 1.0f);
  const float sideSpeed = Engine::Clamp(_pathSpeed + (target - ahead) * _steerGain, -_maxSideSpeed, _maxSideSpeed);
  const float dt = Engine::Time::deltaTime();
  if (perPixel <= 0 || dt <= 0) return;
  float dx = sideSpeed * dt / perPixel;
  // Near a screen edge, lift and press again.
  if (_fingerPos.x + dx < width * 0.03f || _fingerPos.x + dx > width * 0.97f) {
    ReleaseSteering();
    return;
  }
  _fingerPos.x += dx;
  Engine::Input::QueueMove(_fingerPos);
}

void AutoplayBot::ReleaseSteering() {
  Engine::Input::QueueRelease(_fingerPos);
  _finger = Finger::Up;
}

}  // namespace Game
