/*
 * Takes the game from level creation through a run to the reload that creates the next level.
 * CreateLevel instantiates a template and calls its Initiation, whose created event comes back to
 * LevelCreatedCompletely; there the player is prepared and, after the first stage, the run starts
 * by itself. The ends of a run set the flags and raise the events, and the level-changing methods
 * lead through StartReload into ReloadLevelSequence, which clears the old level and calls
 * CreateLevel again. _isGameStarted and _reloading decide which of these calls are accepted, so
 * the order in which they change matters.
 */
#include "game/play/GameController.h"

#include "common/RixPool.h"
#include "common/Utils.h"
#include "core/App.h"
#include "core/CameraSettings.h"
#include "core/Controllers.h"
#include "core/Events.h"
#include "core/GameSettings.h"
#include "core/IFade.h"
#include "core/PlayerState.h"
#include "core/Settings.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "game/blocks/Difficulty.h"
#include "game/play/CameraController.h"
#include "game/play/Level.h"
#include "game/play/Player.h"
#include "game/shooting/Bullet.h"
#include "game/voxel/CubesBudget.h"

namespace Game {

CD_REGISTER_COMPONENT(GameController);

void GameController::Reflect(Engine::ClassBuilder<GameController>& b) {
  b.Field("_playerGO", &GameController::_playerGO, Engine::kMayBeEmpty)
      .Field("_customLevel", &GameController::_customLevel, Engine::kMayBeEmpty)
      .Field("_levels", &GameController::_levels)
      .Field("_cubesParent", &GameController::_cubesParent, Engine::kMayBeEmpty)
      .Field("_useCustomLevel", &GameController::_useCustomLevel)
      .Field("_fadeperiod", &GameController::_fadeperiod)
      .Field("_stageWonSeconds", &GameController::_stageWonSeconds)
      .Method("StartGame", &GameController::StartGame)
      .Method("RestartLevel", &GameController::RestartLevel)
      .Method("NextLevel", &GameController::NextLevel)
      .Method("PrevLevel", &GameController::PrevLevel)
      .Method("BaseLevel", &GameController::BaseLevel)
      .Method("GameExit", &GameController::GameExit)
      .Method("SetGamePause", &GameController::SetGamePause);
}

void GameController::OnDestroy() {
  // A no-op when the initiation never ran.
  BaseCore::Events::OnLevelCreatedCompletely.Unsubscribe(this, &GameController::LevelCreatedCompletely);
}

void GameController::OnApplicationPause(bool) { SaveState(); }
void GameController::OnApplicationQuit() { SaveState(); }

Level* GameController::CurrentLevel() const { return _level.Get(); }

// Without a player state this counts as the first stage, so the run waits for a StartGame call.
bool GameController::FirstStage() const {
  const auto* state = BaseCore::App::PlayerState();
  return !state || state->PlayerStage() == 0;
}

bool GameController::LastStage() const {
  const auto* state = BaseCore::App::PlayerState();
  const Difficulty* difficulty = BaseCore::Controllers::Difficulty.Get();
  // Stages count from 0: with 3 stages in a level, stage 2 is the last. Missing difficulty
  // settings count as one stage, while a missing player state makes the answer false.
  const int stages = difficulty && difficulty->Settings() ? difficulty->Settings()->LevelStages() : 1;
  return state && stages == state->PlayerStage() + 1;
}

Engine::Sequence GameController::Initiation(float delay) {
  // Subscribed before CreateLevel, because the level raises this event from its Initiation, inside
  // that call.
  BaseCore::Events::OnLevelCreatedCompletely.Subscribe(this, &GameController::LevelCreatedCompletely);
  _gameStartTime = Engine::Time::time();
  if (CameraController* camera = BaseCore::Controllers::Camera.Get())
    camera->Initiation(CameraController::OrientationOf(BaseCore::OrientationType::Default));
  co_await Engine::WaitSeconds(delay);
  CreateLevel(BaseCore::App::PlayerState() ? BaseCore::App::PlayerState()->LevelID() : 0);
}

void GameController::CreateLevel(int number) {
  BaseCore::Events::BeginOfLevelCreation();
  const Engine::TemplateRef* chosen = nullptr;
  // The custom level wins when it is both switched on and set; otherwise the number has to be an
  // index into _levels. With 5 levels, 0 to 4 are accepted, while 5 logs an error and creates
  // nothing.
  if (_useCustomLevel && _customLevel) chosen = &_customLevel;
  else if (number >= 0 && number < static_cast<int>(_levels.size())) chosen = &_levels[static_cast<size_t>(number)];
  if (!chosen) {
    Engine::Log::Error("GameController: no level template for level " + std::to_string(number));
    return;
  }
  Engine::GameObject* go = Engine::Instantiate(*chosen);
  Level* level = go->GetComponent<Level>();
  // Recorded before Initiation, so handlers of the created event already find the new level
  // through CurrentLevel.
  _level = level;
  if (level) level->Initiation();
}

void GameController::LevelCreatedCompletely(BaseCore::ILevelProgress*) {
  if (Engine::GameObject* playerGO = _playerGO.Get()) playerGO->SetActive(true);
  if (Player* player = BaseCore::Controllers::Player.Get()) {
    const auto* state = BaseCore::App::PlayerState();
    player->Initiation(BaseCore::App::GameSettings()->GetPlayerSettingsByLevel(state ? state->LevelID() : 0));
  }
  // The first stage waits to be started from outside; a later one starts itself at the end of the
  // frame, while the fade-out is running.
  if (!FirstStage()) StartSequence(WaitAndStart());
  if (BaseCore::IFade* fade = BaseCore::Controllers::Fade()) StartSequence(fade->FadeOut(_fadeperiod));
}

Engine::Sequence GameController::WaitAndStart() {
  co_await Engine::EndOfFrame();
  StartGame();
}

void GameController::StartGame() {
  // The menu's button and WaitAndStart both lead here; a run in progress or
  // a level being rebuilt has nothing to start.
  if (_isGameStarted || _reloading) return;
  // The flags change before the event, so its handlers already see a run in progress. Both end
  // flags have to be cleared, since IsRunInProgress is false while either is set.
  _isGameStarted = true;
  _gameLose = false;
  _gameWin = false;
  BaseCore::Events::GameStarted();
  // Started on the level and not on this component, so that Level::StopLevel and the reload can
  // end it with StopAllSequences.
  if (Level* level = _level.Get()) level->StartSequence(level->StartLevelSequence());
}

void GameController::HoldPause(PauseHolder holder) {
  // A hold is a bit, not a count: the same holder asking twice still needs only one release.
  _pauseHolds |= static_cast<unsigned>(holder);
  Engine::Time::SetTimeScale(0);
  _isGamePause = true;
}

void GameController::ReleasePause(PauseHolder holder) {
  // A release by someone who holds nothing is ignored, so it cannot restart the clock.
  if (!IsPauseHeldBy(holder)) return;
  _pauseHolds &= ~static_cast<unsigned>(holder);
  // Say bits 1 and 2 are held: releasing 1 leaves 2 and the clock stays stopped; releasing 2 then
  // leaves 0 and play goes on.
  if (_pauseHolds != 0) return;
  Engine::Time::SetTimeScale(1);
  _isGamePause = false;
}

void GameController::ReleaseAllPauses() {
  // The flag is tested as well as the holds, because SetGamePause can raise it with no hold behind
  // it.
  if (_pauseHolds == 0 && !_isGamePause) return;
  _pauseHolds = 0;
  _isGamePause = false;
  Engine::Time::SetTimeScale(1);
}

void GameController::GameLose() { EndLost(false); }
void GameController::GameExit() { EndLost(true); }

// A lost and an exited run end alike; only the event that says so differs.
void GameController::EndLost(bool exited) {
  if (!_isGameStarted) return;
  // The flags are settled before the events, so handlers find the run ended, and an attempt by one
  // of them to end it again is turned away by the check above.
  _gameLose = true;
  _isGameStarted = false;
  if (exited) BaseCore::Events::GameExit();
  else BaseCore::Events::GameLose();
  BaseCore::Events::GameFinished();
  // Comes after the events, so their handlers still find the stage on which the run ended.
  if (auto* state = BaseCore::App::PlayerState()) state->ResetStage();
}

void GameController::GameWin() {
  if (!_isGameStarted) return;
  _gameWin = true;
  _isGameStarted = false;
  BaseCore::Events::GameWin(LastStage());
  BaseCore::Events::GameFinished();
}

// No registered level counts as not blocked, so a reload stays possible when there is nothing to
// tear down.
bool GameController::CanReload() const {
  const Level* level = BaseCore::Controllers::Level.Get();
  return !_reloading && !(level && level->IsBlocked);
}

void GameController::RestartLevel() {
  // The event is raised ahead of ReloadLevel, while the old level is still there and _reloading is
  // not yet set.
  if (CanReload()) BaseCore::Events::RestartLevel();
  ReloadLevel();
}

void GameController::NextLevel() {
  // A won stage that is not the level's last goes on by itself; its reload
  // keeps the stage-won moment before the fade.
  const bool stageWon = _gameWin && !LastStage();
  _isGameStarted = false;
  if (!CanReload()) return;
  // stageWon is worked out before this call, because LastStage reads the player state that is
  // changed here.
  if (auto* state = BaseCore::App::PlayerState()) state->NextLevel(static_cast<int>(_levels.size()));
  _useCustomLevel = false;
  // In a level of 3 stages, a win on stage 0 or 1 holds for _stageWonSeconds; a win on stage 2, or
  // a call without a win, goes straight to the fade.
  StartReload(stageWon ? _stageWonSeconds : 0);
}

void GameController::PrevLevel() {
  if (CanReload()) _useCustomLevel = false;
  ReloadLevel();
}

void GameController::BaseLevel() {
  if (CanReload()) _useCustomLevel = true;
  ReloadLevel();
}

void GameController::ReloadLevel() {
  _isGameStarted = false;
  StartReload(0);
}

void GameController::StartReload(float holdSeconds) {
  if (!CanReload()) return;
  StartSequence(ReloadLevelSequence(holdSeconds));
}

Engine::Sequence GameController::ReloadLevelSequence(float holdSeconds) {
  // Set before the first wait and kept up until the old level is gone: meanwhile CanReload refuses
  // a second reload and StartGame does nothing.
  _reloading = true;
  if (holdSeconds > 0) co_await Engine::WaitSeconds(holdSeconds);
  // Awaited, so the clearing below begins only when the fade-in is done.
  if (BaseCore::IFade* fade = BaseCore::Controllers::Fade()) co_await fade->FadeIn(_fadeperiod, 1);
  ClearCubes();
  SaveState();
  // Whatever held play (a pause pop-up, the power-up choice) goes with the
  // old level: the next run starts with the clock running.
  ReleaseAllPauses();
  if (Level* level = _level.Get()) level->StopAllSequences();
  if (CameraController* camera = BaseCore::Controllers::Camera.Get())
    camera->Initiation(CameraController::OrientationOf(FirstStage() ? BaseCore::OrientationType::Default
                                                                    : BaseCore::OrientationType::GamePlay));
  if (Player* player = BaseCore::Controllers::Player.Get()) player->ResetState();
  if (BulletsController* bullets = BaseCore::Controllers::Bullets.Get()) bullets->StopAllBullets();
  // ClearCubes may have left cubes to be destroyed at the end of this frame; the waits carry the
  // sequence past that point before the level itself is destroyed.
  co_await Engine::EndOfFrame();
  co_await Engine::NextFrame();
  co_await Engine::EndOfFrame();
  if (Level* level = _level.Get()) Engine::Destroy(level->gameObject());
  _level.Reset();
  // Lowered before CreateLevel, since StartGame refuses while it is set and a later stage starts
  // itself once its level is created.
  _reloading = false;
  // The level ID is read only now, so a step made by NextLevel before the reload decides which
  // level is built.
  CreateLevel(BaseCore::App::PlayerState() ? BaseCore::App::PlayerState()->LevelID() : 0);
}

void GameController::ClearCubes() {
  Engine::Transform* parent = _cubesParent.Get();
  if (!parent) return;
  if (CubesBudget* budget = CubesBudget::On(parent)) budget->Clear();  // cubes of the old level still queued
  // A snapshot: returning takes each cube off the parent, and cubes the pool
  // did not make are destroyed at the end of the frame instead.
  for (Engine::Transform* cube : Toolbox::Utils::GetChilds(parent))
    SimplePool::RixPool::ReturnObject(cube->gameObject());
}

void GameController::SaveState() {
  if (auto* settings = BaseCore::App::Settings()) settings->Save();
  if (auto* state = BaseCore::App::PlayerState()) state->Save();
}

}  // namespace Game
