/*
 * Forwards questions about the object to the GameObject the component sits on, and enable and
 * sequence requests to the scene and the current sequence scheduler. The component's own flags
 * decide whether such a request goes through.
 */
#include "engine/Component.h"

#include "engine/Log.h"
#include "engine/Scene.h"

namespace Engine {

Component::~Component() = default;

Transform* Component::transform() const { return _gameObject->transform(); }
const std::string& Component::name() const { return _gameObject->name(); }
bool Component::CompareTag(const std::string& tag) const { return _gameObject->CompareTag(tag); }

void Component::SetEnabled(bool value) {
  if (_enabled == value) return;
  _enabled = value;
  // While the object is being built or inactive, or before Awake has run, only the flag changes
  // and no hook is called.
  if (_gameObject->_constructing || !_gameObject->activeInHierarchy() || !_awoken) return;
  // Disabling needs _enabledCalled as well, so a component that was never told it is enabled is
  // not told it is disabled.
  if (value) _gameObject->scene()->EnableComponent(this);
  else if (_enabledCalled) _gameObject->scene()->DisableComponent(this);
}

SequenceHandle Component::StartSequence(Sequence sequence) {
  // Awake of an active, enabled component may start sequences too (its
  // OnEnable follows at once); anything inactive or disabled may not.
  const bool awakeOfLive = _enabled && _gameObject && _gameObject->activeInHierarchy() && !_gameObject->_constructing;
  if (!_enabledCalled && !awakeOfLive) {
    Log::Warning("Sequence not started: '" + (_gameObject ? _gameObject->name() : std::string("?")) +
                 "' is inactive or its component is disabled");
    return {};
  }
  return SequenceScheduler::Current().Start(this, std::move(sequence));
}

void Component::StopSequence(SequenceHandle handle) { SequenceScheduler::Current().Stop(handle); }

void Component::StopAllSequences() { SequenceScheduler::Current().StopAllOwnedBy(this); }

}  // namespace Engine
