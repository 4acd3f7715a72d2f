// Where the run stands, for the event log's lines of the moments that start,
// turn and end a run (core/EventLog.h): the player's level and stage, the
// vehicle's share of the track, the seconds played and the coins the blocks
// paid since start-up. Written here, where the level and the blocks are
// known; nothing before the player state is loaded.
#include <cstdio>
#include <string>

#include "core/App.h"
#include "core/Controllers.h"
#include "core/EventLog.h"
#include "core/PlayerState.h"
#include "game/blocks/Block3D.h"
#include "game/play/Level.h"

namespace Game {
namespace {

std::string RunState() {
  const BaseCore::PlayerState* player = BaseCore::App::PlayerState();
  if (!player) return {};
  const Level* level = BaseCore::Controllers::Level.Get();
  char buf[200];
  std::snprintf(buf, sizeof buf,
                "{\"level\": %d, \"stage\": %d, \"progress\": %.4f, \"played\": %.3f, \"coins\": %.0f}",
                player->PlayerLevel(), player->PlayerStage(), level ? double(level->Progress()) : 0.0,
                level ? double(level->TimePlay()) : 0.0, Block3D::CoinsPaid());
  return buf;
}

struct Install {
  Install() { BaseCore::EventLog::SetRunState(&RunState); }
} s_install;

}  // namespace
}  // namespace Game
