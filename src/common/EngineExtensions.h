#pragma once
// Extension operations on scene objects that components share: a curve-driven
// scale bounce and alpha fade as timed sequences, a delayed call, and a
// listener that fires once. The sequences are returned unstarted: the caller
// starts them on the component that should own them (and stops them by
// disabling it), e.g. StartSequence(EngineExtensions::Bounce(transform(), _curve)).
#include <functional>

#include "common/Curve.h"
#include "engine/Component.h"
#include "engine/EventList.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Sequence.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace Toolbox {

class EngineExtensions {
 public:
  // Game time. Each frame while the time spent is within the curve, local
  // scale = (1, 1, 1) x the curve's value; then the last key's value, and the
  // sequence ends. A transform destroyed meanwhile ends it.
  static Engine::Sequence Bounce(Engine::Ref<Engine::Transform> transform, Curve curve);

  // Game time. Alpha = the curve's value x multiplier, red, green and blue as
  // they were when the fade began; ends on the last key's value. Graphic is
  // anything with a public `color` (a picture, a label).
  template <class Graphic> static Engine::Sequence Fade(Graphic* target, Curve curve, float multiplier) {
    const Engine::Ref<Graphic> graphic = target;
    if (!graphic) co_return;
    const Engine::Color start = graphic->color;
    const float end = curve.LastKey().time;
    float elapsed = 0;
    while (elapsed <= end) {
      graphic->color = start.WithAlpha(curve.Evaluate(elapsed) * multiplier);
      elapsed += Engine::Time::deltaTime();
      co_await Engine::NextFrame();
      if (!graphic) co_return;
    }
    graphic->color = start.WithAlpha(curve.LastKey().value * multiplier);
  }

  // Starts DelaySequence on target and returns its handle (empty when the
  // target is not active and enabled).
  static Engine::SequenceHandle StartSequenceWithDelay(Engine::Component* target, float delay,
                                                       std::function<void()> action);
  // Waits delay seconds of game time, then calls action.
  static Engine::Sequence DelaySequence(float delay, std::function<void()> action);

  // Adds a listener that calls action on the list's next invocation and then
  // removes itself. Each call adds its own listener.
  static void AddListenerOnce(Engine::EventList& eventList, std::function<void()> action);
};

}  // namespace Toolbox
