/*
 * Runs a block's life from Initialize through hits to its break and return. Hits from bullets and
 * the laser meet in ApplyDamage, which lowers the hit points, pays coins for the change in the
 * displayed number and calls Break at zero; a shielded ram reaches Break through BlockBroken
 * without paying. Break hides the block and switches off its colliders at once, while the object
 * stays active for the delayed ReturnToPool. Initialize undoes all of this, so a reused block must
 * pass through it before it can be hit again.
 */
#include "game/blocks/Block3D.h"

#include <cmath>

#include "common/RixPool.h"
#include "common/Utils.h"
#include "core/App.h"
#include "core/Const.h"
#include "core/Controllers.h"
#include "core/DebugSwitches.h"
#include "core/IGameRun.h"
#include "data/CurrencySO.h"
#include "data/DataManager.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Effects.h"
#include "engine/render/Material.h"
#include "engine/render/Renderers.h"
#include "engine/tween/Tween.h"
#include "game/blocks/BlockFactory.h"
#include "game/blocks/BlockTexts.h"
#include "game/shooting/Hazard.h"
#include "game/shooting/WeaponBonusController.h"
#include "game/voxel/BlockBuilder.h"
#include "game/voxel/BlockSplitter.h"
#include "services/Feedback.h"
#include "services/SoundProvider.h"
#include "services/VibrationProvider.h"

namespace Game {

CD_REGISTER_COMPONENT(Block3D);

void Block3D::Reflect(Engine::ClassBuilder<Block3D>& b) {
  b.Field("_renderersModels", &Block3D::_renderersModels)
      .Field("_collider", &Block3D::_collider)
      .Field("_damageTrigger", &Block3D::_damageTrigger)
      .Field("_blockSimple", &Block3D::_blockSimple, Engine::kMayBeEmpty)
      .Field("_blockThorn", &Block3D::_blockThorn, Engine::kMayBeEmpty)
      .Field("_blockGun", &Block3D::_blockGun, Engine::kMayBeEmpty)
      .Field("_texts", &Block3D::_texts)
      .Field("_blockLayer", &Block3D::_blockLayer)
      .Field("_damageFX", &Block3D::_damageFX)
      .Field("_visualGO", &Block3D::_visualGO)
      .Field("_obstacle", &Block3D::_obstacle, Engine::kMayBeEmpty)
      .Field("_weaponBonusController", &Block3D::_weaponBonusController, Engine::kMayBeEmpty)
      .Field("_blockType", &Block3D::_blockType)
      .Field("_colorType", &Block3D::_colorType)
      .Field("_keptByHolder", &Block3D::_keptByHolder)
      .Field("_hitSound", &Block3D::_hitSound)
      .Field("_breakSound", &Block3D::_breakSound);
}

namespace {
// With no run registered the game counts as not paused, so blocks still work without one.
bool GamePaused() {
  const BaseCore::IGameRun* game = BaseCore::Controllers::GameRun();
  return game && game->IsGamePause();
}

// Between a lost run and the reload, bullets still in flight may break
// blocks, but the run's coins have been claimed already: what they knock off
// pays nothing rather than landing in a counter the reload clears. (After a
// win the coins are claimed at the next level, so those still count.)
bool RunLost() {
  const BaseCore::IGameRun* game = BaseCore::Controllers::GameRun();
  return game && game->IsLost();
}
}  // namespace

// ---- numbers ----------------------------------------------------------------

int64_t Block3D::DisplayedHP(float hp) {
  // Written as a negated test so that a non-numeric value also gives 0, since every comparison
  // with it is false.
  if (!(hp > 0)) return 0;
  // Far beyond any block: keeps the cast defined.
  constexpr float kMax = 1e18f;
  // Rounding up keeps a living block from showing 0: 0.2 left shows 1, and 3.0 shows 3.
  return static_cast<int64_t>(std::ceil(std::fmin(hp, kMax)));
}

float Block3D::RoundHalfToEven(float value) {
  const float floor = std::floor(value);
  const float diff = value - floor;
  if (diff > 0.5f) return floor + 1;
  if (diff < 0.5f) return floor;
  // Reached only at exactly one half: 2.5 has the even floor 2 and stays there, while 3.5 has the
  // odd floor 3 and goes up to 4.
  return std::fmod(floor, 2.0f) == 0 ? floor : floor + 1;
}

// ---- lifecycle --------------------------------------------------------------

void Block3D::Awake() {
  _baseColor = Engine::Material::PropertyToID("_Color");
  _blockBuilder = gameObject()->GetComponent<BlockBuilder>();
  _blockSplitter = gameObject()->GetComponent<BlockSplitter>();
}

void Block3D::OnEnable() {
  if (Hazard* obstacle = _obstacle.Get()) obstacle->OnShieldContact.Subscribe(this, &Block3D::BlockBroken);
  // Counts a block that was switched off and on again with hit points left; one already on its way
  // back stays uncounted.
  if (_currentHP > 0 && !_returning) SetAlive(true);
}

void Block3D::OnDisable() {
  if (Hazard* obstacle = _obstacle.Get()) obstacle->OnShieldContact.Unsubscribe(this, &Block3D::BlockBroken);
  SetAlive(false);
}

void Block3D::OnDestroy() {
  // Harmless after OnDisable has done the same, because SetAlive ignores a repeated state.
  SetAlive(false);
  if (Engine::Rigidbody* body = gameObject()->GetComponent<Engine::Rigidbody>()) Engine::Destroy(body);
  Engine::Tween::Kill(transform());
}

void Block3D::SetAlive(bool alive) {
  // The early return lets every path report its state freely while s_liveCount moves once per real
  // change.
  if (alive == _alive) return;
  _alive = alive;
  s_liveCount += alive ? 1 : -1;
}

void Block3D::Update() {
  if (!_needUpdateScale || GamePaused()) return;
  // Shown before the scale is lowered, so the first frame after a hit displays the full squash.
  // The scale falls by 1 per second, which takes it from 1.08 to 1 in about 0.08 s.
  SetVisualScale(_currentScale);
  _currentScale -= Engine::Time::deltaTime();
  if (_currentScale < 1) {
    _currentScale = 1;
    _needUpdateScale = false;
    SetVisualScale(1);
  }
}

void Block3D::SetVisualScale(float s) {
  // Height and width move in opposite directions: at s 1.08 the block is 1.08 tall and 0.92 wide
  // and deep.
  if (Engine::GameObject* visual = _visualGO.Get()) visual->transform()->SetLocalScale(Engine::Vec3(2 - s, s, 2 - s));
  // The hit flash rides on the squash: the models light up towards white at
  // the start of the squash and are back to their colour when it ends. Only
  // the renderers change; the block's colour (bursts, cubes) stays.
  const float flash = _damageScale > 1 ? Engine::Clamp01((s - 1) / (_damageScale - 1)) * kHitFlash : 0.0f;
  const Engine::Color& c = _currentColor;
  const Engine::Color lit(c.r + (1 - c.r) * flash, c.g + (1 - c.g) * flash, c.b + (1 - c.b) * flash, c.a);
  for (const auto& ref : _renderersModels)
    if (Engine::MeshRenderer* r = ref.Get()) r->SetPropertyColor(_baseColor, lit);
}

void Block3D::OnCollisionEnter(const Engine::Collision& collision) {
  const BaseCore::IGameRun* game = BaseCore::Controllers::GameRun();
  if (!game || !game->IsGameStarted() || !collision.gameObject) return;
  if (collision.gameObject->tag() != BaseCore::Const::TAG_PLAYER) return;
  if (Engine::Rigidbody* body = gameObject()->GetComponent<Engine::Rigidbody>()) {
    body->SetVelocity(Engine::Vec3(0.0f));
    Engine::Destroy(body);
  }
}

void Block3D::OnTriggerEnter(Engine::Collider* other) {
  const BaseCore::IGameRun* game = BaseCore::Controllers::GameRun();
  if (!other || !game || !game->IsGameStarted()) return;
  if (other->gameObject()->tag() != BaseCore::Const::TAG_LASER) return;
  LaserRay* ray = other->gameObject()->GetComponentInParent<LaserRay>();
  // The screen test comes before the shot is remembered, so a contact off screen does not use the
  // shot up.
  if (!ray || !IsOnScreen()) return;
  if (_lastLaser.Get() == ray && _lastLaserShot == ray->ShotSerial()) return;
  _lastLaser = ray;
  _lastLaserShot = ray->ShotSerial();
  // Where the ray's line meets the block: from a unit in front of the block
  // (measured across the track's plane) one unit along the ray.
  const Engine::Transform* laser = ray->transform();
  const Engine::Vec3 origin = laser->position(), forward = laser->forward(), centre = transform()->position();
  // For a laser 10 units away across the ground this is 9, so the cast covers the stretch from 9
  // to 10 units along the ray. If it meets nothing, the block's centre serves as the point.
  const float d = glm::length(Engine::Vec2(origin.x - centre.x, origin.z - centre.z)) - 1.0f;
  const Engine::Vec3 start = origin + forward * d;
  Engine::RaycastHit hit;
  const Engine::Vec3 point = Engine::Physics::Linecast(start, start + forward, hit, _blockLayer) ? hit.point : centre;
  ApplyDamage(ray->Damage, true, point);
}

// ---- operations -------------------------------------------------------------

void Block3D::Initialize(float startHP) {
  // A block brought back while its return was pending is whole again.
  StopAllSequences();
  // ReturnToPool never clears this flag itself, so without this line a reused block could neither
  // be rammed nor sent back again.
  _returning = false;
  _currentScale = 1;
  _needUpdateScale = false;
  if (Engine::GameObject* visual = _visualGO.Get()) {
    visual->transform()->SetLocalScale(Engine::Vec3(1.0f));
    visual->SetActive(true);
  }
  if (Game::WeaponBonusController* weapon = _weaponBonusController.Get()) weapon->IsAlive = true;
  if (Engine::Collider* c = _collider.Get()) c->SetEnabled(true);
  if (Engine::Collider* c = _damageTrigger.Get()) c->SetEnabled(true);
  // Forgets the shot that last hit, so the same laser shot can count against the renewed block.
  _lastLaser.Reset();

  const BlockFactory* factory = BaseCore::Controllers::BlockFactory.Get();
  const float mult = factory ? factory->GetColorMult(_colorType) : 1.0f;
  // A start of 10 with a multiplier of 2 and a random factor of 0.97 gives 19.4, rounded to 19.
  const float hp = RoundHalfToEven(mult * startHP * Engine::Random::Range(0.95f, 1.05f));
  _currentHP = _fullHP = hp;
  _currentVisualHP = DisplayedHP(hp);
  if (BlockTexts* texts = _texts.Get()) texts->SetNumber(_currentVisualHP);

  // Has to follow the hit points, because the colour is worked out from the current and full
  // values.
  UpdateColor();
  SwitchModel();

  BlockBuilder* builder = _blockBuilder.Get();
  // The cubes are set up only while the builder has none, so later calls on a reused block skip
  // this.
  if (builder && builder->CubesCount() == 0) {
    const Engine::MeshRenderer* first = _renderersModels.empty() ? nullptr : _renderersModels[0].Get();
    builder->InitCount(kCubesCount, first ? first->sharedMaterial : nullptr);
  }
  if (BlockTexts* texts = _texts.Get()) texts->SwitchTopCanvas(_blockType == BaseCore::BlockType::Gun);
  // A block initialised while disabled is not counted here; OnEnable counts it once it is switched
  // on.
  SetAlive(_currentHP > 0 && isActiveAndEnabled());
}

bool Block3D::IsOnScreen() const {
  const Engine::Camera* camera = BaseCore::App::Camera();
  if (!camera) camera = Engine::Camera::main();
  if (!camera) return true;  // nothing to see it with: tools and bare tests
  const Engine::Vec3 p = camera->WorldToScreenPoint(transform()->position());
  // A point behind the camera can still project inside the screen, hence the test on z.
  return p.z > 0 && p.x > 0 && p.x < static_cast<float>(Engine::Screen::width()) && p.y > 0 &&
         p.y < static_cast<float>(Engine::Screen::height());
}

void Block3D::ApplyDamage(float damage, bool bigFX, const Engine::Vec3& point) {
  // A negative or non-numeric hit would heal the block and take coins back.
  if (!(damage > 0) || !std::isfinite(damage)) return;
  if (_currentHP <= 0 || GamePaused() || !IsOnScreen()) return;
  _currentHP -= damage;

  // Coins follow the displayed number, not the raw damage. From 10, a hit of 2.5 leaves 7.5, shown
  // as 8, and pays 2; the next leaves 5 and pays 3. Damage beyond zero pays nothing extra, because
  // the display stops at 0.
  const int64_t v = DisplayedHP(_currentHP);
  if (v != _currentVisualHP) {
    const int64_t o = _currentVisualHP;
    _currentVisualHP = v;
    // At 0 the labels keep the old number: the block vanishes in this call.
    if (v >= 1)
      if (BlockTexts* texts = _texts.Get()) texts->SetNumber(v);
    UpdateColor();
    if (const Data::DataManager* data = BaseCore::Controllers::Data.Get(); data && !RunLost())
      if (Data::CurrencySO* coins = data->RunCoins()) {
        coins->AddCoins(static_cast<float>(o - v), Data::CoinChange::Notify);
        s_coinsPaid += static_cast<double>(o - v);
      }
  }

  // While a squash is playing, further hits add no burst unless they break the block, which limits
  // the particles under rapid fire.
  if ((_currentHP <= 0 || !_needUpdateScale) && BaseCore::DebugSwitches::Current().ShowCubeDamageVFX()) {
    if (Engine::ParticleBurst* fx = _damageFX.Get()) {
      fx->startColor = _currentColor;
      fx->transform()->SetPosition(point);
      fx->Emit(bigFX ? 6 : 3);
    }
  }
  // Leaves before the squash is started, since Break has just ended the animation and hidden the
  // visual.
  if (_currentHP <= 0) {
    Break();
    return;
  }
  // A hit during the squash neither restarts it nor plays the sound again, so both come at most
  // once per squash.
  if (!_needUpdateScale) {
    _needUpdateScale = true;
    _currentScale = _damageScale;
    if (SoundProvider* sound = BaseCore::Controllers::SoundProvider.Get()) sound->PlaySound2D(_hitSound, kHitVolume);
  }
}

void Block3D::BlockBroken() {
  // The second test matters for a block sent back unbroken, which still has hit points.
  if (_currentHP <= 0 || _returning) return;
  // Rammed by a shielded vehicle: the points it still had pay nothing, and
  // no later hit may pay for them either.
  _currentHP = 0;
  Break();
}

void Block3D::Break() {
  if (Game::WeaponBonusController* weapon = _weaponBonusController.Get()) weapon->IsAlive = false;
  // Hides the visual rather than switching off the whole object, because StartReturnToPool refuses
  // an inactive one.
  if (Engine::GameObject* visual = _visualGO.Get()) visual->SetActive(false);
  if (Engine::Collider* c = _collider.Get()) c->SetEnabled(false);
  if (Engine::Collider* c = _damageTrigger.Get()) c->SetEnabled(false);
  _needUpdateScale = false;
  // The block is uncounted and its colliders are off before OnBroken is raised, so listeners see
  // it as already gone.
  SetAlive(false);
  ++s_brokenCount;
  OnBroken.Raise();

  BlockSplitter* splitter = BaseCore::DebugSwitches::Current().ShowCubeDieVFX() ? _blockSplitter.Get() : nullptr;
  if (splitter) {
    const Engine::Vec3 at =
        transform()->position() + Engine::Vec3(0, 0.5f, 0) + Engine::Random::insideUnitSphere() * 0.1f;
    splitter->Split(at, Engine::Random::Range(1.25f, 1.5f), 2, _currentColor, 0.75f);
  }
  VibrationProvider::Vibrate(VibrationProvider::VibrationType::Pop);
  Feedback::Shake(kBreakShake);
  if (SoundProvider* sound = BaseCore::Controllers::SoundProvider.Get()) sound->PlaySound2D(_breakSound, 1);
  StartReturnToPool();
}

void Block3D::StartReturnToPool() {
  // A block shot while on its way back still breaks and calls this again; the flag keeps a second
  // return from being started.
  if (_returning || !isActiveAndEnabled()) return;
  StartSequence(ReturnToPool());
}

Engine::Sequence Block3D::ReturnToPool() {
  // Stays set after the wait as well, until Initialize makes the block whole.
  _returning = true;
  SetAlive(false);
  co_await Engine::WaitSeconds(1.0f);
  if (_keptByHolder) gameObject()->SetActive(false);
  else SimplePool::RixPool::ReturnObject(gameObject());
}

// ---- looks ------------------------------------------------------------------

void Block3D::UpdateColor() {
  const BlockFactory* factory = BaseCore::Controllers::BlockFactory.Get();
  if (factory) {
    const std::vector<Engine::Color>& colors = factory->BlockColors(_colorType);
    // With no factory or fewer than two colours the block keeps the colour it had.
    if (colors.size() >= 2) {
      // With 20 full points and 5 left, t is 0.75, so the colour lies three quarters of the way to
      // the spent one.
      const float t = Toolbox::Utils::Remap(_currentHP, _fullHP, 0.0f, 0.0f, 1.0f);  // 0 full .. 1 spent
      const Engine::Color& a = colors[0];
      const Engine::Color& b = colors[1];
      _currentColor =
          Engine::Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
    }
  }
  // Writes the plain colour without the hit flash; if a squash is running, the next Update lights
  // the models again.
  for (const auto& ref : _renderersModels)
    if (Engine::MeshRenderer* r = ref.Get()) r->SetPropertyColor(_baseColor, _currentColor);
}

// Shows the variant that matches the type and hides the others. Only Initialize calls it, so a
// type set with SetBlockType appears at the next Initialize.
void Block3D::SwitchModel() {
  auto show = [](const Engine::Ref<Engine::GameObject>& holder, bool on) {
    if (Engine::GameObject* go = holder.Get()) go->SetActive(on);
  };
  show(_blockSimple, _blockType == BaseCore::BlockType::Simple);
  show(_blockThorn, _blockType == BaseCore::BlockType::Thorn);
  show(_blockGun, _blockType == BaseCore::BlockType::Gun);
}

}  // namespace Game
