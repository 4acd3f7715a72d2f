#pragma once
// The notice for an advertisement that failed to play: Show() dims the
// screen, blinks the notice picture three times and clears again (about 3.9 s
// of real time, so it runs while the game is paused). The fades are the
// canvas manager's. Exists once: registered as Controllers::AdsErrorScreen on
// creation; a second one deactivates itself. Keep its object active (the
// pictures under it start hidden): the notice runs on it.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Reflection.h"
#include "engine/Sequence.h"

namespace Engine {
class Image;
}

class AdsErrorScreen : public Engine::Component {
 public:
  Engine::Ref<Engine::Image> _backImage;
  Engine::Ref<Engine::Image> _firstImage;

  void Awake() override;
  // Starts a notice; a second call while one runs starts another alongside.
  void Show();

  static void Reflect(Engine::ClassBuilder<AdsErrorScreen>& b);

 private:
  Engine::Sequence ShowSequence();
};
