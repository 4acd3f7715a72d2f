#pragma once
// What the layers below play ask of the camera rig (game/play/
// CameraController.h): how much a finger's movement steers at the camera's
// height, and a shake of the view. Reached through the registry:
// Controllers::CameraRig().
namespace BaseCore {

class ICameraRig {
 public:
  virtual ~ICameraRig() = default;
  // The camera's height over its height in play: 1 at the play placement.
  virtual float ControlMult() const = 0;
  // Adds `trauma` (0..1, capped) to the shake of the game camera's view.
  virtual void Shake(float trauma) = 0;
};

}  // namespace BaseCore
