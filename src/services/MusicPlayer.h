#pragma once
// The game's music: a loop for the menu, one for a run and one for the boss
// fight, crossfaded as play moves between them. It sits next to the sound
// provider in the scene (Runtime/Sound) and follows the game's events:
//
//   a level built on its first stage (the menu shows)  -> _menuTrack
//   OnGameStarted                                       -> _runTrack
//   OnBossStart                                         -> _bossTrack (the run's loop goes on without one)
//   OnGameLose, OnGameWin, OnGameExit                   -> fades out (the jingle plays alone)
//
// The music plays only while the music switch (SystemSettings.IsMusic) is on
// and follows it at once, whoever switches it (OnToggleSoundChanged). With
// the sound switch off the whole output is paused (SoundProvider), the music
// with it: it resumes where it was.
#include "engine/Component.h"
#include "engine/Reflection.h"

namespace Engine {
class MusicTrack;
}
namespace BaseCore {
class ILevelProgress;
}

class MusicPlayer : public Engine::Component {
 public:
  static void Reflect(Engine::ClassBuilder<MusicPlayer>& b);

  // Each may be left empty: that moment is then silent.
  Engine::MusicTrack* _menuTrack = nullptr;
  Engine::MusicTrack* _runTrack = nullptr;
  Engine::MusicTrack* _bossTrack = nullptr;  // empty: the run's loop goes on
  // The music's level under the effects (0..1) and the crossfade time.
  float _volume = 0.5f;
  float _fadeSeconds = 0.8f;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

  // The music switch, applied now.
  void ApplySwitch();
  // Crossfades to `track` (null: fades out).
  void Play(Engine::MusicTrack* track);

 private:
  void LevelCreated(BaseCore::ILevelProgress* level);
  void GameStarted();
  void BossStart();
  void RunEnded();
  void GameWin(bool lastStage);
  void ToggleSoundChanged(bool value);
};
