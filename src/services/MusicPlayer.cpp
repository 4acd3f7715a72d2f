/*
 * Chooses the music for each phase of play. Event handlers pick a track and pass it to Play, which
 * has the audio engine crossfade to it, or fade out for null. The music switch is separate:
 * ApplySwitch only mutes or unmutes, so the handlers keep changing tracks while the music is off.
 */
#include "services/MusicPlayer.h"

#include "core/App.h"
#include "core/Events.h"
#include "core/PlayerState.h"
#include "core/SystemSettings.h"
#include "engine/audio/Audio.h"
#include "engine/audio/MusicTrack.h"

CD_REGISTER_COMPONENT(MusicPlayer);

using BaseCore::Events;

void MusicPlayer::Reflect(Engine::ClassBuilder<MusicPlayer>& b) {
  b.Field("_menuTrack", &MusicPlayer::_menuTrack, Engine::kMayBeEmpty)
      .Field("_runTrack", &MusicPlayer::_runTrack, Engine::kMayBeEmpty)
      .Field("_bossTrack", &MusicPlayer::_bossTrack, Engine::kMayBeEmpty)
      .Field("_volume", &MusicPlayer::_volume)
      .Field("_fadeSeconds", &MusicPlayer::_fadeSeconds)
      .Method("ApplySwitch", &MusicPlayer::ApplySwitch);
}

// Volume and mute are set before any track is started here, so the menu loop does not begin at the
// wrong level. The check for current music leaves alone a track that an event has already started.
void MusicPlayer::Start() {
  Engine::Audio::SetMusicVolume(_volume);
  ApplySwitch();
  // The game opens on the menu.
  if (!Engine::Audio::CurrentMusic()) Play(_menuTrack);
}

void MusicPlayer::OnEnable() {
  Events::OnLevelCreatedCompletely.Subscribe(this, &MusicPlayer::LevelCreated);
  Events::OnGameStarted.Subscribe(this, &MusicPlayer::GameStarted);
  Events::OnBossStart.Subscribe(this, &MusicPlayer::BossStart);
  Events::OnGameLose.Subscribe(this, &MusicPlayer::RunEnded);
  Events::OnGameExit.Subscribe(this, &MusicPlayer::RunEnded);
  Events::OnGameWin.Subscribe(this, &MusicPlayer::GameWin);
  Events::OnToggleSoundChanged.Subscribe(this, &MusicPlayer::ToggleSoundChanged);
}

void MusicPlayer::OnDisable() {
  Events::OnLevelCreatedCompletely.Unsubscribe(this, &MusicPlayer::LevelCreated);
  Events::OnGameStarted.Unsubscribe(this, &MusicPlayer::GameStarted);
  Events::OnBossStart.Unsubscribe(this, &MusicPlayer::BossStart);
  Events::OnGameLose.Unsubscribe(this, &MusicPlayer::RunEnded);
  Events::OnGameExit.Unsubscribe(this, &MusicPlayer::RunEnded);
  Events::OnGameWin.Unsubscribe(this, &MusicPlayer::GameWin);
  Events::OnToggleSoundChanged.Unsubscribe(this, &MusicPlayer::ToggleSoundChanged);
}

// Without settings the music is muted, the same as with the switch off.
void MusicPlayer::ApplySwitch() {
  const BaseCore::SystemSettings* system = BaseCore::App::SystemSettings();
  Engine::Audio::SetMusicMuted(!(system && system->IsMusic));
}

void MusicPlayer::Play(Engine::MusicTrack* track) { Engine::Audio::PlayMusic(track, _fadeSeconds); }

void MusicPlayer::LevelCreated(BaseCore::ILevelProgress*) {
  // A later stage starts its run by itself; only the first shows the menu.
  const BaseCore::PlayerState* state = BaseCore::App::PlayerState();
  // A missing player state counts as the first stage.
  if (!state || state->PlayerStage() == 0) Play(_menuTrack);
}

void MusicPlayer::GameStarted() { Play(_runTrack); }

void MusicPlayer::BossStart() {
  // Play(nullptr) would fade the run's loop out, so an empty boss track must not reach it.
  if (_bossTrack) Play(_bossTrack);
}

void MusicPlayer::RunEnded() { Play(nullptr); }
void MusicPlayer::GameWin(bool) { Play(nullptr); }

// The event carries the new switch; the settings hold the same value by now.
void MusicPlayer::ToggleSoundChanged(bool) { ApplySwitch(); }
