#pragma once
// A pool keyed by a name string: the names and templates come from the
// scene data; nothing is made in advance. ReturnObject only queues the
// object (no deactivation, no re-parenting, no check of its origin).
#include <string>
#include <unordered_map>
#include <vector>

#include "common/RingQueue.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Reflection.h"
#include "engine/Template.h"

namespace Engine {
class GameObject;
}

namespace SimplePool {

class ObjectPool : public Engine::Component {
 public:
  struct TemplateData {
    std::string name;
    Engine::TemplateRef _template;
    static void Reflect(Engine::ClassBuilder<TemplateData>& b) {
      b.Field("name", &TemplateData::name).Field("template", &TemplateData::_template);
    }
  };

  std::vector<TemplateData> _templateDatas;

  void Awake() override;
  // Names must be ones the pool was configured with.
  Engine::GameObject* GetObject(const std::string& name);
  void ReturnObject(const std::string& name, Engine::GameObject* object);

  static void Reflect(Engine::ClassBuilder<ObjectPool>& b) { b.Field("_templateDatas", &ObjectPool::_templateDatas); }

 private:
  std::unordered_map<std::string, Engine::TemplateRef> _templates;
  std::unordered_map<std::string, RingQueue<Engine::Ref<Engine::GameObject>>> _pools;
};

}  // namespace SimplePool
