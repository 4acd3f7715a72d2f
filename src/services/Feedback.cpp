#include "services/Feedback.h"

#include "common/CameraShake.h"
#include "core/App.h"
#include "core/Controllers.h"
#include "core/VibrationSettings.h"
#include "game/play/CameraController.h"
#include "services/SoundProvider.h"

namespace Feedback {

void Click() {
  if (SoundProvider* sound = BaseCore::Controllers::SoundProvider.Get()) sound->PlaySound2D(SoundClip::Button, 0.55f);
  if (const BaseCore::VibrationSettings* v = BaseCore::App::VibrationSettings()) BaseCore::App::Vibrate(v->ButtonClick);
}

void Shake(float trauma) {
  if (Game::CameraController* camera = BaseCore::Controllers::Camera.Get())
    if (CameraShake* shake = camera->_cameraShake.Get()) shake->AddTrauma(trauma);
}

}  // namespace Feedback
