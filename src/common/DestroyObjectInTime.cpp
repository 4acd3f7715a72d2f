/*
 * Start launches one timed sequence that waits _delay seconds, then destroys the whole object, not
 * just this component.
 */
#include "common/DestroyObjectInTime.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace Toolbox {

CD_REGISTER_COMPONENT(DestroyObjectInTime);

void DestroyObjectInTime::Start() { StartSequence(DestroyLater()); }

Engine::Sequence DestroyObjectInTime::DestroyLater() {
  co_await Engine::WaitSeconds(_delay);
  Engine::Destroy(gameObject());
}

}  // namespace Toolbox
