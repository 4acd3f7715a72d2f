#pragma once
// The game's sound effects by name. Blocks, the vehicle and the weapons ask
// the sound provider for one of these; a weapon's shot sound is a SoundClip
// field set in its template. The provider's clip list holds them in this
// order, without None (so from PowerUp on, entry = value - 1).
#include <cstdint>

namespace Engine {
struct EnumInfo;
}

enum class SoundClip : int32_t {
  Ball = 0,        // shot sound of the ball gun (chosen in templates)
  BallHit = 1,     // a block takes a hit
  BlockCrash = 2,  // a block breaks
  Laser = 3,       // shot sound of the laser (chosen in templates)
  TankDie = 4,     // the vehicle is destroyed
  None = 5,        // plays nothing
  PowerUp = 6,     // a power-up gained (gate, choice panel)
  Boss = 7,        // the boss fight begins
  Win = 8,         // a stage won
  Lose = 9,        // the lose panel comes up
  Button = 10,     // a button of the interface pressed
  Coin = 11,       // the coin counter counting up
  BossHit = 12,    // a boss block takes a hit
  BossShot = 13,   // a boss gun fires
  BossTell = 14,   // a boss gun charges (its tell)
  BossDown = 15,   // the boss's last block gone
  ThornLand = 16,  // a thorn thrown by the boss lands on the track
  Denied = 17,     // a buy the bank cannot cover
};

// The number of clips a provider's list has room for (every value but None).
inline constexpr int kSoundClipCount = 17;

const Engine::EnumInfo& DescribeEnum(SoundClip);
