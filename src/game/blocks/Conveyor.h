#pragma once
// The Moving line: a belt laid across the track that carries a queue of
// blocks from one end to the other. Each block rides a cell (a pooled copy
// of _cellTemplate); cells are _step apart along the belt. A cell that comes
// within one unit of the exit leaves with its block and a fresh cell with a
// fresh block enters at the other end, so the belt never runs empty. Its
// direction is drawn when it is laid; it stands still while the vehicle is
// within half a unit of it along the track, and for good once the vehicle is
// more than 10 units past it. The strip's texture scrolls with the cells.
//
// Laid by the block spawner like any line (SetProgress starts the belt with
// that progress for all its blocks); a conveyor placed by hand starts itself
// before its first frame. Pooled: Recycle returns blocks, cells and the
// conveyor. Main thread.
#include <vector>

#include "engine/LayerMask.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Template.h"
#include "game/blocks/BlockLine.h"

#include "engine/render/Renderers.h"

namespace Engine {
class Material;
}

namespace Game {

class Conveyor : public BlockLine {
 public:
  Conveyor() { MarkTracked(); }  // the autoplay bot looks for every one each frame
  Engine::TemplateRef _cellTemplate;
  Engine::Ref<Engine::Transform> _startPoint;
  Engine::Ref<Engine::Transform> _endPoint;
  Engine::Ref<Engine::Transform> _blocksParent;  // parent of the cells; its rotation is each cell's
  float _speed = 1;                              // units per second
  float _step = 1;                               // spacing of the cells
  Engine::Ref<Engine::MeshRenderer> _lineRenderer;
  Engine::LayerMask _wallsLayer;
  // RemoveBorders looks this far out from the belt's middle for the walls,
  // and opens them over this much of the track's length around the belt.
  float _bordersReach = 3;
  float _bordersGap = 1.2f;
  // How many times the strip's texture repeats along the belt.
  float _textureRepeats = 30;
  // What "the vehicle" is: the player's vehicle when empty (tests set one).
  Engine::Ref<Engine::Transform> _vehicle;

  void Start() override;
  void OnDisable() override;
  void Update() override;

  void SetProgress(float progress) override;
  void Recycle() override;

  // Draws the direction, takes the strip's own material and starts filling
  // the belt (AddBlocks). Runs once each time the conveyor is laid.
  void Begin();
  Engine::Sequence AddBlocks();
  // Opens the walls beside the belt, so its cells come out of them: of a
  // wall built of pieces (renderers on the children of the wall's collider),
  // the pieces within _bordersGap of the belt are switched off; of a wall
  // piece whose collider sits on a child, the piece itself. The colliders
  // stay.
  void RemoveBorders();
  void MoveLine();

  bool Reverse() const { return _reverse; }
  float MoveLen() const { return _moveLen; }
  const Engine::Vec3& MoveDir() const { return _moveDir; }
  const Engine::Vec3& StartPosition() const { return _startPosition; }
  const Engine::Vec3& EndPosition() const { return _endPosition; }
  float CurrentStep() const { return _currentStep; }
  const std::vector<Engine::Ref<Engine::GameObject>>& LineCells() const { return _lineCells; }
  // Cells made so far (entering ones included), for tests and statistics.
  int CellsMade() const { return _cellsMade; }

  static void Reflect(Engine::ClassBuilder<Conveyor>& b) {
    b.Base<BlockLine>()
        .Field("_cellTemplate", &Conveyor::_cellTemplate)
        .Field("_startPoint", &Conveyor::_startPoint)
        .Field("_endPoint", &Conveyor::_endPoint)
        .Field("_blocksParent", &Conveyor::_blocksParent)
        .Field("_speed", &Conveyor::_speed)
        .Field("_step", &Conveyor::_step)
        .Field("_lineRenderer", &Conveyor::_lineRenderer)
        .Field("_wallsLayer", &Conveyor::_wallsLayer)
        .Field("_bordersReach", &Conveyor::_bordersReach)
        .Field("_bordersGap", &Conveyor::_bordersGap)
        .Field("_textureRepeats", &Conveyor::_textureRepeats);
  }

 private:
  Engine::GameObject* MakeCell(const Engine::Vec3& position);
  void ReturnCells();

  bool _begun = false;
  bool _reverse = false;
  Engine::Material* _lineMaterial = nullptr;
  std::vector<Engine::Ref<Engine::GameObject>> _lineCells;  // front (nearest the exit) first
  Engine::Vec3 _startPosition{0.0f};
  Engine::Vec3 _endPosition{0.0f};
  Engine::Vec3 _moveDir{0.0f};
  Engine::Vec2 _lineOffset{0.0f};
  Engine::Vec2 _textureOffset{0.0f};
  float _moveLen = 0;
  float _currentStep = 0;
  int _cellsMade = 0;
};

}  // namespace Game
