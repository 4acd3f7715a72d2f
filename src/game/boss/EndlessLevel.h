#pragma once
// Keeps a short chain of track pieces under the vehicle for as long as the
// boss fight lasts: from OnBossStart it looks twice a second for pieces that
// have fallen more than _switchDistance behind the vehicle and moves each one
// _levelStep x (number of pieces) further along _moveDirection, so the chain
// leapfrogs ahead. OnGameFinished stops it. Placed in a level template;
// subscribes in OnEnable, unsubscribes in OnDisable.
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Reflection.h"
#include "engine/Sequence.h"

namespace Engine {
class GameObject;
class Transform;
}  // namespace Engine

namespace Game {

class EndlessLevel : public Engine::Component {
 public:
  float _switchDistance = 10;
  float _levelStep = 10;
  Engine::Ref<Engine::Transform> _moveDirection;  // its forward axis; world +z when empty
  std::vector<Engine::Ref<Engine::GameObject>> _spawnGOs;

  void OnEnable() override;
  void OnDisable() override;

  // Starts the checks (handler of OnBossStart).
  void Initiation();
  // Stops them, if they were started (handler of OnGameFinished).
  void StopSpawn();
  Engine::Sequence CheckLineDistance();
  // One check against the vehicle at world z `playerZ` (the sequence's step).
  void MovePiecesBehind(float playerZ);
  bool IsChecking() const { return _sequenceCheckLineDistance.IsRunning(); }

  bool ValidateData(std::string& field, std::string& problem) const override;

  static void Reflect(Engine::ClassBuilder<EndlessLevel>& b) {
    b.Field("_switchDistance", &EndlessLevel::_switchDistance)
        .Field("_levelStep", &EndlessLevel::_levelStep)
        .Field("_moveDirection", &EndlessLevel::_moveDirection, Engine::kMayBeEmpty)
        .Field("_spawnGOs", &EndlessLevel::_spawnGOs);
  }

 private:
  Engine::SequenceHandle _sequenceCheckLineDistance;
};

}  // namespace Game
