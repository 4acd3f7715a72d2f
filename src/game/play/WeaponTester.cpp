/*
 * Fits the vehicle with a rig of weapon members and steps their levels from the debug panel, and
 * also starts play in a showcase scene. Both paths collect a rig's members through Members and
 * call SetLevel on them. The tester path stores no pointer to its rig but finds it by name under
 * the vehicle on each call. The showcase fills the registry in Awake, before Start raises the
 * game-started event and sets the levels.
 */
#include "game/play/WeaponTester.h"

#include "core/App.h"
#include "core/Controllers.h"
#include "core/Events.h"
#include "core/Settings.h"
#include "core/TesterOptions.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/debug/DebugPanel.h"
#include "engine/render/Camera.h"
#include "game/play/GameController.h"
#include "game/play/Player.h"
#include "game/shooting/Bullet.h"
#include "game/shooting/Properties.h"

namespace Game {

CD_REGISTER_COMPONENT(WeaponShowcase);

using BaseCore::Controllers;

namespace {
constexpr const char* kRigName = "PropertyGuns";
constexpr const char* kRigTemplate = "shooting/PropertyGuns";

// The player-side members under a rig (the enemy gun is never part of one).
std::vector<Properties*> Members(Engine::Transform* rig) {
  // Looks at the rig's direct children only; a null rig gives an empty list.
  std::vector<Properties*> out;
  for (int i = 0; rig && i < rig->childCount(); ++i)
    for (Properties* p : rig->GetChild(i)->gameObject()->GetComponents<Properties>())
      if (!dynamic_cast<PropertiesEnemyShoot*>(p)) out.push_back(p);
  return out;
}

// A member switched on mid-run starts its clock now, not at the run's start
// (its first shot would otherwise carry the whole run as power).
void StartClock(Properties* p) {
  if (auto* f = dynamic_cast<PropertiesBaseShoot*>(p)) f->GameStarted();
  if (auto* d = dynamic_cast<PropertiesDiagonalShoot*>(p)) d->GameStarted();
  if (auto* s = dynamic_cast<PropertiesSatelliteShoot*>(p)) s->GameStarted();
}

Engine::Transform* VehicleRig(bool create) {
  Player* player = Controllers::Player.Get();
  if (!player) return nullptr;
  Engine::Transform* vehicle = player->transform();
  for (int i = 0; i < vehicle->childCount(); ++i)
    if (vehicle->GetChild(i)->gameObject()->name() == kRigName) return vehicle->GetChild(i);
  if (!create) return nullptr;
  const Engine::Template* t = Engine::Assets::GetTemplate(kRigTemplate);
  if (!t) {
    Engine::Log::Error("weapons: template " + std::string(kRigTemplate) + " is missing");
    return nullptr;
  }
  Engine::GameObject* go = Engine::Instantiate(Engine::TemplateRef(t), vehicle);
  // The search above matches by name, so an instance under another name would be missed and the
  // next call would fit a second rig.
  go->SetName(kRigName);
  for (Properties* p : Members(go->transform())) {
    p->_player = player;
    StartClock(p);
  }
  return go->transform();
}
BaseCore::TesterOptions s_options(20, [] { RegisterWeaponTesterOptions(); });
}  // namespace

bool PropertyGunsLevelUp() {
  Engine::Transform* rig = VehicleRig(true);
  if (!rig) return false;
  for (Properties* p : Members(rig)) {
    // Read before SetLevel changes it: only a member going from off to on gets a fresh clock, one
    // already on keeps its own.
    const bool wasOff = p->Level() < 0;
    // With a top level of 2, repeated calls take a member from -1 through 0, 1 and 2, then back to
    // -1.
    p->SetLevel(p->CanUpgrade() ? p->Level() + 1 : -1);
    if (wasOff && p->Level() >= 0) StartClock(p);
  }
  return true;
}

void PropertyGunsOff() {
  // Passing false keeps this from building a rig just to destroy it.
  if (Engine::Transform* rig = VehicleRig(false)) Engine::Destroy(rig->gameObject());
}

void RegisterWeaponTesterOptions() {
  Engine::DebugPanel::Entry up;
  up.category = "Weapons";
  up.name = "PropertyGuns_LevelUp";
  up.invoke = [] { PropertyGunsLevelUp(); };
  Engine::DebugPanel::Entry off;
  off.category = "Weapons";
  off.name = "PropertyGuns_Off";
  off.invoke = [] { PropertyGunsOff(); };
  Engine::DebugPanel::Register("Weapons", {up, off});
}

void WeaponShowcase::Reflect(Engine::ClassBuilder<WeaponShowcase>& b) {
  b.Field("_bullets", &WeaponShowcase::_bullets)
      .Field("_game", &WeaponShowcase::_game)
      .Field("_rigs", &WeaponShowcase::_rigs)
      .Field("_levels", &WeaponShowcase::_levels);
}

void WeaponShowcase::Awake() {
  if (!BaseCore::App::ShootSettings())
    if (auto* settings = Engine::Assets::GetConfig<BaseCore::Settings>("Settings"))
      BaseCore::App::Init(Engine::Camera::main(), nullptr, settings, nullptr);
  // An empty reference leaves the registry's entry as it was.
  if (_bullets.Get()) Controllers::Bullets = _bullets.Get();
  if (_game.Get()) Controllers::Game = _game.Get();
}

void WeaponShowcase::Start() {
  // Set before the event, so that handlers reading the flag find the game started.
  if (GameController* game = _game.Get()) game->SetIsGameStarted(true);
  BaseCore::Events::GameStarted();
  // Stops at the end of the shorter list: three rigs with two levels leave the third untouched.
  for (size_t i = 0; i < _rigs.size() && i < _levels.size(); ++i)
    for (Properties* p : Members(_rigs[i].Get())) {
      // Through level 0, so that the laser's first beam leaves at once.
      p->SetLevel(0);
      p->SetLevel(_levels[i]);
    }
}

}  // namespace Game
