#include "game/voxel/CubesCleaner.h"

#include <algorithm>

#include "common/RixPool.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"

CD_REGISTER_COMPONENT(CubesCleaner);

void CubesCleaner::Awake() { _parent = transform(); }

void CubesCleaner::Update() {
  if (_checkTime <= _checkPeriod) {
    _checkTime += Engine::Time::unscaledDeltaTime();
    return;
  }
  _checkTime = 0;
  Engine::Transform* parent = _parent.Get();
  if (!parent) return;
  const size_t n = parent->children().size();
  if (_minCount <= 0 || n <= static_cast<size_t>(_minCount)) return;
  const int budget =
      static_cast<int>(static_cast<float>(n) / static_cast<float>(_minCount) * static_cast<float>(_clearPerFrameMin));
  int handled = 0;
  // By index over the live list: a returned cube leaves it, so the walk
  // stays on the same index.
  for (size_t i = 0; i < parent->children().size() && handled < budget;) {
    Engine::Transform* cube = parent->children()[i];
    const float x = cube->localScale().x;
    if (x >= _maxScale) {
      ++i;
      continue;
    }
    if (x < _scaleStep) {
      SimplePool::RixPool::ReturnObject(cube->gameObject());
      // A cube the pool did not make is destroyed at the end of the frame
      // and stays in the list until then.
      if (i < parent->children().size() && parent->children()[i] == cube) ++i;
    } else {
      cube->SetLocalScale(Engine::Vec3(std::max(x - _scaleStep, 0.0f)));
      ++i;
    }
    ++handled;
  }
}
