#pragma once
// What the player sees when the shield takes a hit. An enemy bullet carries
// a ShieldHitFlash: when its obstacle meets the vehicle's shield (the
// obstacle's OnShieldContact, raised before the bullet goes back to the
// pool) it puts a ShieldFlash where it struck: a shield-coloured bubble that
// swells and fades, and a spray of sparks, then the flash removes itself.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Reflection.h"
#include "engine/Template.h"

namespace Engine {
class MeshRenderer;
class ParticleBurst;
}  // namespace Engine

namespace Game {

class Hazard;

class ShieldHitFlash : public Engine::Component {
 public:
  Engine::Ref<Hazard> _obstacle;
  Engine::TemplateRef _flash;

  void OnEnable() override;
  void OnDisable() override;
  void Flash();
  void CountFatal();

  static void Reflect(Engine::ClassBuilder<ShieldHitFlash>& b);
};

class ShieldFlash : public Engine::Component {
 public:
  Engine::Ref<Engine::MeshRenderer> _renderer;
  Engine::Ref<Engine::ParticleBurst> _sparks;
  float _duration = 0.35f;
  float _startScale = 0.6f;
  float _endScale = 2.6f;

  void Start() override;
  void Update() override;

  static void Reflect(Engine::ClassBuilder<ShieldFlash>& b);

 private:
  float _time = 0;
};

}  // namespace Game
