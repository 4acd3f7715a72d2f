#pragma once
// A target on the track: a pooled block with hit points, shown as a whole
// number on its labels. Every displayed point knocked off pays one coin into
// the run's counter; the colour moves from the class's full-health colour to
// its spent colour; a hit squashes the block; at zero it bursts into loose
// cubes, vibrates, plays the crash and goes back to the pool a second later.
// Its damage trigger carries an Obstacle: a shielded vehicle that rams it
// breaks it (OnShieldContact), an unshielded one loses the run.
//
// Made by the block factory (SetBlockType, SetColorType, Initialize); bosses
// and bonus lines call Initialize on blocks of their templates. Bullets and
// the laser call ApplyDamage; the destructor behind the vehicle calls
// StartReturnToPool. The block subscribes to its obstacle in OnEnable and
// unsubscribes in OnDisable. Main thread only.
#include <cstdint>
#include <vector>

#include "core/BlockType.h"
#include "core/ColorBlockType.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/LayerMask.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Reflection.h"
#include "engine/Sequence.h"
#include "game/shooting/IDamageable.h"
#include "game/shooting/WeaponBonusController.h"
#include "services/SoundClip.h"

namespace Engine {
class Collider;
class GameObject;
class MeshRenderer;
class ParticleBurst;
}  // namespace Engine
class BlockBuilder;
class BlockSplitter;

namespace Game {

class BlockTexts;
class LaserRay;
class Hazard;

class Block3D : public Engine::Component, public IDamageable {
 public:
  // --- designer data ---
  // Every model part whose colour follows the hit points; the first one's
  // shared material is handed to the voxel builder.
  std::vector<Engine::Ref<Engine::MeshRenderer>> _renderersModels;
  Engine::Ref<Engine::Collider> _collider;       // solid: what bullets and laser casts hit
  Engine::Ref<Engine::Collider> _damageTrigger;  // the trigger the obstacle sits on
  Engine::Ref<Engine::GameObject> _blockSimple;  // model variants, each optional
  Engine::Ref<Engine::GameObject> _blockThorn;
  Engine::Ref<Engine::GameObject> _blockGun;
  Engine::Ref<BlockTexts> _texts;
  Engine::LayerMask _blockLayer;                 // layers of block colliders (laser impact point)
  Engine::Ref<Engine::ParticleBurst> _damageFX;  // the small burst where a hit lands
  Engine::Ref<Engine::GameObject> _visualGO;     // models and labels: hidden when broken, squashed on hits
  Engine::Ref<Hazard> _obstacle;                 // optional
  // The weapon of a gun block (optional): it fires only while the block stands.
  Engine::Ref<WeaponBonusController> _weaponBonusController;
  BaseCore::BlockType _blockType = BaseCore::BlockType::Simple;
  BaseCore::ColorBlockType _colorType = BaseCore::ColorBlockType::GREEEN;
  // A block of a pooled holder's template (a bonus line): broken or sent
  // back, it hides and stays with its holder, which makes it whole again
  // (Initialize) the next time it is laid. Pool-made blocks go to the pool;
  // other template blocks (a boss's) are destroyed.
  bool _keptByHolder = false;
  // What a hit and the break sound like (a boss's armour has its own).
  SoundClip _hitSound = SoundClip::BallHit;
  SoundClip _breakSound = SoundClip::BlockCrash;

  // Raised once when the block breaks (by damage or a shielded ram), before
  // its burst; what else stands on the block (a track enemy's gun) stops here.
  Engine::Event<> OnBroken;

  static constexpr int kCubesCount = 125;
  static constexpr float kHitVolume = 0.25f;
  // How far a hit lights the block towards white (0..1), and how much a
  // break shakes the view (camera trauma, capped by the shake).
  static constexpr float kHitFlash = 0.55f;
  static constexpr float kBreakShake = 0.22f;

  // --- lifecycle ---
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  // Runs the hit animation (a squash of about 0.08 s).
  void Update() override;
  // The vehicle ramming a block that carries a rigid body stops and removes
  // that body, so the block no longer moves physically.
  void OnCollisionEnter(const Engine::Collision& collision) override;
  // A laser ray (a collider tagged "Laser") entering the block during play,
  // while it is on screen, deals the ray's damage once with the large burst,
  // at the point where the ray's line meets the block.
  void OnTriggerEnter(Engine::Collider* other) override;

  // --- operations ---
  // Makes the block whole: shown, colliders on, full scale, hit points of
  // startHP x its class's multiplier x a random 0.95-1.05, rounded to a
  // whole number (halves to even).
  void Initialize(float startHP);
  void SetBlockType(BaseCore::BlockType blockType) { _blockType = blockType; }
  void SetColorType(BaseCore::ColorBlockType colorType) { _colorType = colorType; }
  // A hit of `damage` at world `point`: costs hit points, pays one coin per
  // displayed point knocked off, bursts, squashes, sounds and breaks the
  // block at zero. Ignored when already broken or off screen. bigFX: the
  // laser's larger burst.
  void ApplyDamage(float damage, bool bigFX, const Engine::Vec3& point) override;
  // Breaks the block where it stands (the obstacle's shield contact), paying
  // nothing for the hit points it still had.
  void BlockBroken();
  // Back to the pool one second from now, without breaking (the destructor);
  // a block kept by its holder is switched off instead. A block already on
  // its way back is left alone.
  void StartReturnToPool();
  Engine::Sequence ReturnToPool();

  // --- queries ---
  BaseCore::BlockType BlockType() const { return _blockType; }
  // The gun of a Gun block, or null (the boss looks its guns up here).
  Game::WeaponBonusController* GetWeaponBonusController() const { return _weaponBonusController.Get(); }
  BaseCore::ColorBlockType ColorType() const { return _colorType; }
  float CurrentHP() const { return _currentHP; }
  // The fraction of hit points left.
  float CurrentHPMean() const { return _fullHP > 0 ? _currentHP / _fullHP : 0.0f; }
  float FullHP() const { return _fullHP; }
  int64_t CurrentVisualHP() const { return _currentVisualHP; }
  const Engine::Color& CurrentColor() const { return _currentColor; }
  bool IsHitAnimating() const { return _needUpdateScale; }
  bool IsReturning() const { return _returning; }
  // The block's position projected by App::Camera lies strictly inside the
  // screen and in front of the camera.
  bool IsOnScreen() const;

  // The number shown for `hp`: the smallest whole number not below it, 0 at
  // or below 0.
  static int64_t DisplayedHP(float hp);
  // Rounds to the nearest whole number, halves to the even neighbour.
  static float RoundHalfToEven(float value);

  // Blocks alive now (initialised, not broken, not on the way back): the
  // --stats line.
  static int LiveCount() { return s_liveCount; }
  // Coins paid by every block since start-up (the --stats line checks the
  // bank against it).
  static double CoinsPaid() { return s_coinsPaid; }
  // Blocks broken since start-up, by damage or by a shielded ram.
  static int BrokenCount() { return s_brokenCount; }

  static void Reflect(Engine::ClassBuilder<Block3D>& b);

 private:
  void UpdateColor();
  void SwitchModel();
  void Break();
  void SetAlive(bool alive);
  void SetVisualScale(float s);

  float _currentHP = 0;
  float _fullHP = 0;
  int64_t _currentVisualHP = 0;
  Engine::Color _currentColor{1, 1, 1, 1};
  int _baseColor = 0;  // identifier of the shader colour "_Color"
  float _currentScale = 1;
  float _damageScale = 1.08f;
  bool _needUpdateScale = false;
  bool _alive = false;      // counted in LiveCount
  bool _returning = false;  // the return-to-pool sequence runs
  Engine::Ref<BlockBuilder> _blockBuilder;
  Engine::Ref<BlockSplitter> _blockSplitter;
  // The last laser shot that hit: a ray touching the block with more than
  // one collider, or a block re-entering it, pays for that shot once.
  Engine::Ref<LaserRay> _lastLaser;
  int _lastLaserShot = 0;

  static inline int s_liveCount = 0;
  static inline double s_coinsPaid = 0;
  static inline int s_brokenCount = 0;
};

}  // namespace Game
