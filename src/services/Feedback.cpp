/*
 * Passes a click on to the sound and vibration services and a shake to the camera rig, looking
 * each up per call and silently skipping one that is absent.
 */
#include "services/Feedback.h"

#include "core/App.h"
#include "core/Controllers.h"
#include "core/ICameraRig.h"
#include "core/VibrationSettings.h"
#include "services/SoundProvider.h"

namespace Feedback {

void Click() {
  if (SoundProvider* sound = BaseCore::Controllers::SoundProvider.Get()) sound->PlaySound2D(SoundClip::Button, 0.55f);
  if (const BaseCore::VibrationSettings* v = BaseCore::App::VibrationSettings()) BaseCore::App::Vibrate(v->ButtonClick);
}

void Shake(float trauma) {
  if (BaseCore::ICameraRig* camera = BaseCore::Controllers::CameraRig()) camera->Shake(trauma);
}

}  // namespace Feedback
