#pragma once
// What the block spawner tells a piece it lays among its rows besides blocks
// (the boss subsystem's sentries and sweeping obstacles) each time a pooled
// copy is laid somewhere new: first every part of it takes the spot as home
// (a sweeping obstacle sweeps about where it stands now, not where it stood
// last), then every part takes what its place on the track gives (a sentry's
// hit points follow the spawn point's progress). Found on the piece's root.
namespace Game {

class ILaidPiece {
 public:
  virtual ~ILaidPiece() = default;
  virtual void Rehome() {}
  virtual void Lay(float /*progress*/) {}
};

}  // namespace Game
