#include "core/Initializing.h"

#include "core/App.h"
#include "core/Controllers.h"
#include "core/Events.h"
#include "core/IGameRun.h"
#include "core/ISettingsMenu.h"
#include "core/InfoDebug.h"
#include "core/PlayerState.h"
#include "core/SceneSearch.h"
#include "core/Settings.h"
#include "core/TesterOptions.h"
#include "engine/Assets.h"
#include "engine/DataError.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"

namespace BaseCore {

CD_REGISTER_COMPONENT(Initializing);

void Initializing::Reflect(Engine::ClassBuilder<Initializing>& b) {
  b.Field("_textVersion", &Initializing::_textVersion)
      .Field("_myInput", &Initializing::_myInput)
      .Field("_uiSettingsMenu", &Initializing::_uiSettingsMenu)
      .Field("_selectPowerUp", &Initializing::_selectPowerUp);
}

void Initializing::NoSleep() { Engine::Screen::SetSleepTimeout(Engine::Screen::kNeverSleep); }

void Initializing::SetFPSLimit(int vSyncCount, int targetFrameRate) {
  Engine::Application::SetVSyncCount(vSyncCount);
  Engine::Application::SetTargetFrameRate(targetFrameRate);
}

void Initializing::Awake() {
  // 1. Room for the interface's tweens.
  Engine::Tween::SetCapacity(500, 150);

  // 2. The camera, the runtime root and the two assets. An asset of the wrong
  // type counts as missing.
  Engine::GameObject* runtimeObject = Engine::Scene::Current()->Find("Runtime");
  Engine::Transform* runtime = runtimeObject ? runtimeObject->transform() : nullptr;
  auto* settings = Engine::Assets::GetConfig<Settings>("Settings");
  auto* playerState = Engine::Assets::GetConfig<PlayerState>("PlayerState");
  // Without them the build is broken; say so instead of crashing later.
  if (!settings)
    throw Engine::DataError("config/Settings.json", "Initializing", "Settings", "missing or not of type Settings");
  if (!playerState)
    throw Engine::DataError("config/PlayerState.json", "Initializing", "PlayerState",
                            "missing or not of type PlayerState");

  // 3.
  App::Init(Engine::Camera::main(), runtime, settings, playerState);

  // 4, 5. The version check; a first start resets the player's progression.
  settings->Init();
  if (settings->IsFirstStart()) playerState->Reset();
  else playerState->Load();

  // 6.
  const SystemSettings& system = settings->System;
  if (system.NoSleep) NoSleep();
  SetFPSLimit(system.VSyncCount, system.TargetFrameRate);
  Engine::Application::SetIdleFrameRate(system.IdleFrameRate);

  // 7. The services that start-up registers, in this order.
  Controllers::Camera = FindService<::Game::CameraController>("CameraController");
  Controllers::MyInput = _myInput;
  Controllers::Bullets = FindService<::Game::BulletsController>("BulletsController");
  Controllers::BoostManager = FindService<::Game::BoostManager>("BoostManager");
  Controllers::SelectPowerUp = FindServiceOn<::Game::SelectPowerUp>(_selectPowerUp.Get(), "SelectPowerUp");
  Controllers::Game = FindService<::Game::GameController>("GameController");

  // 8. The game controller builds the first level 0.1 s from now; the
  // sequence belongs to start-up.
  if (IGameRun* game = Controllers::GameRun()) StartSequence(game->Initiation(0.1f));

  // 9. The version label.
  _versionText = "Version " + settings->Version();
  if (Engine::Label* label = _textVersion.Get()) label->SetText(_versionText);

  // 10.
  InfoDebug::IsEnable = system.IsDebug;

  // 11. The settings menu's ticks follow the toggle events from now on.
  if (ISettingsMenu* menu = _uiSettingsMenu.Get()) menu->Initiation();

  // 12. Every subscriber shows the loaded switches.
  Events::ToggleSoundChanged(system.IsMusic);
  Events::ToggleVibraChanged(system.IsVibra);

  // The testers' options, on at every launch, listed by the debug panel.
  TesterOptions::RegisterAll();

  // 13.
  InfoDebug::Log("Initialization completed", InfoDebug::ColorType::cyan);
}

}  // namespace BaseCore
