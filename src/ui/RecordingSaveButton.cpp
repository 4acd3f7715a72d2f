/*
 * Asks the running session's recorder for a copy of the last _seconds and puts the outcome in the
 * caption.
 */
#include "ui/RecordingSaveButton.h"

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/record/SessionRecorder.h"
#include "engine/ui/Label.h"

namespace Game::UI {

CD_REGISTER_COMPONENT(RecordingSaveButton);

void RecordingSaveButton::Save() {
  const Engine::Runtime* runtime = Engine::Runtime::Current();
  const Engine::SessionRecorder* recorder = runtime ? runtime->recorder() : nullptr;
  std::string message;
  // Stands when there is neither a recorder nor a replay, including when no runtime exists; a
  // recorder is tried before the replay check.
  const char* caption = "NOT RECORDED (--keep-recording)";
  if (recorder) caption = recorder->SaveCopy(_seconds, message) ? "SAVED: SEE THE LOG" : "COULD NOT SAVE";
  else if (runtime && runtime->replayer()) caption = "A REPLAY IS NOT SAVED";
  else Engine::Log::Info("recording: this session is not being recorded (--record FILE, or --keep-recording)");
  if (Engine::Label* label = _caption.Get()) label->SetText(caption);
}

}  // namespace Game::UI
