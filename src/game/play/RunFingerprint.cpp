// The game's part of a recorded frame's check (engine/record/SessionRecorder.h):
// the counters that move with play and are not bodies (the physics bodies,
// the vehicle among them, and the random stream are checked by the engine).
// Reads only plain numbers, so taking it every frame changes nothing.
#include <cstdint>
#include <cstring>

#include "core/App.h"
#include "core/Controllers.h"
#include "core/PlayerState.h"
#include "data/CurrencySO.h"
#include "data/DataManager.h"
#include "engine/record/SessionRecorder.h"
#include "game/blocks/Block3D.h"

namespace Game {
namespace {

uint64_t Mix(uint64_t h, uint64_t v) { return (h ^ v) * 0x100000001b3ull; }
uint64_t Bits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, 8);
  return b;
}

uint64_t RunFingerprint() {
  uint64_t h = 0xcbf29ce484222325ull;
  h = Mix(h, static_cast<uint64_t>(Block3D::LiveCount()));
  h = Mix(h, static_cast<uint64_t>(Block3D::BrokenCount()));
  h = Mix(h, Bits(Block3D::CoinsPaid()));
  if (const BaseCore::PlayerState* state = BaseCore::App::PlayerState()) {
    h = Mix(h, static_cast<uint64_t>(state->PlayerLevel()));
    h = Mix(h, static_cast<uint64_t>(state->PlayerStage()));
  }
  if (const Data::DataManager* data = BaseCore::Controllers::Data.Get())
    for (const auto* currency : data->Currency())
      if (currency) h = Mix(h, Bits(currency->Count()));
  return h;
}

struct Install {
  Install() { Engine::SetGameFingerprint(&RunFingerprint); }
} s_install;

}  // namespace
}  // namespace Game
