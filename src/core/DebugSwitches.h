#pragma once
// The testers' switches that play reads: the vehicle's base rotation and the
// effects of hits, breaks and shots. All on at every launch and never saved.
// The debug options (ui/DebugOptions.h) list them on the debug options panel
// and set them; play reads them at each use, in its hot paths, without
// caching:
//
//   if (DebugSwitches::Current().ShowShootVFX()) muzzle->Emit(8);
//
// One instance for the process; main thread only.
namespace BaseCore {

class DebugSwitches {
 public:
  static DebugSwitches& Current() {
    static DebugSwitches instance;
    return instance;
  }

  bool RotateBase() const { return _rotateBase; }
  bool ShowCubeDamageVFX() const { return _showCubeDamageVFX; }
  bool ShowCubeDieVFX() const { return _showCubeDieVFX; }
  bool ShowShootVFX() const { return _showShootVFX; }
  void SetRotateBase(bool value) { _rotateBase = value; }
  void SetShowCubeDamageVFX(bool value) { _showCubeDamageVFX = value; }
  void SetShowCubeDieVFX(bool value) { _showCubeDieVFX = value; }
  void SetShowShootVFX(bool value) { _showShootVFX = value; }
  // Every switch back on.
  void Reset() { _rotateBase = _showCubeDamageVFX = _showCubeDieVFX = _showShootVFX = true; }

 private:
  bool _rotateBase = true;
  bool _showCubeDamageVFX = true;
  bool _showCubeDieVFX = true;
  bool _showShootVFX = true;
};

}  // namespace BaseCore
