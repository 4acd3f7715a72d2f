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
#include "game/boss/MovingObstacle.h"
#include "game/play/Obstacle.h"
#include "game/play/Player.h"
#include "game/blocks/Block3D.h"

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
  Engine::Scene* scene = Engine::Scene::Current();
  if (!scene) return;
  _blocks.clear();
  for (Obstacle* o : scene->FindObjectsOfType<Obstacle>()) {
    const auto* box = o->gameObject()->GetComponent<Engine::BoxCollider>();
    // A broken block keeps its object for a second with its trigger off.
    if (!box || !box->isActiveAndEnabled()) continue;
    const Engine::Bounds b = box->bounds();
    const Block3D* block = o->gameObject()->GetComponentInParent<Block3D>();
    Span span{b.center.z, b.center.x - b.extents.x, b.center.x + b.extents.x, block != nullptr};
    // A moving one is avoided wherever it can be, not where it is now.
    if (const auto* mover = o->GetComponentInParent<MovingObstacle>())
      mover->ReachX(b.center, b.extents, span.minX, span.maxX);
    _obstacles.push_back(span);
    if (block) _blocks.push_back({b.center.x, b.center.z, block->CurrentHP()});
  }
  // A row of blocks is many obstacles side by side: dodge the row as one,
  // joining neighbours in a row that leave no gap the vehicle fits through.
  std::sort(_obstacles.begin(), _obstacles.end(),
            [](const Span& a, const Span& b) { return a.z != b.z ? a.z < b.z : a.minX < b.minX; });
  size_t out = 0;
  for (size_t i = 0; i < _obstacles.size(); ++i) {
    Span& last = _obstacles[out];
    const Span& s = _obstacles[i];
    if (i > 0 && std::fabs(s.z - last.z) < 0.75f && s.minX - last.maxX < 2 * _clearance) {
      last.minX = std::min(last.minX, s.minX);
      last.maxX = std::max(last.maxX, s.maxX);
      last.z = std::min(last.z, s.z);
      last.block = last.block && s.block;
    } else {
      _obstacles[i > 0 ? ++out : out] = s;
    }
  }
  if (!_obstacles.empty()) _obstacles.resize(out + 1);
}

float AutoplayBot::ChooseTargetX(float playerX, float time) {
  // A slow weave across the track: sweeps the blocks of every lane.
  float target = std::sin(time * 0.6f) * _laneHalfWidth;
  const Player* player = BaseCore::Controllers::Player.Get();
  if (!player) return target;
  const float z = player->BodyTransform()->position().z;
  const Span* nearest = nullptr;
  for (const Span& s : _obstacles)
    // Until it is behind the vehicle's tail, not just past its centre; block
    // rows count from as far as the guns reach on screen.
    if (s.z > z - 1.5f && s.z < z + (s.block ? _aimAhead : _lookAhead) && (!nearest || s.z < nearest->z))
      nearest = &s;
  if (!nearest) return target;
  if (nearest->block && nearest->z - z > _aimUntil) {
    // Line up with the row's block quickest to break while there is time: a
    // unit of sideways travel counts as two hit points.
    float best = target, bestCost = 1e30f;
    for (const Target& b : _blocks) {
      const float cost = b.hp + 2 * std::fabs(b.x - playerX);
      if (std::fabs(b.z - nearest->z) < 0.75f && cost < bestCost) {
        bestCost = cost;
        best = b.x;
      }
    }
    return best;
  }
  const float left = nearest->minX - _clearance, right = nearest->maxX + _clearance;
  if (target > left && target < right) {
    // Pass on the side with more room, or the nearer one when both fit.
    const float roomLeft = left + _laneHalfWidth + 0.6f, roomRight = _laneHalfWidth + 0.6f - right;
    if (roomLeft <= 0 && roomRight <= 0) return target;
    if (roomLeft > 0 && (roomRight <= 0 || std::fabs(playerX - left) < std::fabs(playerX - right)))
      target = left - 0.2f;
    else
      target = right + 0.2f;
  }
  return target;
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
    _nextObstacleScan = now + 0.5f;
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

bool AutoplayBot::TryClickButton() {
  Engine::Scene* scene = Engine::Scene::Current();
  for (const std::string& path : _buttons) {
    Engine::GameObject* go = scene ? scene->Find(path) : nullptr;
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
