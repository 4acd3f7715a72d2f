#include "common/EngineExtensions.h"

#include <memory>

namespace Toolbox {

Engine::Sequence EngineExtensions::Bounce(Engine::Ref<Engine::Transform> transform, Curve curve) {
  if (!transform) co_return;
  const float end = curve.LastKey().time;
  float elapsed = 0;
  while (elapsed <= end) {
    transform->SetLocalScale(Engine::Vec3(curve.Evaluate(elapsed)));
    elapsed += Engine::Time::deltaTime();
    co_await Engine::NextFrame();
    if (!transform) co_return;
  }
  transform->SetLocalScale(Engine::Vec3(curve.LastKey().value));
}

Engine::SequenceHandle EngineExtensions::StartSequenceWithDelay(Engine::Component* target, float delay,
                                                                std::function<void()> action) {
  if (!target) return {};
  return target->StartSequence(DelaySequence(delay, std::move(action)));
}

Engine::Sequence EngineExtensions::DelaySequence(float delay, std::function<void()> action) {
  co_await Engine::WaitSeconds(delay);
  if (action) action();
}

void EngineExtensions::AddListenerOnce(Engine::EventList& eventList, std::function<void()> action) {
  // The listener needs its own id to remove itself, which AddListener only
  // gives once it has been added: share a cell between the two.
  auto id = std::make_shared<int>(0);
  Engine::EventList* list = &eventList;
  *id = eventList.AddListener([list, id, action = std::move(action)] {
    // Removing first: an action that invokes the list again must not reach
    // this listener a second time. The list calls a copy, so the lambda
    // outlives its own removal.
    list->RemoveListener(*id);
    if (action) action();
  });
}

}  // namespace Toolbox
