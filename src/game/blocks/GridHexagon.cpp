/*
 * Turns grid indices into tile positions and fills the grid once in Start, which has to fix the
 * tile size and the origin before CalcWorldPosition gives the final positions.
 */
#include "game/blocks/GridHexagon.h"

#include <cmath>
#include <string>

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Transform.h"

namespace Game {

CD_REGISTER_COMPONENT(GridHexagon);

void GridHexagon::CalcStartPosition() {
  // The offset is zero only when _height divides by 4: 4 rows give 2 mod 2 = 0, but 6 give 3 mod 2
  // = 1 and 11 give 1.5, so both shift by half a tile.
  const float offset = std::fmod(static_cast<float>(_height) * 0.5f, 2.0f) != 0 ? _hexWidth * 0.5f : 0.0f;
  _startPosition.x = _hexWidth - _hexWidth * static_cast<float>(_width) * 0.5f - offset + _hexWidth / -4.6f;
  _startPosition.y = 0;
  _startPosition.z = static_cast<float>(_height) * 0.5f * _hexHeight * 0.75f + _hexHeight / -2.665f;
}

Engine::Vec3 GridHexagon::CalcWorldPosition(int column, int row) const {
  const float shift = row % 2 != 0 ? _hexWidth * 0.5f : 0.0f;
  return {_startPosition.x + _hexWidth * static_cast<float>(column) + shift, 0,
          _startPosition.z - _hexHeight * 0.75f * static_cast<float>(row)};
}

void GridHexagon::Start() {
  // The sizes are scaled in place, so a second run would apply the gap again.
  _hexWidth *= 1 + _gap;
  _hexHeight *= 1 + _gap;
  CalcStartPosition();
  if (_templatesHex.empty()) return;
  const int count = static_cast<int>(_templatesHex.size());
  for (int r = 0; r < _height; ++r)
    for (int c = 0; c < _width; ++c) {
      const Engine::TemplateRef& t = _templatesHex[static_cast<size_t>(Engine::Random::Range(0, count))];
      if (!t) continue;
      Engine::GameObject* tile = Engine::Instantiate(t);
      tile->transform()->SetPosition(CalcWorldPosition(c, r));
      tile->transform()->SetParent(transform(), true);
      tile->SetName("Hexagon" + std::to_string(c) + "|" + std::to_string(r));
    }
}

}  // namespace Game
