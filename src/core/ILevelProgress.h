#pragma once
// What the layers below play ask of the level (game/play/Level.h): the
// length of its track, the vehicle's share of it and the seconds played.
// The argument of OnLevelCreatedCompletely, and reached through the
// registry: Controllers::LevelProgress().
namespace BaseCore {

class ILevelProgress {
 public:
  virtual ~ILevelProgress() = default;
  virtual float TotalDistance() const = 0;
  // 0 at the start of the track, 1 at the finish.
  virtual float Progress() const = 0;
  // Seconds of play in the run (a paused game does not count).
  virtual float TimePlay() const = 0;
};

}  // namespace BaseCore
