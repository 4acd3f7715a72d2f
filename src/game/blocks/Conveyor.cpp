#include "game/blocks/Conveyor.h"

#include <cmath>

#include "common/RixPool.h"
#include "core/BlockType.h"
#include "core/Controllers.h"
#include "core/IVehicle.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/render/Material.h"
#include "engine/render/Renderers.h"
#include "game/blocks/Block3D.h"
#include "game/blocks/BlockFactory.h"

namespace Game {

CD_REGISTER_COMPONENT(Conveyor);

void Conveyor::Start() {
  // Placed by hand: no spawner gives it a progress, so it starts itself.
  if (!_begun) Begin();
}

void Conveyor::SetProgress(float progress) {
  BlockLine::SetProgress(progress);
  if (!_begun) Begin();
}

void Conveyor::Begin() {
  _begun = true;
  _reverse = Engine::Random::value() > 0.5f;
  if (Engine::MeshRenderer* strip = _lineRenderer.Get()) _lineMaterial = strip->material();
  const float repeats = _reverse ? -_textureRepeats : _textureRepeats;
  _textureOffset = Engine::Vec2(0.0f);
  if (_lineMaterial) {
    _lineMaterial->SetTextureScale("_MainTex", Engine::Vec2(1, repeats));
    _lineMaterial->SetTextureOffset("_MainTex", _textureOffset);
  }
  _currentStep = 0;
  _cellsMade = 0;
  ReturnCells();
  StartSequence(AddBlocks());
  RemoveBorders();
}

void Conveyor::RemoveBorders() {
  const Engine::Vec3 from = transform()->position();
  const float half = 0.5f * _bordersGap;
  for (float side : {1.0f, -1.0f}) {
    Engine::RaycastHit hit;
    if (!Engine::Physics::Linecast(from, from + Engine::Vec3(_bordersReach * side, 0, 0), hit, _wallsLayer)) continue;
    Engine::Transform* wall = hit.transform();
    if (!wall) continue;
    // The walls keep their colliders; only the looks beside the belt go.
    bool opened = false;
    for (Engine::Transform* piece : wall->children()) {
      auto* renderer = piece->gameObject()->GetComponent<Engine::MeshRenderer>();
      if (!renderer) continue;
      const float z = piece->position().z, extent = 0.5f * std::fabs(piece->lossyScale().z);
      if (z + extent <= from.z - half || z - extent >= from.z + half) continue;
      renderer->SetEnabled(false);
      opened = true;
    }
    if (opened) continue;
    if (Engine::Transform* parent = wall->parent())
      if (auto* renderer = parent->gameObject()->GetComponent<Engine::MeshRenderer>()) renderer->SetEnabled(false);
  }
}

Engine::GameObject* Conveyor::MakeCell(const Engine::Vec3& position) {
  Engine::Transform* parent = _blocksParent ? _blocksParent.Get() : transform();
  Engine::GameObject* cell = SimplePool::RixPool::GetObject(_cellTemplate, position, parent->rotation(), parent);
  if (!cell) return nullptr;
  cell->SetActive(true);
  _lineCells.push_back(cell);
  ++_cellsMade;
  if (BlockFactory* factory = BaseCore::Controllers::BlockFactory.Get())
    // The block rides the cell.
    if (factory->SpawnBlock(position, BaseCore::BlockType::Simple, _currentProgress, cell->transform())) ++BlocksLaid;
  return cell;
}

Engine::Sequence Conveyor::AddBlocks() {
  ++LinesLaid;
  const Engine::Vec3 a = _startPoint ? _startPoint->position() : transform()->position();
  const Engine::Vec3 b = _endPoint ? _endPoint->position() : transform()->position();
  _moveLen = glm::length(b - a);
  // Both ends at one place, or a step that is not a positive number: no
  // cells, and a zero direction, so nothing moves.
  const int n = (_step > 0 && std::isfinite(_moveLen / _step)) ? static_cast<int>(_moveLen / _step) : 0;
  _moveDir = _moveLen > 0.00001f ? (b - a) / _moveLen : Engine::Vec3(0.0f);
  _startPosition = a;
  _endPosition = b;
  if (_reverse) {
    _startPosition = b;
    _endPosition = a;
    _moveDir = -_moveDir;
  }
  // The belt scrolls its texture as fast as its cells move.
  _lineOffset = _moveLen > 0.00001f ? Engine::Vec2(0, -_speed * _textureRepeats / _moveLen) : Engine::Vec2(0.0f);
  _lineCells.clear();
  _lineCells.reserve(static_cast<size_t>(n) + 1);
  for (int i = 0; i < n; ++i) {
    MakeCell(_endPosition - _moveDir * (_step * static_cast<float>(i)));
    co_await Engine::NextFrame();
  }
}

void Conveyor::Update() {
  if (!_begun) return;
  if (!_lineCells.empty()) {
    Engine::GameObject* front = _lineCells.front().Get();
    const Engine::Vec3 d = front ? front->transform()->position() - _endPosition : Engine::Vec3(0.0f);
    if (!front || glm::dot(d, d) < 1.0f) {
      if (front) {
        // The block leaves with its cell; both go back to the pool.
        ReturnBlocksUnder(front->transform());
        SimplePool::RixPool::ReturnObject(front);
      }
      _lineCells.erase(_lineCells.begin());
      MakeCell(_startPosition);
      _currentStep -= _step;
    }
  }
  MoveLine();
}

void Conveyor::MoveLine() {
  float k = 1;
  const Engine::Transform* vehicle = _vehicle.Get();
  if (!vehicle)
    if (const BaseCore::IVehicle* player = BaseCore::Controllers::Vehicle()) vehicle = player->BodyTransform();
  if (vehicle) {
    const float dz = vehicle->position().z - transform()->position().z;
    // Passed for good more than 10 units back; standing still while the
    // vehicle is on the belt.
    k = dz > 10 ? 0.0f : (std::fabs(dz) > 0.5f ? 1.0f : 0.0f);
  }
  const float dt = Engine::Time::deltaTime();
  _currentStep += dt * _speed * k;
  if (_lineMaterial) {
    _textureOffset += _lineOffset * (k * dt);
    // Kept in one period so the offset never loses precision on long runs.
    _textureOffset.y -= std::floor(_textureOffset.y);
    _lineMaterial->SetTextureOffset("_MainTex", _textureOffset);
  }
  for (size_t i = 0; i < _lineCells.size(); ++i)
    if (Engine::GameObject* cell = _lineCells[i].Get())
      cell->transform()->SetPosition(_endPosition + _moveDir * (_currentStep - _step * static_cast<float>(i)));
}

void Conveyor::ReturnCells() {
  for (auto& ref : _lineCells)
    if (Engine::GameObject* cell = ref.Get()) {
      ReturnBlocksUnder(cell->transform());
      SimplePool::RixPool::ReturnObject(cell);
    }
  _lineCells.clear();
}

void Conveyor::OnDisable() {
  // Back in the pool (or going away with the level): the cells and their
  // blocks go back too, and the next laying starts the belt afresh.
  ReturnCells();
  _begun = false;
}

void Conveyor::Recycle() {
  StopAllSequences();
  ReturnCells();
  BlockLine::Recycle();
}

}  // namespace Game
