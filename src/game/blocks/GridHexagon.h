#pragma once
// A field of hexagonal tiles laid out from templates before the first frame:
// _width tiles per row, _height rows, odd rows shifted by half a tile, each
// tile a random one of _templatesHex, named "Hexagon<column>|<row>" and
// parented to the grid (keeping its world position). Scenery for arenas and
// menus; it has no behaviour after that. Main thread.
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Reflection.h"
#include "engine/Template.h"

namespace Game {

class GridHexagon : public Engine::Component {
 public:
  std::vector<Engine::TemplateRef> _templatesHex;
  int _width = 11;
  int _height = 11;
  float _hexWidth = 5.022149f;
  float _hexHeight = 5.7702f;
  float _gap = 0;  // extra spacing, as a fraction of the tile size

  void Start() override;

  // World position of tile (column, row); independent of where the grid stands.
  Engine::Vec3 CalcWorldPosition(int column, int row) const;
  const Engine::Vec3& StartPosition() const { return _startPosition; }

  static void Reflect(Engine::ClassBuilder<GridHexagon>& b) {
    b.Field("_templatesHex", &GridHexagon::_templatesHex)
        .Field("_width", &GridHexagon::_width)
        .Field("_height", &GridHexagon::_height)
        .Field("_hexWidth", &GridHexagon::_hexWidth)
        .Field("_hexHeight", &GridHexagon::_hexHeight)
        .Field("_gap", &GridHexagon::_gap);
  }

 private:
  void CalcStartPosition();
  Engine::Vec3 _startPosition{0.0f};
};

}  // namespace Game
