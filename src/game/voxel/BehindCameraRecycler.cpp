/*
 * Clears away children that the main camera has passed. Update calls RecycleNow at a frame
 * interval; it measures along the camera's flattened forward axis and returns how many children it
 * handed back.
 */
#include "game/voxel/BehindCameraRecycler.h"

#include "common/RixPool.h"
#include "engine/GameObject.h"
#include "engine/ScratchVector.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"

CD_REGISTER_COMPONENT(BehindCameraRecycler);

void BehindCameraRecycler::Update() {
  // Zero or less becomes 1, a pass on each frame, which avoids a modulo by zero.
  const int every = _checkEveryFrames > 0 ? _checkEveryFrames : 1;
  if (Engine::Time::frameCount() % every == 0) RecycleNow();
}

int BehindCameraRecycler::RecycleNow() {
  const Engine::Camera* camera = Engine::Camera::main();
  if (!camera) return 0;
  const Engine::Transform* eye = camera->transform();
  Engine::Vec3 forward = eye->forward();
  forward.y = 0;
  if (glm::length(forward) < 1e-4f) forward = Engine::Vec3(0, 0, 1);  // looking straight down: the track's way
  forward = glm::normalize(forward);
  const Engine::Vec3 from = eye->position();
  // Returning takes a child off this parent: collect first.
  Engine::ScratchVector<Engine::GameObject*, BehindCameraRecycler> behind;
  for (Engine::Transform* child : transform()->children()) {
    Engine::GameObject* go = child->gameObject();
    if (go->IsPendingDestroy()) continue;
    // Sideways distance does not count. With the default 8, a child 9 behind gives -9 and goes;
    // one at exactly 8 stays.
    if (glm::dot(child->position() - from, forward) < -_distanceBehind) behind->push_back(go);
  }
  for (Engine::GameObject* go : *behind) SimplePool::RixPool::ReturnObject(go);
  return static_cast<int>(behind->size());
}
