/*
 * Spreads cube spawns over frames and limits how many keep moving. Spawn queues a request and
 * Drain brings out as many as the frame's budget allows; Update drains what is left over in later
 * frames. Each cube with a Rigidbody then enters _awake, which LateUpdate compacts and cuts to the
 * cap. SpawnNow works without an instance, so BlockSplitter can also use it directly.
 */
#include "game/voxel/CubesBudget.h"

#include <algorithm>

#include "common/RixPool.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderers.h"
#include "game/voxel/BlockSplitter.h"

CD_REGISTER_COMPONENT(CubesBudget);

bool CubesBudget::ValidateData(std::string& field, std::string& problem) const {
  // With 0 here TakeBudget would refuse every request and the queue would never empty.
  if (_activationsPerFrame < 1) {
    field = "_activationsPerFrame";
    problem = "must be at least 1 (cubes brought out per frame)";
    return false;
  }
  if (_maxAwake < 1) {
    field = "_maxAwake";
    problem = "must be at least 1 (loose cubes moving at once)";
    return false;
  }
  if (_restTime < 0) {
    field = "_restTime";
    problem = "must not be negative (seconds)";
    return false;
  }
  return true;
}

CubesBudget* CubesBudget::On(Engine::Transform* parent) {
  return parent ? parent->gameObject()->GetComponent<CubesBudget>() : nullptr;
}

// Placed and scaled while still inactive if it comes from the pool, then woken. A cube without a
// renderer or a body is still returned, just untinted or unpushed.
Engine::GameObject* CubesBudget::SpawnNow(const CubeSpawn& s, Engine::Transform* parent) {
  Engine::GameObject* go = SimplePool::RixPool::GetObject(s.cubeTemplate, s.position, s.rotation, parent);
  go->transform()->SetLocalScale(s.scale);
  go->SetActive(true);
  BlockSplitter::SetColor(go->GetComponent<Engine::MeshRenderer>(), s.color);
  if (Engine::Rigidbody* body = go->GetComponent<Engine::Rigidbody>()) {
    // A reused body may still carry speed from its last life, which would add to the push.
    body->SetVelocity(Engine::Vec3(0.0f));
    body->AddExplosionForce(s.force, s.point, s.radius);
  }
  return go;
}

// The count starts afresh on the first request of a new frame, so calls from Spawn and Update
// share one budget.
bool CubesBudget::TakeBudget() {
  const int64_t frame = Engine::Time::frameCount();
  if (frame != _frame) {
    _frame = frame;
    _used = 0;
  }
  if (_used >= _activationsPerFrame) return false;
  ++_used;
  return true;
}

void CubesBudget::Spawn(const CubeSpawn& spawn) {
  // Queued even when budget is left, so a new cube cannot overtake those already waiting.
  _queue.push(spawn);
  Drain();
}

void CubesBudget::Drain() {
  Engine::Transform* parent = transform();
  // The queue is tested first so that an empty one uses up no budget. At 300 a frame, 1000 cubes
  // come out as 300, 300, 300 and 100.
  while (!_queue.empty() && TakeBudget()) {
    const CubeSpawn spawn = _queue.pop();
    Engine::GameObject* go = SpawnNow(spawn, parent);
    // Read after SpawnNow has enabled the body, so the count belongs to this life.
    if (Engine::Rigidbody* body = go->GetComponent<Engine::Rigidbody>()) _awake.push_back({body, body->enableCount()});
  }
}

// Cubes already out stay in the scene; they just stop counting towards the cap.
void CubesBudget::Clear() {
  while (!_queue.empty()) _queue.pop();
  _awake.clear();
}

// The moving list holds at most the cap and one frame's cubes before it is
// trimmed: sized for that now, so a big burst does not grow it in play.
void CubesBudget::Awake() {
  _awake.reserve(static_cast<size_t>(std::max(_maxAwake, 1)) + static_cast<size_t>(std::max(_activationsPerFrame, 1)));
}

void CubesBudget::Update() { Drain(); }

void CubesBudget::LateUpdate() {
  // Drop what has stopped (asleep, back in the pool, in another life), then
  // stop the oldest of what is over the cap.
  size_t kept = 0;
  // Compacts in place and keeps the order, so the oldest stay in front for the cut below. A reused
  // body has a new enable count, which drops its old entry and keeps the new one.
  for (const Moving& m : _awake) {
    Engine::Rigidbody* body = m.body.Get();
    if (!body || !body->isActiveAndEnabled() || body->enableCount() != m.life || body->IsSleeping()) continue;
    _awake[kept++] = m;
  }
  _awake.resize(kept);
  const size_t cap = static_cast<size_t>(_maxAwake);
  if (_awake.size() <= cap) return;
  // With 850 moving and a cap of 800, the first 50 are stopped.
  const size_t excess = _awake.size() - cap;
  for (size_t i = 0; i < excess; ++i) {
    Engine::Rigidbody* body = _awake[i].body.Get();
    if (body->restingTime() >= _restTime) body->Sleep();
    else SimplePool::RixPool::ReturnObject(body->gameObject());
  }
  _awake.erase(_awake.begin(), _awake.begin() + static_cast<long>(excess));
}
