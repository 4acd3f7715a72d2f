#pragma once
// The weapon of a boss's gun block (the "Weapon" child, next to its
// WeaponBonusController): turns the shot towards the vehicle and shows the
// tell, a glow at the muzzle that swells from small to full over the warning
// time and goes out when the gun fires. The boss drives both (BossAI).
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Reflection.h"

namespace Engine {
class Transform;
}

namespace Game {

class BossGun : public Engine::Component {
 public:
  Engine::Ref<Engine::Transform> _tell;  // the glow (hidden until a tell)
  float _tellScale = 1.8f;               // its size at the end of the tell, x its template size
  // The barrel (the block's gun model): it turns with the aim. Optional.
  Engine::Ref<Engine::Transform> _barrel;
  float _maxAim = 55;  // degrees either side of straight back along the track

  void Awake() override;
  void OnDisable() override;
  void Update() override;

  // The tell for the next `seconds` of game time.
  void StartTell(float seconds);
  void StopTell();
  bool IsTelling() const { return _tellLeft > 0; }
  // Turns the weapon (and the barrel) about the vertical so that its shots,
  // fired back along the track, go towards `target` (within _maxAim).
  // Returns the yaw in degrees (0: straight back).
  float AimAt(const Engine::Vec3& target);

  static void Reflect(Engine::ClassBuilder<BossGun>& b);

 private:
  float _tellLeft = 0, _tellTime = 0;
  Engine::Vec3 _tellBaseScale{1.0f};
};

}  // namespace Game
