#pragma once
// The game's sound effects by name. Blocks, the vehicle and the weapons ask
// the sound provider for one of these; a weapon's shot sound is a SoundClip
// field set in its template. The value indexes the provider's clip list.
#include <cstdint>

namespace Engine { struct EnumInfo; }

enum class SoundClip : int32_t {
  Ball = 0,        // shot sound of the ball gun (chosen in templates)
  BallHit = 1,     // a block takes a hit
  BlockCrash = 2,  // a block breaks
  Laser = 3,       // shot sound of the laser (chosen in templates)
  TankDie = 4,     // the vehicle is destroyed
  None = 5,        // plays nothing
};

const Engine::EnumInfo& DescribeEnum(SoundClip);
