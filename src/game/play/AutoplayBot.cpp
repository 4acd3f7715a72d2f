#include "game/play/AutoplayBot.h"

#include <algorithm>

#include <cmath>

#include "core/Controllers.h"
#include "core/MyInput.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/Button.h"
#include "ui/BlobButton.h"
#include "engine/ui/RectTransform.h"
#include "game/play/CameraController.h"
#include "engine/physics/Collider.h"
#include "game/play/GameController.h"
#include "game/blocks/Block3D.h"
#include "game/shooting/SelectPowerUp.h"
#include "game/blocks/BonusLine.h"
#include "game/blocks/Conveyor.h"
#include "game/boss/MovingObstacle.h"
#include "game/play/Obstacle.h"
#include "game/play/Player.h"
#include "game/boss/BossAI.h"
#include "game/play/Level.h"
#include "game/shooting/Bullet.h"

namespace Game {

CD_REGISTER_COMPONENT(AutoplayBot);

void AutoplayBot::Reflect(Engine::ClassBuilder<AutoplayBot>& b) {
  b.Field("_buttons", &AutoplayBot::_buttons)
      .Field("_clickInterval", &AutoplayBot::_clickInterval)
      .Field("_steerGain", &AutoplayBot::_steerGain)
      .Field("_maxSideSpeed", &AutoplayBot::_maxSideSpeed)
      .Field("_laneHalfWidth", &AutoplayBot::_laneHalfWidth);
}

void AutoplayBot::Awake() {
  const Engine::Runtime* rt = Engine::Runtime::Current();
  if (!rt || !rt->options().autoplay) SetEnabled(false);
}

void AutoplayBot::RefreshObstacles() {
  _obstacles.clear();
  _gates.clear();
  _blocks.clear();
  Engine::Scene* scene = Engine::Scene::Current();
  const Player* player = BaseCore::Controllers::Player.Get();
  if (!scene || !player) return;
  const Engine::Vec3 at = player->BodyTransform()->position();
  const float forward = std::max(1.0f, player->PlayerSettings().speed);
  for (Obstacle* o : scene->FindObjectsOfType<Obstacle>()) {
    const auto* box = o->gameObject()->GetComponent<Engine::BoxCollider>();
    // A broken block keeps its object for a second with its trigger off.
    if (!box || !box->isActiveAndEnabled()) continue;
    const Engine::Bounds b = box->bounds();
    if (b.center.z < at.z - 2 || b.center.z > at.z + std::max(_lookAhead, _aimAhead) + 2) continue;
    const Block3D* block = o->gameObject()->GetComponentInParent<Block3D>();
    Span span{b.center.z, b.center.x - b.extents.x, b.center.x + b.extents.x, block != nullptr};
    if (block) _blocks.push_back({b.center.x, b.center.z, block->CurrentHP()});
    // A moving one is avoided wherever it can be, not where it is now.
    if (const auto* mover = o->GetComponentInParent<MovingObstacle>())
      mover->ReachX(b.center, b.extents, span.minX, span.maxX);
    // A block on a belt: where it will be when the vehicle gets there (the
    // belt stands still once the vehicle is on it), and where it is now.
    if (const auto* belt = o->GetComponentInParent<Conveyor>()) {
      const float t = std::max(0.0f, (b.center.z - 0.5f - at.z) / forward);
      const float dx = belt->MoveDir().x * belt->_speed * t;
      span.minX = std::min(span.minX, span.minX + dx);
      span.maxX = std::max(span.maxX, span.maxX + dx);
    }
    _obstacles.push_back(span);
  }
  // Where a belt's fresh block appears when the front one leaves: keep off
  // that spot, the block is there from one frame to the next.
  for (Conveyor* belt : scene->FindObjectsOfType<Conveyor>()) {
    const float bz = belt->transform()->position().z;
    if (belt->LineCells().empty() || bz < at.z - 2 || bz > at.z + _lookAhead + 2) continue;
    const float n = static_cast<float>(belt->LineCells().size());
    const float x = (belt->EndPosition() + belt->MoveDir() * (-1.0f - belt->_step * n)).x;
    _obstacles.push_back({bz, x - 0.55f, x + 0.55f, true});
  }
  for (BonusTrigger* gate : scene->FindObjectsOfType<BonusTrigger>())
    if (gate->BoundController()) {
      const Engine::Vec3 p = gate->transform()->position();
      if (p.z > at.z - 1 && p.z < at.z + _lookAhead) _gates.push_back({p.z, p.x, p.x, false});
    }
  std::sort(_obstacles.begin(), _obstacles.end(),
            [](const Span& a, const Span& b) { return a.z != b.z ? a.z < b.z : a.minX < b.minX; });
}


// The x ranges where the vehicle's centre clears every obstacle of the row
// at `rowZ` (those close enough along the track to touch the vehicle while
// it passes the row), within the track.
void AutoplayBot::FreeRanges(float rowZ, bool blocksCount, std::vector<Range>& out) const {
  out.clear();
  const float lo = -_laneHalfWidth - 0.45f, hi = _laneHalfWidth + 0.45f;
  out.push_back({lo, hi});
  for (const Span& s : _obstacles) {
    if (s.z < rowZ - 0.1f || s.z > rowZ + _rowDepth || (s.block && !blocksCount)) continue;
    const float a = s.minX - _clearance, b = s.maxX + _clearance;
    // Cut [a, b] out of every range.
    const size_t n = out.size();
    for (size_t i = 0; i < n; ++i) {
      Range r = out[i];
      if (b <= r.lo || a >= r.hi) continue;
      out[i] = {r.lo, std::min(r.hi, a)};
      if (b < r.hi) out.push_back({b, r.hi});
    }
    out.erase(std::remove_if(out.begin(), out.end(), [](const Range& r) { return r.hi - r.lo <= 0.02f; }),
              out.end());
  }
}

// The point of the row's free ranges that is cheapest: near `want`, and
// (for the nearest row) near where the vehicle is. False when none is free.
bool AutoplayBot::BestInRow(float rowZ, float want, float from, float fromWeight, float& out) {
  FreeRanges(rowZ, true, _ranges);
  // No way past: a way where only blocks stand, to shoot through.
  if (_ranges.empty()) FreeRanges(rowZ, false, _ranges);
  float bestCost = 1e9f;
  bool found = false;
  for (const Range& r : _ranges) {
    const float lo = r.lo + 0.05f, hi = std::max(lo, r.hi - 0.05f);
    // Within the range, head for the middle of a narrow one.
    const float x = hi - lo < 1.0f ? (lo + hi) * 0.5f : Engine::Clamp(want, lo + 0.3f, hi - 0.3f);
    const float cost = std::fabs(x - from) * fromWeight + std::fabs(x - want);
    if (cost < bestCost) {
      bestCost = cost;
      out = x;
      found = true;
    }
  }
  return found;
}

bool AutoplayBot::BossFightTargetX(float playerX, float& out) {
  const Level* level = BaseCore::Controllers::Level.Get();
  const BossAI* boss = level ? level->BossOnLevel() : nullptr;
  const Player* player = BaseCore::Controllers::Player.Get();
  if (!boss || !boss->IsAlive() || !player) return false;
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
  const Engine::Vec3 at = player->BodyTransform()->position();
  const float speed = player->PlayerSettings().speed;
  _avoid.clear();
  // Enemy bullets that reach the vehicle within the next 1.4 s, where they will be then.
  if (const BulletsController* bullets = BaseCore::Controllers::Bullets.Get()) {
    for (const Engine::Ref<Bullet>& ref : bullets->ActiveBullets()) {
      const Bullet* b = ref.Get();
      if (!b || b->Type != BaseCore::BulletType::Enemy) continue;
      const Engine::Vec3 p = b->transform()->position();
      const float closing = speed - b->Velocity.z;
      if (closing <= 0.1f || p.z < at.z - 0.8f) continue;
      const float t = (p.z - at.z) / closing;
      if (t > 1.4f) continue;
      const float x = p.x + b->Velocity.x * t;
      _avoid.push_back({x - _clearance - 0.4f, x + _clearance + 0.4f});
    }
  }
  // Thorns left behind by the boss, from just behind the vehicle's nose to 7 ahead.
  for (const Target& t : _blocks) {
    if (t.z < at.z - 1.2f || t.z > at.z + 7) continue;
    bool onBoss = false;
    for (const Engine::Ref<Block3D>& ref : boss->Blocks())
      if (ref.Get() && std::fabs(ref->transform()->position().x - t.x) < 0.01f &&
          std::fabs(ref->transform()->position().z - t.z) < 0.3f)
        onBoss = true;
    if (!onBoss) _avoid.push_back({t.x - 0.5f - _clearance - 0.2f, t.x + 0.5f + _clearance + 0.2f});
  }
  // The point nearest the wanted x outside every range to avoid.
  const float lo = -_laneHalfWidth - 0.45f, hi = _laneHalfWidth + 0.45f;
  auto blocked = [&](float x) {
    for (const Range& r : _avoid)
      if (x > r.lo && x < r.hi) return true;
    return false;
  };
  float best = playerX;
  float bestDist = 1e30f;
  auto consider = [&](float x) {
    x = Engine::Clamp(x, lo, hi);
    if (blocked(x)) return;
    // Staying near the vehicle matters too: a far dodge comes too late.
    const float d = std::fabs(x - want) + 0.5f * std::fabs(x - playerX);
    if (d < bestDist) {
      bestDist = d;
      best = x;
    }
  };
  consider(want);
  for (const Range& r : _avoid) {
    consider(r.lo - 0.05f);
    consider(r.hi + 0.05f);
  }
  out = best;
  return true;
}

float AutoplayBot::ChooseTargetX(float playerX, float time) {
  if (float boss = 0; BossFightTargetX(playerX, boss)) return boss;
  // A slow weave across the track: sweeps the blocks of every lane.
  float target = std::sin(time * 0.6f) * _laneHalfWidth;
  const Player* player = BaseCore::Controllers::Player.Get();
  if (!player) return target;
  const float z = player->BodyTransform()->position().z;
  // The next rows ahead (until each is behind the vehicle's tail), nearest
  // first; block rows count from as far as the guns reach on screen.
  float rows[3];
  bool blockRow[3] = {true, true, true};
  int rowCount = 0;
  for (const Span& s : _obstacles) {  // sorted by z
    if (s.z <= z - 1.5f || s.z >= z + (s.block ? _aimAhead : _lookAhead)) continue;
    if (rowCount > 0 && s.z <= rows[rowCount - 1] + _rowDepth) {
      blockRow[rowCount - 1] = blockRow[rowCount - 1] && s.block;
      continue;
    }
    if (rowCount == 3) break;
    rows[rowCount] = s.z;
    blockRow[rowCount++] = s.block;
  }
  // An offered bonus gate before the second row: drive through the one nearest the vehicle.
  const Span* gate = nullptr;
  for (const Span& g : _gates)
    if ((rowCount < 2 || g.z < rows[1]) && (!gate || std::fabs(g.minX - playerX) < std::fabs(gate->minX - playerX)))
      gate = &g;
  if (gate) target = gate->minX;
  if (!gate && rowCount > 0 && blockRow[0] && rows[0] - z > _aimUntil) {
    // Line up with the row's block quickest to break while there is time: a
    // unit of sideways travel counts as two hit points.
    float best = target, bestCost = 1e30f;
    for (const Target& b : _blocks) {
      const float cost = b.hp + 2 * std::fabs(b.x - playerX);
      if (b.z >= rows[0] - 0.1f && b.z <= rows[0] + _rowDepth && cost < bestCost) {
        bestCost = cost;
        best = b.x;
      }
    }
    return best;
  }
  // Plan from the far row back to the near one, so the vehicle is already
  // in the right place for the next gap when it leaves this one.
  float want = target;
  for (int k = rowCount - 1; k >= 0; --k) {
    float x = want;
    const bool nearest = k == 0;
    if (BestInRow(rows[k], want, playerX, nearest ? 2.0f : 0.0f, x)) want = x;
    else if (nearest) return playerX;  // walled in: hold the line
  }
  return want;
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
  if (driving && now >= _nextObstacleScan) {
    RefreshObstacles();
    _nextObstacleScan = now + 0.1f;
  }
  if (driving) {
    Steer();
    return;
  }
  if (_finger == Finger::Steering) ReleaseSteering();
  if (now >= _nextClickTime && TryClickButton()) _finger = Finger::Clicking;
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

bool AutoplayBot::TryClickButton() {
  Engine::Scene* scene = Engine::Scene::Current();
  for (const std::string& path : _buttons) {
    Engine::GameObject* go = PreferredOffer(scene ? scene->Find(path) : nullptr);
    // The game's own buttons are springy BlobButtons; plain Buttons count too.
    Engine::PointerHandler* button = go ? go->GetComponent<Engine::PointerHandler>() : nullptr;
    if (!button || !button->isActiveAndEnabled() || !Clickable(button)) continue;
    const auto* rect = button->gameObject()->GetComponent<Engine::RectTransform>();
    if (!rect) continue;
    Engine::Vec2 corners[4];
    rect->GetWorldCorners(corners);
    _fingerPos = (corners[0] + corners[2]) * 0.5f;
    Engine::Input::QueuePress(_fingerPos);
    ++_clicks;
    return true;
  }
  return false;
}

void AutoplayBot::Steer() {
  const Player* player = BaseCore::Controllers::Player.Get();
  const BaseCore::MyInput* input = BaseCore::Controllers::MyInput.Get();
  const float width = static_cast<float>(Engine::Screen::width());
  const float height = static_cast<float>(Engine::Screen::height());
  if (_finger != Finger::Steering) {
    // Press in the lower middle of the screen, clear of the play panel's buttons.
    _fingerPos = Engine::Vec2(width * 0.5f, height * 0.3f);
    Engine::Input::QueuePress(_fingerPos);
    _finger = Finger::Steering;
    return;
  }
  const float x = player->BodyTransform()->position().x;
  const float target = ChooseTargetX(x, Engine::Time::time());
  const float sideSpeed = Engine::Clamp(( target - x) * _steerGain, -_maxSideSpeed, _maxSideSpeed);
  // Pixels that give this speed through the input's scaling: the vehicle's
  // side speed follows offset / frame time.
  const float dt = Engine::Time::deltaTime();
  const CameraController* camera = BaseCore::Controllers::Camera.Get();
  const float controlMult = camera ? camera->ControlMult() : 1.0f;
  const float perPixel = (input ? input->Sensitive : 0.01f) * controlMult *
                         (width > 0 ? 1080.0f / width : 1.0f);
  if (perPixel <= 0 || dt <= 0) return;
  float dx = sideSpeed * dt / perPixel;
  // Near a screen edge, lift and press again in the middle.
  if (_fingerPos.x + dx < width * 0.05f || _fingerPos.x + dx > width * 0.95f) {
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
