#pragma once
// What the game controller asks of the fade screen (ui/FadeScreen.h): the
// fade to black before a level is rebuilt and back after. Reached through
// the registry: Controllers::Fade().
#include "engine/Sequence.h"

namespace BaseCore {

class IFade {
 public:
  virtual ~IFade() = default;
  // Sequences: the caller runs them (StartSequence or co_await).
  virtual Engine::Sequence FadeIn(float fadeTime, float maxAlfa) = 0;
  virtual Engine::Sequence FadeOut(float fadeTime) = 0;
};

}  // namespace BaseCore
