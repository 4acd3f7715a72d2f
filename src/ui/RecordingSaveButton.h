#pragma once
// The pause pop-up's button for testers (its object is DebugBuildOnly):
// saves the last seconds of the kept recording of the session (the debug
// options keep one in a window; engine/record/SessionRecorder.h) for a bug
// report, and says on its caption whether it did.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Reflection.h"

namespace Engine {
class Label;
}

namespace Game::UI {

class RecordingSaveButton : public Engine::Component {
 public:
  Engine::Ref<Engine::Label> _caption;  // may be empty
  float _seconds = 60;                  // how far back the copy is marked to be watched from

  void Save();

  static void Reflect(Engine::ClassBuilder<RecordingSaveButton>& b) {
    b.Field("_caption", &RecordingSaveButton::_caption)
        .Field("_seconds", &RecordingSaveButton::_seconds)
        .Method("Save", &RecordingSaveButton::Save);
  }
};

}  // namespace Game::UI
