#pragma once
// Keeps bursts of loose cubes cheap. On the cubes' parent, beside the
// cleaner; BlockSplitter hands it every cube of a burst.
//
// - At most _activationsPerFrame cubes come out of the pool in one frame;
//   the rest of a big burst (several blocks breaking at once) waits in a
//   queue, in order, and comes out in the next frames, each at its record's
//   place with its own push.
// - At most _maxAwake of the cubes it brought out move at once. Past that,
//   the oldest moving ones stop early: put to sleep where they are when
//   they have been slow for _restTime (they have landed), otherwise back to
//   the pool.
//
// Without one on the parent (tests, demos) a burst comes out at once.
#include "common/RingQueue.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Reflection.h"
#include "engine/Template.h"

namespace Engine {
class Rigidbody;
class Transform;
}  // namespace Engine

// One loose cube of a burst, as the splitter decided it.
struct CubeSpawn {
  Engine::TemplateRef cubeTemplate;
  Engine::Vec3 position{0.0f};
  Engine::Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  Engine::Vec3 scale{1.0f};
  Engine::Color color{1.0f, 1.0f, 1.0f, 1.0f};
  Engine::Vec3 point{0.0f};  // the explosion's centre
  float force = 0;           // explosion force (already scaled for the cube's mass)
  float radius = 0;
};

class CubesBudget : public Engine::Component {
 public:
  int _activationsPerFrame = 300;
  int _maxAwake = 800;
  float _restTime = 0.2f;

  // The budget on a cubes' parent, or null.
  static CubesBudget* On(Engine::Transform* parent);
  // Takes a cube from the pool under `parent` now: placed, tinted, pushed.
  static Engine::GameObject* SpawnNow(const CubeSpawn& spawn, Engine::Transform* parent);

  // Brings the cube out now if this frame's budget allows, or queues it.
  void Spawn(const CubeSpawn& spawn);
  // Forgets queued cubes (the level is being cleared).
  void Clear();
  int queued() const { return static_cast<int>(_queue.size()); }
  int tracked() const { return static_cast<int>(_awake.size()); }

  void Awake() override;
  void Update() override;
  void LateUpdate() override;

  static void Reflect(Engine::ClassBuilder<CubesBudget>& b) {
    b.Field("_activationsPerFrame", &CubesBudget::_activationsPerFrame)
        .Field("_maxAwake", &CubesBudget::_maxAwake)
        .Field("_restTime", &CubesBudget::_restTime);
  }
  bool ValidateData(std::string& field, std::string& problem) const override;

 private:
  struct Moving {
    Engine::Ref<Engine::Rigidbody> body;
    uint32_t life = 0;  // the body's enable count when it came out: a later life is another entry
  };
  void Drain();
  bool TakeBudget();

  SimplePool::RingQueue<CubeSpawn> _queue;
  // Cubes brought out and maybe still moving, oldest first; compacted every frame.
  std::vector<Moving> _awake;
  int64_t _frame = -1;
  int _used = 0;
};
