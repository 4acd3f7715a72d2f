#pragma once
// The scene-wide object pool, keyed by template identity. One lives in the
// scene; it warms up the templates it lists when created. Idle copies are
// inactive children of the pool's object in first-in, first-out queues.
//
// Callers rely on this: a copy taken from a queue comes back inactive (still
// under the pool unless placed); a freshly made copy comes back in its
// template's active state. So always place the object, then activate it.
// Return each taken copy exactly once. Without a live pool, GetObject
// instantiates and ReturnObject destroys.
#include <unordered_map>
#include <vector>

#include "common/RingQueue.h"
#include "common/RixSingleton.h"
#include "engine/Math.h"
#include "engine/Template.h"

namespace Engine {
class GameObject;
class Transform;
}  // namespace Engine

namespace SimplePool {

class RixPool : public RixSingleton<RixPool> {
 public:
  struct TemplateData {
    Engine::TemplateRef _template;
    int initPoolSize = 0;
    static void Reflect(Engine::ClassBuilder<TemplateData>& b) {
      b.Field("template", &TemplateData::_template).Field("initPoolSize", &TemplateData::initPoolSize);
    }
  };

  std::vector<TemplateData> templateDatas;

  void Awake() override;

  static Engine::GameObject* GetObject(const Engine::TemplateRef& t);
  static Engine::GameObject* GetObject(const Engine::TemplateRef& t, const Engine::Vec3& position,
                                       const Engine::Quat& rotation, Engine::Transform* parent);
  static void ReturnObject(Engine::GameObject* object);
  // Returns every copy the pool made that lies under `root` (not root
  // itself), innermost first, so that a tree being destroyed (a level being
  // rebuilt; call it from an OnDestroy) gives its pooled objects back
  // instead of taking them with it. Returns how many went back (0 without
  // a live pool).
  static int ReturnPooledUnder(Engine::Transform* root);

  // Makes idle copies of the template until at least `count` wait in its
  // queue (a level warming the scenery of its look before play, so that
  // play takes copies instead of making them). Nothing without a live pool.
  static void Warm(const Engine::TemplateRef& t, int count);

  // Idle copies of a template (tests and statistics).
  size_t IdleCount(const Engine::TemplateRef& t) const;

  static void Reflect(Engine::ClassBuilder<RixPool>& b) { b.Field("templateDatas", &RixPool::templateDatas); }

 private:
  static RixPool* Live();
  Engine::GameObject* Take(const Engine::TemplateRef& t);
  Engine::GameObject* MakeCopy(const Engine::TemplateRef& t, int key);
  // A fresh copy put to sleep in the template's queue.
  void AddIdle(const Engine::TemplateRef& t, int key);

  void CollectPooled(Engine::Transform* t);

  std::unordered_map<int, RingQueue<Engine::Ref<Engine::GameObject>>> _pools;
  std::unordered_map<int, int> _objectToPoolDict;
  std::vector<Engine::GameObject*> _returning;  // reused by ReturnPooledUnder
};

}  // namespace SimplePool
